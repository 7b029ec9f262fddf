// The study's summary.csv: one row per run, in the order of RUNS.csv, with
// the run's status, its message, the final value of each output column and,
// on request, each column's minimum, maximum and mean over the written rows.
#ifndef COSIM_STUDY_SUMMARY_H
#define COSIM_STUDY_SUMMARY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace cosim {

// The figures of a run's columns, added up row by row as the run writes
// them. The mean is the sum in row order divided by the number of rows, so
// the same rows give the same bits however the runs were spread.
class ColumnSummary {
  public:
    explicit ColumnSummary(std::size_t columns = 0);

    void add(const std::vector<double>& values);

    std::uint64_t rows() const { return rows_; }
    const std::vector<double>& last() const { return last_; }
    const std::vector<double>& minimum() const { return minimum_; }
    const std::vector<double>& maximum() const { return maximum_; }
    double mean(std::size_t column) const;

  private:
    std::uint64_t rows_ = 0;
    std::vector<double> last_, minimum_, maximum_, sum_;
};

// Text for a CSV field: in double quotes, each quote inside doubled.
std::string quoteField(std::string_view text);

// The header: "run","status","message", the columns (without "time"), then
// "<column>.<statistic>" for each column and each statistic in order.
std::string summaryHeader(const std::vector<std::string>& columns,
                          const std::vector<std::string>& statistics);

// A run's row. A failed run has its message and empty figures.
std::string summaryRow(std::string_view run, const ColumnSummary& summary,
                       const std::vector<std::string>& statistics);
std::string failedSummaryRow(std::string_view run, std::string_view message, std::size_t columns,
                             const std::vector<std::string>& statistics);

// The figures of a complete run file read back: it must have "time" and
// exactly `columns` after it.
Result<ColumnSummary> summarizeRunFile(std::string_view text,
                                       const std::vector<std::string>& columns);

} // namespace cosim

#endif // COSIM_STUDY_SUMMARY_H
