// A study's table of runs: one experiment per row of RUNS.csv. The reserved
// columns name the run and override the command line's times and input
// file; every other column gives a variable's start value.
#ifndef COSIM_STUDY_RUNS_TABLE_H
#define COSIM_STUDY_RUNS_TABLE_H

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "description/model_description.h"
#include "plan/options.h"

namespace cosim {

struct StudyRun {
    std::string name;
    std::size_t line = 0;                 // of RUNS.csv
    std::optional<std::string> inputFile; // as written: relative to RUNS.csv's folder
    std::optional<double> startTime;
    std::optional<double> stopTime;
    std::optional<double> outputInterval;
    // The row's filled cells of variable columns: name, text.
    std::vector<std::pair<std::string, std::string>> startValues;
    // Every cell of the row, in the order of StudyTable::columns.
    std::vector<std::string> cells;
};

struct StudyTable {
    std::vector<std::string> columns;
    std::vector<StudyRun> runs;
};

// Why `name` cannot name a run, or nullopt when it can: it must match
// [A-Za-z0-9_][A-Za-z0-9_.-]*, must not be "summary" (the study's own file)
// and must leave room in a file name for the suffixes cosim adds.
std::optional<std::string> whyNotARunName(std::string_view name);

// Reads the text of RUNS.csv: a header of column names, then one row per run
// with as many fields. Checks the run names (each one unique) and the numbers
// of the time columns; the variable columns are checked by bindStudyColumns.
// Messages start with "line N: ".
Result<StudyTable> parseStudyCsv(std::string_view text);

// The variable a variable column names, with the FMI version of its FMU,
// or why there is none (the message follows "column 'NAME': ").
struct ColumnVariable {
    const Variable* variable = nullptr;
    FmiVersion version = FmiVersion::fmi2;
};
using ColumnLookup = std::function<Result<ColumnVariable>(const std::string& column)>;
// The lookup of one FMU's columns.
Result<ColumnVariable> columnOf(const ModelDescription& description, const std::string& column);

// Checks each variable column against the model, and each of its cells
// against the variable's type.
Result<bool> bindStudyColumns(const StudyTable& table, const ColumnLookup& lookup);
Result<bool> bindStudyColumns(const StudyTable& table, const ModelDescription& description);

// The command line as it applies to one run: the row's times and input file
// replace the command line's, and its start values replace those that
// --start-value gives for the same variable.
Options optionsForRun(const Options& base, const StudyRun& run,
                      const std::filesystem::path& runsFolder);

} // namespace cosim

#endif // COSIM_STUDY_RUNS_TABLE_H
