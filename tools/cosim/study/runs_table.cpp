/*
 * Turns the text of the runs file into rows, checks them against the model and lays one row over
 * the command line. parseStudyCsv knows no model, so it settles only names and times and keeps
 * variable cells as text. bindStudyColumns then tests those texts by type, and optionsForRun
 * passes them on, still as text, for the run's plan. Failures come back as messages without the
 * file's name, which the caller puts in front, and the first one ends the work.
 */
#include "study/runs_table.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/numbers.h"
#include "plan/csv_reader.h"
#include "plan/values.h"

namespace cosim {

namespace {

constexpr std::string_view reservedColumns[] = {"run", "input-file", "start-time", "stop-time",
                                                "output-interval"};

// The match is exact, so a column "Run" or "Stop-Time" counts as a variable's name.
bool reserved(std::string_view column) {
    return std::find(std::begin(reservedColumns), std::end(reservedColumns), column) !=
           std::end(reservedColumns);
}

// The longest run name: DIR/.<run>.csv.part still fits the 255 bytes that
// Linux file systems allow for a name.
constexpr std::size_t longestRunName = 240;

} // namespace

std::optional<std::string> whyNotARunName(std::string_view name) {
    if (name.empty()) {
        return "a run needs a name";
    }
    // Spelled-out ranges give the same answer in every locale and refuse the bytes of non-ASCII
    // letters.
    auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    // The first character is held to the narrower set, which rules out names such as "..", ".a"
    // and "-a", while "a.b-1" passes.
    if (!plain(name[0])) {
        return "a run's name starts with a letter, a digit or '_'";
    }
    for (char c : name) {
        if (!plain(c) && c != '.' && c != '-') {
            return "a run's name holds only letters, digits, '_', '.' and '-'";
        }
    }
    if (name == "summary") {
        return "'summary' names the study's own summary.csv";
    }
    // At the limit the temporary name takes 1 + 240 + 9 = 250 bytes: the dot, the run and
    // ".csv.part".
    if (name.size() > longestRunName) {
        return "a run's name has at most " + std::to_string(longestRunName) + " characters";
    }
    return std::nullopt;
}

Result<StudyTable> parseStudyCsv(std::string_view text) {
    StudyTable table;
    CsvReader reader(text);
    Result<std::vector<std::string>> header = reader.header(0);
    if (!header) {
        return fail(header.error());
    }
    table.columns = std::move(*header);
    const auto runColumnAt = std::find(table.columns.begin(), table.columns.end(), "run");
    if (runColumnAt == table.columns.end()) {
        return fail(lineLabel(reader.line()) + ": there is no column 'run' to name the runs");
    }
    const auto runColumn = static_cast<std::size_t>(runColumnAt - table.columns.begin());
    std::set<std::string> names;
    // Returning an error ends the reading, nullopt goes on to the next row. `fields` is not const
    // because its strings are moved into the run at the end.
    const auto readRow = [&table, &names, runColumn](std::vector<std::string>& fields,
                                                     std::size_t number) -> std::optional<Error> {
        StudyRun run;
        run.line = number;
        run.name = fields[runColumn];
        if (const std::optional<std::string> why = whyNotARunName(run.name)) {
            return fail(lineLabel(number) + ": the run name '" + run.name + "': " + *why);
        }
        if (!names.insert(run.name).second) {
            return fail(lineLabel(number) + ": a second run named '" + run.name + "'");
        }
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const std::string& column = table.columns[c];
            const std::string& cell = fields[c];
            // An empty cell leaves its field unset, so the command line's value stands for that
            // run. With the header "run,stop-time,k" and the row "a,,2", stopTime stays empty and
            // startValues holds only k with "2".
            if (cell.empty() || column == "run") {
                continue;
            }
            if (column == "input-file") {
                run.inputFile = cell;
            } else if (reserved(column)) {
                const std::optional<double> value = parseReal(cell);
                // The second test matters for text that parses as an infinity or a NaN.
                if (!value || !std::isfinite(*value)) {
                    return fail(lineLabel(number) + ": the " + column + " '" + cell +
                                "' is not a finite number");
                }
                (column == "start-time"  ? run.startTime
                 : column == "stop-time" ? run.stopTime
                                         : run.outputInterval) = value;
            } else {
                run.startValues.emplace_back(column, cell);
            }
        }
        // Has to come after the loop, which still reads the cells through references into
        // `fields`.
        run.cells = std::move(fields);
        table.runs.push_back(std::move(run));
        return std::nullopt;
    };
    if (std::optional<Error> refused = reader.eachRow(readRow)) {
        return *refused;
    }
    return table;
}

