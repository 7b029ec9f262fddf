/*
 * Turns CSV text into an InputTable, matches its columns to a model's input variables and finds
 * the row for a time. parseInputCsv cuts the text into lines, has splitFields cut each line into
 * fields and parseCell read the values; bindInputs then checks names and values against the model
 * description. The ascending times that parsing enforces are what the binary search in rowAt
 * relies on. Parsing and binding stop at the first error and name the line or column at fault.
 */
#include "input_table.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "numbers.h"
#include "values.h"

namespace cosim {

namespace {

std::string lineLabel(std::size_t line) {
    return "line " + std::to_string(line);
}

// Splits one line at its commas. A field may be quoted, with "" for a quote
// inside; blanks around a field are dropped.
Result<std::vector<std::string>> splitFields(std::string_view line, std::size_t number) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    // Each pass reads one field and the end of the line is tested only after storing it, so a
    // trailing comma yields a last empty field: "a," gives "a" and "".
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size()) {
                    return fail(lineLabel(number) + ": a quoted field is not closed");
                }
                if (line[i] == '"') {
                    // A doubled quote stands for one and the field goes on; a single one closes
                    // it. Commas met before the closing quote are plain text, so "x,y" in quotes
                    // stays one field.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
                ++i;
            }
            if (i < line.size() && line[i] != ',') {
                return fail(lineLabel(number) + ": text after a quoted field");
            }
        } else {
            // When no comma follows, find returns npos and min turns it into the end of the line.
            const std::size_t end = std::min(line.find(',', i), line.size());
            field = std::string(trim(line.substr(i, end - i)));
            i = end;
        }
        fields.push_back(std::move(field));
        if (i >= line.size()) {
            return fields;
        }
        ++i; // the comma
    }
}

std::optional<double> parseCell(std::string_view text) {
    if (const std::optional<double> value = parseReal(text)) {
        return value;
    }
    // Only these lower-case spellings are taken; they become 1 and 0 because the table stores
    // doubles alone.
    if (text == "true") {
        return 1.0;
    }
    if (text == "false") {
        return 0.0;
    }
    return std::nullopt;
}

} // namespace

Result<InputTable> parseInputCsv(std::string_view text) {
    InputTable table;
    bool header = true;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this goes past the end of the text, which ends the
        // loop.
        start = end + 1;
        // Counted before blank lines are skipped, so that messages give the line as an editor
        // shows it.
        ++number;
        // Files with CRLF line ends leave a carriage return here, which would otherwise end up in
        // the last field.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (trim(line).empty()) {
            continue;
        }
        Result<std::vector<std::string>> fields = splitFields(line, number);
        if (!fields) {
            return fail(fields.error());
        }
        if (header) {
            header = false;
            std::set<std::string> seen;
            // Starts at 1: the first column is the time whatever its heading says, so that name is
            // neither checked nor stored.
            for (std::size_t c = 1; c < fields->size(); ++c) {
                const std::string& name = (*fields)[c];
                if (name.empty()) {
                    return fail(lineLabel(number) + ": column " + std::to_string(c + 1) +
                                " has no name");
                }
                if (!seen.insert(name).second) {
                    return fail(lineLabel(number) + ": two columns are named '" + name + "'");
                }
                table.names.push_back(name);
            }
            continue;
        }
        if (fields->size() != table.names.size() + 1) {
            return fail(lineLabel(number) + ": " + std::to_string(fields->size()) +
                        " fields, but the header names " + std::to_string(table.names.size() + 1) +
                        " columns");
        }
        const std::optional<double> time = parseReal((*fields)[0]);
        // A NaN would pass the order check below, since comparisons with it are false, and would
        // spoil the sorted times.
        if (!time || !std::isfinite(*time)) {
            return fail(lineLabel(number) + ": the time '" + (*fields)[0] +
                        "' is not a finite number");
        }
        // Strictly less, so that a repeated time is accepted and can express a jump.
        if (!table.times.empty() && *time < table.times.back()) {
            return fail(lineLabel(number) + ": the time " + formatReal(*time) +
                        " is before the time " + formatReal(table.times.back()) + " of line " +
                        std::to_string(table.lines.back()));
        }
        std::vector<double> row;
        for (std::size_t c = 1; c < fields->size(); ++c) {
            const std::optional<double> value = parseCell((*fields)[c]);
            if (!value) {
                return fail(lineLabel(number) + ": the value '" + (*fields)[c] + "' of '" +
                            table.names[c - 1] + "' is not a number");
            }
            row.push_back(*value);
        }
        // The three lists grow together, and only once the whole row has been read, so that index
        // r means the same row in each.
        table.times.push_back(*time);
        table.rows.push_back(std::move(row));
        table.lines.push_back(number);
    }
    // Still true only if no line had any content; a header without rows is accepted and gives an
    // empty table.
    if (header) {
        return fail("the file is empty: it has no header line");
    }
    return table;
}

Result<std::vector<Variable>> bindInputs(const InputTable& table,
                                         const ModelDescription& description) {
    std::vector<Variable> inputs;
    for (const std::string& name : table.names) {
        const Variable* variable = description.find(name);
        if (variable == nullptr) {
            return fail("column '" + name + "': " + description.whyNotFound(name));
        }
        if (variable->causality != Causality::input) {
            return fail("column '" + name + "': the variable is no input (causality " +
                        toString(variable->causality) + ")");
        }
        if (variable->type == VariableType::String) {
            return fail("column '" + name + "': String variables are not supported");
        }
        inputs.push_back(*variable);
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < inputs.size(); ++c) {
            // Columns of inputs and of the rows agree because parsing made every row as wide as
            // the list of names.
            if (const std::optional<std::string> why = whyNotAValue(inputs[c], table.rows[r][c])) {
                return fail(lineLabel(table.lines[r]) + ": '" + inputs[c].name + "' is " +
                            toString(inputs[c].type) + ": " + *why);
            }
        }
    }
    return inputs;
}

std::optional<std::size_t> rowAt(const InputTable& table, double time, double slack) {
    // With rows at 0 and 1, a time of 0.9999999999 and a slack of 1e-9 reach row 1. Before the
    // first row, or in an empty table, there is no row in force and the result is nullopt.
    const auto after = std::upper_bound(table.times.begin(), table.times.end(), time + slack);
    if (after == table.times.begin()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(after - table.times.begin()) - 1;
}

} // namespace cosim
