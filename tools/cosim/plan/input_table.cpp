/*
 * Turns the CSV text of input values into typed values for a model's input variables and tells
 * what they are at a given time. Parsing keeps each cell both as a number and as written, because
 * the types are known only when bindInputs matches column names to variables, gathers array
 * columns and converts the cells in place. The value look-ups and the change times need a table
 * bound this way, with the variables bindInputs returned, since both share one column index.
 * Look-ups also rely on row times that never decrease, which parsing enforces.
 */
#include "plan/input_table.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "plan/arrays.h"
#include "plan/values.h"

namespace cosim {

namespace {

// The column's type is not known yet, so Booleans become numbers here: "true" gives 1 and "false"
// gives 0, in lower case only. Other text that is no number gives nothing, and bindInputs judges
// it once the type is known.
std::optional<double> parseCell(std::string_view text) {
    if (const std::optional<double> value = parseReal(text)) {
        return value;
    }
    if (text == "true") {
        return 1.0;
    }
    if (text == "false") {
        return 0.0;
    }
    return std::nullopt;
}

// FMI 3.0 sets an array whole: the columns of an array's elements are put
// together in row-major order, where its first column stands, and an array
// given in part is refused.
std::optional<Error> gatherArrays(InputTable& table, std::vector<Variable>& inputs) {
    std::vector<std::size_t> order;
    // Marks the columns already placed in `order`. An array is gathered whole at its first column,
    // so the outer loop must pass over its other elements when it reaches them.
    std::vector<bool> taken(inputs.size(), false);
    for (std::size_t c = 0; c < inputs.size(); ++c) {
        if (taken[c]) {
            continue;
        }
        if (!inputs[c].element) {
            order.push_back(c);
            taken[c] = true;
            continue;
        }
        const Variable whole = arrayOf(inputs[c]);
        const std::size_t count = valueCount(whole);
        // One slot per element, holding the column that gives it. With the columns x, A[2], y,
        // A[1] and an A of two elements, `order` ends as 0, 3, 1, 2: A stands where its first
        // column stood, with its elements sorted.
        std::vector<std::optional<std::size_t>> columns(count);
        for (std::size_t o = c; o < inputs.size(); ++o) {
            if (!inputs[o].element || inputs[o].valueReference != inputs[c].valueReference) {
                continue;
            }
            std::optional<std::size_t>& column = columns[*inputs[o].element];
            if (column) {
                return fail("column '" + table.names[o] + "' names " +
                            elementName(whole, *inputs[o].element) + " again, which column '" +
                            table.names[*column] + "' gives");
            }
            column = o;
            taken[o] = true;
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (!columns[k]) {
                return fail("column '" + table.names[c] + "': FMI 3.0 sets an array whole, and " +
                            describeArray(whole) + " has no column '" + elementName(whole, k) +
                            "'");
            }
            order.push_back(*columns[k]);
        }
    }
    // Column c of the result is the old column order[c]. By now `order` holds each column exactly
    // once, because an array with a gap or a repeat has been refused, so no element is moved from
    // twice.
    const auto permute = [&order](auto& list) {
        auto ordered = list;
        for (std::size_t c = 0; c < order.size(); ++c) {
            ordered[c] = std::move(list[order[c]]);
        }
        list = std::move(ordered);
    };
    permute(table.names);
    permute(inputs);
    // Names, variables and cells move alike, so that one index serves them all. The rows' `bytes`
    // are left out because bindInputs sizes them only after this call.
    for (InputRow& row : table.rows) {
        permute(row.values);
        permute(row.texts);
    }
    return std::nullopt;
}

} // namespace

Result<InputTable> parseInputCsv(std::string_view text) {
    CsvReader reader(text);
    // The first column is the time whatever its heading says, so names are required from the
    // second column on.
    Result<std::vector<std::string>> header = reader.header(1);
    if (!header) {
        return fail(header.error());
    }
    InputTable table;
    table.names.assign(header->begin() + 1, header->end());
    const auto readRow = [&table](std::vector<std::string>& fields,
                                  std::size_t number) -> std::optional<Error> {
        const std::optional<double> time = parseReal(fields[0]);
        if (!time || !std::isfinite(*time)) {
            return fail(lineLabel(number) + ": the time '" + fields[0] +
                        "' is not a finite number");
        }
        // Equal times pass, as they mark a step change; only a step backwards is refused. The
        // binary search in rowAt depends on this order.
        if (!table.rows.empty() && *time < table.rows.back().time) {
            return fail(lineLabel(number) + ": the time " + formatReal(*time) +
                        " is before the time " + formatReal(table.rows.back().time) + " of line " +
                        std::to_string(table.rows.back().line));
        }
        std::vector<Value> row;
        std::vector<std::string> texts;
        for (std::size_t c = 1; c < fields.size(); ++c) {
            Value cell{};
            // A cell that reads as no number is not an error yet: it may be a String, an item name
            // or hexadecimal digits. NaN marks it, and its text is kept for bindInputs.
            cell.Float64 = parseCell(fields[c]).value_or(std::nan(""));
            row.push_back(cell);
            texts.push_back(std::move(fields[c]));
        }
        table.rows.push_back({*time, std::move(row), std::move(texts), {}, number});
        return std::nullopt;
    };
    if (std::optional<Error> refused = reader.eachRow(readRow)) {
        return *refused;
    }
    return table;
}

Result<std::vector<Variable>> bindInputs(InputTable& table, const ModelDescription& description,
                                         bool allowNonFinite) {
    // Three passes: find an input variable for each column, let gatherArrays settle the column
    // order, then convert the cells in place. The conversion uses up the Float64 numbers left by
    // parseInputCsv, so a table is bound once; after an error it may be partly converted.
    std::vector<Variable> inputs;
    for (const std::string& name : table.names) {
        const Variable* variable = description.find(name);
        std::optional<Variable> element;
        if (variable == nullptr) {
            Result<std::optional<Variable>> found = findElement(description, name);
            if (!found || !*found) {
                return fail("column '" + name +
                            "': " + (found ? description.whyNotFound(name) : found.error()));
            }
            element = std::move(**found);
            // `variable` now points into `element`, which ends with this pass of the loop; the
            // copy pushed into `inputs` outlasts it.
            variable = &*element;
        }
        if (variable->causality != Causality::input) {
            return fail("column '" + name + "': the variable is no input (causality " +
                        toString(variable->causality) + ")");
        }
        if (!variable->dimensions.empty() && !variable->element) {
            return fail("column '" + name + "': " + describeArray(*variable) +
                        " takes a column per element, named as " + elementName(*variable, 0));
        }
        inputs.push_back(*variable);
    }
    if (std::optional<Error> error = gatherArrays(table, inputs)) {
        return *error;
    }
    const bool binary = std::any_of(inputs.begin(), inputs.end(), [](const Variable& input) {
        return kindOf(input.type) == ValueKind::bytes;
    });
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (binary) {
            // Sized for all columns, not just the Binary ones, so that bytes[c] lines up with
            // values[c] and texts[c].
            table.rows[r].bytes.resize(inputs.size());
        }
        for (std::size_t c = 0; c < inputs.size(); ++c) {
            const Variable& input = inputs[c];
            const std::string& text = table.rows[r].texts[c];
            Value& cell = table.rows[r].values[c];
            // The parsed number is saved before the cell is cleared, because the same Value is
            // about to hold another type. For a String or a Binary the cleared cell is what stays.
            double value = cell.Float64;
            cell = Value{};
            const std::string at = lineLabel(table.rows[r].line) + ": ";
            if (kindOf(input.type) == ValueKind::text) {
                continue;
            }
            if (kindOf(input.type) == ValueKind::bytes) {
                Result<Bytes> bytes = parseBytes(input, trim(text));
                if (!bytes) {
                    return fail(at + "'" + input.name + "' is Binary: " + bytes.error());
                }
                table.rows[r].bytes[c] = std::move(*bytes);
                continue;
            }
            // A whole number is read as one, so that a 64-bit integer stays
            // exact; others as the number they read as.
            if (isInteger(input.type)) {
                // Through a double, 9007199254740993 would come back as 9007199254740992. Text
                // that parseValue refuses is not an error here: it goes on to the checks below
                // with the number read earlier.
                if (Result<Value> whole = parseValue(input, trim(text))) {
                    cell = *whole;
                    continue;
                }
            }
            // A cell that already reads as a number skips the item names, so names are looked up
            // only for the rest.
            if (input.type == VariableType::Enumeration && std::isnan(value)) {
                Result<Value> item =
                    parseValue(input, trim(text), description.findType(input.declaredType));
                if (!item) {
                    return fail(at + "'" + input.name + "' is Enumeration: " + item.error());
                }
                value = toDouble(input.type, *item);
            }
            // NaN can mean a cell that parseReal reads as NaN or one that is no number at all.
            // Parsing the text again tells them apart, and the first kind goes on to the check for
            // finite numbers.
            if (std::isnan(value) && !parseReal(trim(text))) {
                return fail(at + "the value '" + text + "' of '" + input.name +
                            "' is not a number");
            }
            if (!std::isfinite(value) && !allowNonFinite) {
                return fail(at + "the value '" + text + "' of '" + input.name +
                            "' is not a finite number (--allow-non-finite lets it through)");
            }
            // Tested before fromDouble, so that a number the type does not take is reported with
            // its line instead of being converted.
            if (const std::optional<std::string> why = whyNotAValue(input, value)) {
                return fail(at + "'" + input.name + "' is " +
                            toString(input.type, description.version) + ": " + *why);
            }
            cell = fromDouble(input.type, value);
        }
    }
    return inputs;
}

