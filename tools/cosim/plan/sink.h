// Where a run's rows go: the loop hands every sink the columns once, then
// one row per communication point, then says that the run is complete. A CSV
// file, the data of a plot and a summary are sinks; a list of sinks is one.
// The interface sits with the plan so that the FMU's binaries and the loop
// below output/ can hand rows to it; output/ holds the sinks themselves.
#ifndef COSIM_PLAN_SINK_H
#define COSIM_PLAN_SINK_H

#include <string>
#include <vector>

#include "description/model_description.h"

namespace cosim {

// The values of one row, column i belonging to the i-th output variable.
struct OutputValues {
    // Every column's value in its variable's type; a String column's is zero.
    std::vector<Value> numbers;
    // Every column's text when a column is a String, else empty.
    std::vector<std::string> texts;
    // Every column's bytes when a column is a Binary, else empty.
    std::vector<Bytes> bytes;
};

class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void header(const std::vector<Variable>& columns) = 0;
    virtual void row(double time, const OutputValues& values) = 0;
    // The run reached its end; a sink that fails to complete throws Failure.
    virtual void finish() = 0;
};

} // namespace cosim

#endif // COSIM_PLAN_SINK_H
