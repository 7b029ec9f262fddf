// cosim against the FMU alone: one hour of hallblock.fmu at a 0.01 s output
// interval (360,001 rows of two columns) written as CSV, and the same FMI
// calls in a plain loop. The goal is a run of at most 3 times the FMU alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/cosim_runs.h"
#include "output/csv_sink.h"
#include "simulation/simulate.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Each iteration is one cosim run into a file; the plain loop runs while the
// timer is paused, so that both see the same machine.
void cosimAgainstFmuOnly(benchmark::State& state) {
    const cosim::OpenedFmu& fmu = bench::hallblockFmu();
    const cosim::Plan plan = bench::hourPlan(3600.0);
    double cosimSeconds = 0.0;
    double fmuSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const Clock::time_point plainStart = Clock::now();
        benchmark::DoNotOptimize(bench::fmuOnly(fmu, plan));
        fmuSeconds += seconds(Clock::now() - plainStart);
        std::FILE* file = std::tmpfile();
        state.ResumeTiming();

        const Clock::time_point start = Clock::now();
        {
            cosim::CsvSink sink(file, "the benchmark's file");
            sink.formatInBackground(); // as cosim writes its output file
            const cosim::RunOutcome outcome = cosim::simulate(fmu, plan, sink, {});
            if (!outcome.ok()) {
                state.SkipWithError(outcome.message.c_str());
            }
        }
        cosimSeconds += seconds(Clock::now() - start);

        state.PauseTiming();
        std::fclose(file);
        state.ResumeTiming();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cosim_s"] = cosimSeconds / runs;
    state.counters["fmu_only_s"] = fmuSeconds / runs;
    state.counters["ratio"] = cosimSeconds / fmuSeconds;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(plan.grid.steps + 1));
}

BENCHMARK(cosimAgainstFmuOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
