// The input file: values of input variables over time, one row per time.
// How a run reads it, as other FMI tools do:
// - a continuous Real is interpolated linearly between two rows,
//   u = u0 + (t - t0) x (u1 - u0) / (t1 - t0);
// - a discrete Real, an Integer, a Boolean, an Enumeration and a String hold
//   the value of their row until the next row;
// - a time given twice is a step change at that time: the later row holds
//   from that time on;
// - before the first row the first row holds, after the last row the last.
#ifndef COSIM_PLAN_INPUT_TABLE_H
#define COSIM_PLAN_INPUT_TABLE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "description/model_description.h"
#include "plan/csv_reader.h"

namespace cosim {

// One row of the file: its time, the values of the columns after the time
// column, every cell as written, and the line of the file it came from.
struct InputRow {
    double time = 0.0;
    // Float64 numbers where a cell reads as one (NaN elsewhere) until
    // bindInputs gives each column its variable's type; a String's Value is
    // zero, its text is in `texts`.
    std::vector<Value> values;
    std::vector<std::string> texts;
    // Once bound, a Binary's bytes, at its column; empty when no column is a
    // Binary.
    std::vector<Bytes> bytes;
    std::size_t line = 0;
};

struct InputTable {
    std::vector<std::string> names; // the columns after the time column
    std::vector<InputRow> rows;     // their times never decreasing
};

// Reads CSV text: a header of names (quoted or not), the first being the time
// column's, then rows of values separated by commas, each time a finite
// number. Blank lines are skipped.
Result<InputTable> parseInputCsv(std::string_view text);

// The table's columns as the model's variables, in column order, with the
// rows' values read as the variables' types (Booleans as true, false, 1 or 0;
// Enumerations as numbers or item names; Strings as written; Binary values
// as hexadecimal digits, in either case). Each column
// must name an input. NaN and infinities are refused unless allowed.
Result<std::vector<Variable>> bindInputs(InputTable& table, const ModelDescription& description,
                                         bool allowNonFinite = false);

// The row in force at `time`: the last one whose time is not after it. A row
// that lies up to `slack` after `time` counts as reached, so that a row on a
// communication point is not missed by the rounding of the point's time.
std::optional<std::size_t> rowAt(const InputTable& table, double time, double slack);

// Where a run is in the table: the rows before `next` are reached. A run's
// times only grow, so each look-up moves on from the last one.
struct InputCursor {
    std::size_t next = 0;
};

// rowAt, from the cursor on; a time before the cursor's is looked up afresh.
std::optional<std::size_t> rowAt(const InputTable& table, double time, double slack,
                                 InputCursor& cursor);

// The inputs' values at `time` into `values` (one per column, in the
// column's type; a String's is zero, its text is that of the row returned). Returns the row whose
// held values apply: the one in force, or the first row before the table begins. Nothing happens
// for a table without rows.
std::size_t inputValuesAt(const InputTable& table, const std::vector<Variable>& inputs, double time,
                          double slack, std::vector<Value>& values, InputCursor& cursor);
void inputValuesAt(const InputTable& table, const std::vector<Variable>& inputs, double time,
                   double slack, std::vector<Value>& values);

// The times, ascending and each once, at which a held value changes or a
// step change happens: where the inputs jump.
std::vector<double> inputChangeTimes(const InputTable& table, const std::vector<Variable>& inputs);

// Whether the variable is interpolated between rows.
bool interpolated(const Variable& variable);

} // namespace cosim

#endif // COSIM_PLAN_INPUT_TABLE_H
