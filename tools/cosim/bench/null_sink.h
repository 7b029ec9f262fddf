// A sink that keeps no rows, for benchmarks that time the run alone.
#ifndef COSIM_BENCH_NULL_SINK_H
#define COSIM_BENCH_NULL_SINK_H

#include <benchmark/benchmark.h>

#include <vector>

#include "plan/sink.h"

namespace bench {

class NullSink : public cosim::OutputSink {
  public:
    void header(const std::vector<cosim::Variable>&) override {}
    void row(double, const cosim::OutputValues& values) override {
        benchmark::DoNotOptimize(values.numbers.data());
    }
    void finish() override {}
};

} // namespace bench

#endif // COSIM_BENCH_NULL_SINK_H
