// The study's summary.csv: one row per run, in the order of RUNS.csv, with
// the run's status, its message, the final value of each output column and,
// on request, each column's minimum, maximum and mean over the written rows.
#ifndef COSIM_STUDY_SUMMARY_H
#define COSIM_STUDY_SUMMARY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "description/model_description.h"

namespace cosim {

// The figures of a run's columns, added up row by row as the run writes
// them. The mean is the sum in row order divided by the number of rows, so
// the same rows give the same bits however the runs were spread.
// The last row is kept in the columns' types; the figures are taken of the
// values as doubles.
class ColumnSummary {
  public:
    explicit ColumnSummary(std::vector<VariableType> types = {});

    // A row: a value of each column, in the column's type.
    void add(const Value* values);

    const std::vector<VariableType>& types() const { return types_; }
    std::uint64_t rows() const { return rows_; }
    const std::vector<Value>& last() const { return last_; }
    const std::vector<double>& minimum() const { return minimum_; }
    const std::vector<double>& maximum() const { return maximum_; }
    double mean(std::size_t column) const;

  private:
    std::vector<VariableType> types_;
    std::uint64_t rows_ = 0;
    std::vector<Value> last_;
    std::vector<double> minimum_, maximum_, sum_;
};

// A run's row of the summary as values: formatted only when summary.csv is
// written, and sent between ranks as they are (study/summary_bytes.h).
struct RunSummary {
    enum class Status : unsigned char { ok, failed };

    Status status = Status::failed;
    std::string message; // why the run failed, on one line; empty when ok
    // Of a run that ended well: each column's final value in the column's
    // type, then column by column each statistic's figure in the order asked.
    std::vector<Value> finals;
    std::vector<double> statistics;

    bool ok() const { return status == Status::ok; }
};

// The summary of a run that ended well, with the figures of `statistics`
// ("min", "max", "mean").
RunSummary successSummary(const ColumnSummary& summary, const std::vector<std::string>& statistics);
// The summary of a failed run; control characters in `message` become blanks.
RunSummary failureSummary(std::string message);

// The header: "run","status","message", the columns (without "time"), then
// "<column>.<statistic>" for each column and each statistic in order.
std::string summaryHeader(const std::vector<std::string>& columns,
                          const std::vector<std::string>& statistics);

// A run's row, the final values written as the run's file writes them in
// the columns' `types`. A failed run has its message and empty figures.
std::string summaryRow(std::string_view run, const RunSummary& summary,
                       const std::vector<VariableType>& types, std::size_t statistics);

// The figures of a complete run file read back: it must have "time" and
// exactly `columns` after it, each cell a value of its column's type.
Result<ColumnSummary> summarizeRunFile(std::string_view text, const std::vector<Variable>& columns);

} // namespace cosim

#endif // COSIM_STUDY_SUMMARY_H