std::optional<std::size_t> rowAt(const InputTable& table, double time, double slack) {
    // Finds the first row later than time + slack; the row before it is in force. For rows at 0,
    // 1, 1 and 2, time 1 and no slack, that is index 3, so the result is 2, the later of the two
    // rows at 1.
    const auto after = std::upper_bound(table.rows.begin(), table.rows.end(), time + slack,
                                        [](double t, const InputRow& row) { return t < row.time; });
    if (after == table.rows.begin()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(after - table.rows.begin()) - 1;
}

bool interpolated(const Variable& variable) {
    return isFloat(variable.type) && variable.variability == Variability::continuous;
}

std::optional<std::size_t> rowAt(const InputTable& table, double time, double slack,
                                 InputCursor& cursor) {
    const std::size_t rows = table.rows.size();
    // The cursor only moves forward. If its last reached row now lies after `time`, or it points
    // past the end of this table, the binary search sets it afresh.
    if (cursor.next > rows ||
        (cursor.next > 0 && table.rows[cursor.next - 1].time > time + slack)) {
        const std::optional<std::size_t> row = rowAt(table, time, slack);
        cursor.next = row ? *row + 1 : 0;
        return row;
    }
    // Steps over just the rows passed since the last look-up. The <= also passes every row of a
    // repeated time, so the result equals that of the search without a cursor.
    while (cursor.next < rows && table.rows[cursor.next].time <= time + slack) {
        ++cursor.next;
    }
    if (cursor.next == 0) {
        return std::nullopt;
    }
    return cursor.next - 1;
}

std::size_t inputValuesAt(const InputTable& table, const std::vector<Variable>& inputs, double time,
                          double slack, std::vector<Value>& values, InputCursor& cursor) {
    if (table.rows.empty()) {
        return 0;
    }
    values.resize(inputs.size());
    const std::optional<std::size_t> reached = rowAt(table, time, slack, cursor);
    // Before the first row nothing is reached: k becomes 0 and `between` false, so the first row's
    // values are held.
    const std::size_t k = reached.value_or(0);
    const std::vector<Value>& row = table.rows[k].values;
    // Between row k and the next one (whose time is later, k being the last
    // row of its time), continuous values lie on the line between the two.
    const bool between = reached && k + 1 < table.rows.size() && time > table.rows[k].time;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
        if (between && interpolated(inputs[c])) {
            const VariableType type = inputs[c].type;
            const double t0 = table.rows[k].time;
            const double t1 = table.rows[k + 1].time;
            const double u0 = toDouble(type, row[c]);
            const double u1 = toDouble(type, table.rows[k + 1].values[c]);
            // From 10 at t0 = 0 to 20 at t1 = 2, time 0.5 gives 10 + 0.5 x 10 / 2 = 12.5. A row
            // reached only through the slack has a time after `time`; it is held, not extrapolated
            // backwards.
            values[c] = fromDouble(type, u0 + (time - t0) * (u1 - u0) / (t1 - t0));
        } else {
            values[c] = row[c];
        }
    }
    return k;
}

