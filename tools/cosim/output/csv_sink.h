// The sinks that write a run's rows as CSV, and a list of sinks that is one
// sink; the interface they implement is plan/sink.h.
#ifndef COSIM_OUTPUT_CSV_SINK_H
#define COSIM_OUTPUT_CSV_SINK_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "description/model_description.h"
#include "plan/sink.h"

namespace cosim {

// CSV: a header of quoted names, "time" first, then a line per row with
// numbers as formatValue writes them (description/variable_type.h),
// Strings in double quotes and Binary values in lowercase hexadecimal
// digits (appendHex; an empty one as an empty cell). Rows are
// formatted into one buffer that is written out when it fills, so a row
// costs no allocation. What is buffered is written even when the run fails.
class CsvSink : public OutputSink {
  public:
    // Writes to `file`, which stays open; `label` names it in messages.
    CsvSink(std::FILE* file, std::string label);
    // Creates or truncates the file at `path`; without `withHeader` the
    // file holds only the rows. Throws Failure.
    explicit CsvSink(const std::string& path, bool withHeader = true);
    ~CsvSink() override;
    CsvSink(const CsvSink&) = delete;
    CsvSink& operator=(const CsvSink&) = delete;

    // Rows of numbers are then formatted and written by a thread of the
    // sink while the run goes on, so that the run waits for neither; a run
    // with String or Binary columns is written as it goes. Call before header().
    void formatInBackground() { background_ = true; }

    void header(const std::vector<Variable>& columns) override;
    void row(double time, const OutputValues& values) override;
    void finish() override;

  private:
    class Writer;

    void append(const char* text, std::size_t size);
    void appendValue(VariableType type, Value value);
    void appendQuoted(const std::string& text); // in double quotes, a quote doubled
    void flush();

    std::string label_;
    std::FILE* file_ = nullptr;
    bool owned_ = false;
    bool withHeader_ = true;
    std::vector<VariableType> types_;
    // Every column a Float64, the most common row, written without a look
    // at the types.
    bool allFloat64_ = false;
    bool numbersOnly_ = true; // no String or Binary column
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::string hex_; // a Binary value's digits, before they go into the buffer
    bool background_ = false;
    std::unique_ptr<Writer> writer_;
};

// Hands everything to each sink in turn.
class SinkList : public OutputSink {
  public:
    void add(OutputSink& sink) { sinks_.push_back(&sink); }

    void header(const std::vector<Variable>& columns) override;
    void row(double time, const OutputValues& values) override;
    void finish() override;

  private:
    std::vector<OutputSink*> sinks_;
};

} // namespace cosim

#endif // COSIM_OUTPUT_CSV_SINK_H
