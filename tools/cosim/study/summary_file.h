// What a complete study writes from its runs' summaries: summary.csv and,
// with --plot, the final values over a column of the runs file.
#ifndef COSIM_STUDY_SUMMARY_FILE_H
#define COSIM_STUDY_SUMMARY_FILE_H

#include <filesystem>
#include <string>
#include <vector>

#include "description/model_description.h"
#include "study/runs_table.h"
#include "study/summary.h"

namespace cosim {

// DIR/summary.csv, written at once: a row per run of `table`, whose
// summaries `summaries` holds in the same order. Throws Failure.
void writeSummaryFile(const std::filesystem::path& dir, const StudyTable& table,
                      const std::vector<Variable>& columns,
                      const std::vector<std::string>& statistics,
                      const std::vector<RunSummary>& summaries);

// Draws the final value of each of `columns` over the runs file's column
// `xName` into `png`: a point per successful run with a value in that
// column, read as `xVariable`, the model's variable of that name, when there
// is one. The data file goes into `folder`. Throws Failure.
void plotFinalValues(const StudyTable& table, const Variable* xVariable, const std::string& xName,
                     const std::vector<Variable>& columns, const std::vector<RunSummary>& summaries,
                     const std::string& png, const std::filesystem::path& folder);

} // namespace cosim

#endif // COSIM_STUDY_SUMMARY_FILE_H
