// A study's output folder: checked before any run, and the run files that
// appear in it only when complete.
#ifndef COSIM_STUDY_FOLDER_H
#define COSIM_STUDY_FOLDER_H

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "output/csv_sink.h"
#include "plan/options.h"
#include "study/runs_table.h"
#include "study/summary.h"

namespace cosim {

// The output folder, created when missing and checked to be writable, and
// its state: without --resume it must hold no study; with it, the study it
// holds (`study` is the fingerprint) must be this one. Throws BadInput.
void prepareOutputFolder(const Options& options, const StudyTable& table, const std::string& study);

// A run's file: CSV written under a temporary name in the output folder and
// renamed to DIR/<run>.csv when the run is complete, with the figures of its
// columns for the summary taken from the same rows.
class RunFile final : public OutputSink {
  public:
    RunFile(const std::filesystem::path& dir, const std::string& run);
    ~RunFile() override;
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    void header(const std::vector<Variable>& columns) override;
    void row(double time, const OutputValues& values) override;
    void finish() override;
    const ColumnSummary& summary() const { return summary_; }

  private:
    std::filesystem::path temporary_, target_;
    std::FILE* file_;
    std::optional<CsvSink> csv_;
    ColumnSummary summary_;
};

} // namespace cosim

#endif // COSIM_STUDY_FOLDER_H