void inputValuesAt(const InputTable& table, const std::vector<Variable>& inputs, double time,
                   double slack, std::vector<Value>& values) {
    // A fresh cursor walks from the first row on each call, so a caller with many growing times
    // does better to keep one of its own.
    InputCursor cursor;
    inputValuesAt(table, inputs, time, slack, values, cursor);
}

std::vector<double> inputChangeTimes(const InputTable& table, const std::vector<Variable>& inputs) {
    std::vector<double> times;
    for (std::size_t r = 1; r < table.rows.size(); ++r) {
        const InputRow& row = table.rows[r];
        const InputRow& before = table.rows[r - 1];
        const bool repeated = row.time == before.time;
        bool changes = false;
        for (std::size_t c = 0; c < inputs.size() && !changes; ++c) {
            // Between two different times an interpolated input moves without a jump, so it counts
            // only when the time repeats: 5 at time 1 and 7 at time 1 is a step, 5 at time 1 and 7
            // at time 2 a ramp.
            if (!repeated && interpolated(inputs[c])) {
                continue;
            }
            const VariableType type = inputs[c].type;
            switch (kindOf(type)) {
            case ValueKind::number:
                changes = !equal(type, row.values[c], before.values[c]);
                break;
            case ValueKind::text:
                changes = row.texts[c] != before.texts[c];
                break;
            case ValueKind::bytes:
                changes = row.bytes[c] != before.bytes[c];
                break;
            }
        }
        // Three rows at one time can bring two changes. As times never decrease, comparing with
        // the last entry is enough to keep each time once.
        if (changes && (times.empty() || times.back() != row.time)) {
            times.push_back(row.time);
        }
    }
    return times;
}

} // namespace cosim
