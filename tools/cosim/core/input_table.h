// The input file: values of input variables over time, one row per time,
// each value holding from its row until the next (sample and hold).
#ifndef COSIM_CORE_INPUT_TABLE_H
#define COSIM_CORE_INPUT_TABLE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model_description.h"
#include "result.h"

namespace cosim {

struct InputTable {
    std::vector<std::string> names; // the columns after the time column
    std::vector<double> times;      // never decreasing
    std::vector<std::vector<double>> rows;
    std::vector<std::size_t> lines; // the line of the file each row came from
};

// Splits one line of CSV text at its commas. A field may be quoted, with ""
// for a quote inside; blanks around a field are dropped. `number` is the
// line's number for the messages.
Result<std::vector<std::string>> splitFields(std::string_view line, std::size_t number);

// Reads CSV text: a header of names (quoted or not), the first being the time
// column's, then rows of numbers (or true/false) separated by commas. Blank
// lines are skipped. Equal times are allowed: the later row wins from then on.
Result<InputTable> parseInputCsv(std::string_view text);

// The table's columns as the model's variables, in column order. Each column
// must name an input variable that is not a String, and each value must be
// one the variable's type can hold.
Result<std::vector<Variable>> bindInputs(const InputTable& table,
                                         const ModelDescription& description);

// The row in force at `time`: the last one whose time is not after it. A row
// that lies up to `slack` after `time` counts as reached, so that a row on a
// communication point is not missed by the rounding of the point's time.
std::optional<std::size_t> rowAt(const InputTable& table, double time, double slack);

} // namespace cosim

#endif // COSIM_CORE_INPUT_TABLE_H