// Columns go first, so an unknown or unsettable one is refused even when no row fills it. Success
// always returns true; only the error carries information.
Result<bool> bindStudyColumns(const StudyTable& table, const ColumnLookup& lookup) {
    std::map<std::string, const Variable*> variables;
    for (const std::string& column : table.columns) {
        if (reserved(column)) {
            continue;
        }
        const Result<ColumnVariable> found = lookup(column);
        if (!found) {
            return fail("column '" + column + "': " + found.error());
        }
        if (const std::optional<std::string> why = whyNotSettable(*found->variable)) {
            return fail("column '" + column + "': the " + toString(found->version) +
                        " standard lets no importer set it: " + *why);
        }
        // The pointer belongs to the model's description, which must outlive this call.
        variables[column] = found->variable;
    }
    for (const StudyRun& run : table.runs) {
        for (const auto& [name, text] : run.startValues) {
            // The name is sure to be in the map: startValues takes its names from columns that are
            // not reserved, and the loop above has entered each of those.
            const Variable& variable = *variables.at(name);
            if (!variable.dimensions.empty()) {
                continue; // its size may follow from the row's structural parameters: the run's
                          // plan checks it
            }
            Result<Value> value = parseValue(variable, text);
            if (!value) {
                return fail(lineLabel(run.line) + ": column '" + name + "': " + value.error());
            }
            // For a type of this kind parseValue is not the whole check; the text must also pass
            // parseBytes.
            if (kindOf(variable.type) == ValueKind::bytes) {
                if (Result<Bytes> bytes = parseBytes(variable, text); !bytes) {
                    return fail(lineLabel(run.line) + ": column '" + name + "': " + bytes.error());
                }
            }
        }
    }
    return true;
}

Result<ColumnVariable> columnOf(const ModelDescription& description, const std::string& column) {
    const Variable* variable = description.find(column);
    if (variable == nullptr) {
        // The message leaves out the column's name because bindStudyColumns puts it in front.
        return fail("the model has no variable of that name, and it is none of run, "
                    "input-file, start-time, stop-time, output-interval");
    }
    // The result points into `description` and is valid only as long as that lives.
    return ColumnVariable{variable, description.version};
}

Result<bool> bindStudyColumns(const StudyTable& table, const ModelDescription& description) {
    return bindStudyColumns(
        table, [&](const std::string& column) { return columnOf(description, column); });
}

Options optionsForRun(const Options& base, const StudyRun& run,
                      const std::filesystem::path& runsFolder) {
    // Works on a copy, so each row starts from the plain command line and no row's values reach
    // the next.
    Options options = base;
    if (run.startTime) {
        options.startTime = run.startTime;
    }
    if (run.stopTime) {
        options.stopTime = run.stopTime;
    }
    if (run.outputInterval) {
        options.outputInterval = run.outputInterval;
    }
    if (run.inputFile) {
        // A relative name is joined to the folder, "in/a.csv" under "studies" giving
        // "studies/in/a.csv", while an absolute one replaces it. Study::validate looks up the
        // input table by this exact string, so spelling it differently here would make that lookup
        // throw. A command line's input file is left as given.
        options.inputFile = (runsFolder / *run.inputFile).string();
    }
    auto& values = options.startValues;
    for (const auto& value : run.startValues) {
        const std::string& name = value.first;
        // Every earlier value of the same name goes before the row's are appended, so no variable
        // is set by both. From a=1, b=2 on the command line and b=5, c=3 in the row comes a=1,
        // b=5, c=3.
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [&](const auto& given) { return given.first == name; }),
                     values.end());
    }
    values.insert(values.end(), run.startValues.begin(), run.startValues.end());
    return options;
}

} // namespace cosim
