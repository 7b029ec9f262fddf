// FMI 3.0 arrays as a run holds them: one column per element, named as the
// FMI text writes an element ("y[2]", "A[1,2]": 1-based, row-major), while
// the FMU reads and writes each array whole, through one value reference.
#ifndef COSIM_PLAN_ARRAYS_H
#define COSIM_PLAN_ARRAYS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "description/model_description.h"
#include "plan/sink.h"

namespace cosim {

// The largest number of values cosim holds of one array: more than any
// real FMU has, and few enough that a size from the command line cannot
// exhaust the memory.
inline constexpr std::size_t mostArrayValues = std::size_t{1} << 24;

// The most columns a run writes. Each column holds its variable, so that an
// array of mostArrayValues elements as columns would take gigabytes.
inline constexpr std::size_t mostColumns = std::size_t{1} << 20;

// The element's name: the array's, then its 1-based indices ("A[1,2]").
std::string elementName(const Variable& array, std::size_t element);

// The columns of a variable: itself for a scalar, one per element of an
// array in row-major order.
std::vector<Variable> columnsOf(const Variable& variable);

// The array an element column belongs to; any other variable as it is.
Variable arrayOf(const Variable& column);

// The element column a name such as "A[1,2]" gives, nullopt when the name
// is no element of an array of the description; an error when it names an
// array with indices it does not have.
Result<std::optional<Variable>> findElement(const ModelDescription& description,
                                            std::string_view name);

// The variables whose values become a list of columns, as the FMU reads
// them: each array whole and once, however many of its elements are
// columns; `picks` gives each column's place among the values read, and is
// empty when the values are the columns in order.
struct ColumnReads {
    std::vector<Variable> variables;
    std::vector<std::size_t> counts;
    std::vector<std::size_t> picks;
};
ColumnReads readsOf(const std::vector<Variable>& columns);

// The row of the columns out of the values read.
void pickColumns(const ColumnReads& reads, const OutputValues& read, OutputValues& row);

// The values of an array written as one text, space-separated and
// row-major ("1 2 3 4"), each read as parseValue reads a scalar's; refused
// unless there is one for each element.
Result<std::vector<Value>> parseElements(const Variable& array, std::string_view text,
                                         const SimpleType* type = nullptr);

// "the array 'A' of 2x2 = 4 elements".
std::string describeArray(const Variable& array);

} // namespace cosim

#endif // COSIM_PLAN_ARRAYS_H
