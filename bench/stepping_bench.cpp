// fmi2DoStep against the floor of its own arithmetic: over long intervals,
// and one integration step per call as a master stepping at 0.01 s sees it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "floor.h"
#include "session.h"

namespace {

using Clock = std::chrono::steady_clock;
using hallblock::ModelInstance;

double nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

bool sameBits(const ModelInstance& a, const ModelInstance& b) {
    const double scratchA[] = {a.rk4Start, a.rk4K1, a.rk4K2, a.rk4K3, a.rk4K4, a.time};
    const double scratchB[] = {b.rk4Start, b.rk4K1, b.rk4K2, b.rk4K3, b.rk4K4, b.time};
    return std::memcmp(a.values, b.values, sizeof a.values) == 0 &&
           std::memcmp(scratchA, scratchB, sizeof scratchA) == 0;
}

// The floor alone: one 3600 s interval (360,000 steps) per iteration.
void floorLongInterval(benchmark::State& state) {
    fmi2Component c = bench::initializedInstance(1.0);
    if (c == nullptr) {
        state.SkipWithError("cannot initialize an instance");
        return;
    }
    ModelInstance record = bench::recordOf(c);
    bench::freeInstance(c);
    double point = 0.0;
    long steps = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        steps += bench::floorInterval(record, point + 3600.0);
        point += 3600.0;
        benchmark::DoNotOptimize(record);
    }
    const double floorNs = nanoseconds(Clock::now() - start);
    state.SetItemsProcessed(steps);
    state.counters["ns_per_step"] = floorNs / static_cast<double>(steps);
}

// The ratio of each run against the floor, and the most it may be; printed
// once all benchmarks have run.
struct Goal {
    std::string name;
    double limit;
    double ratio;
    std::size_t allocations;
};

std::vector<Goal>& goals() {
    static std::vector<Goal> list;
    return list;
}

// Runs `calls` calls of fmi2DoStep of `size` each per iteration, and the floor
// over the same steps from the same record while the benchmark's timer is
// paused, so that drifts of the machine's speed hit both alike. Each interval
// of the library must give the floor's bits.
void againstFloor(benchmark::State& state, int calls, double size, const char* goal, double limit) {
    importer::Library& fmu = bench::library();
    fmi2Component c = bench::initializedInstance(1.0);
    if (c == nullptr) {
        state.SkipWithError("cannot initialize an instance");
        return;
    }
    const ModelInstance& record = bench::recordOf(c);
    double point = 0.0;
    long steps = 0;
    double libraryNs = 0.0;
    double floorNs = 0.0;
    const std::size_t allocationsBefore = bench::allocations();
    for (auto _ : state) {
        state.PauseTiming();
        ModelInstance floorRecord = record;
        double end = point;
        for (int i = 0; i < calls; ++i) {
            end = end + size;
        }
        const Clock::time_point floorStart = Clock::now();
        const long floorSteps = bench::floorInterval(floorRecord, end);
        floorNs += nanoseconds(Clock::now() - floorStart);
        state.ResumeTiming();

        const Clock::time_point start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            fmu.fmi2DoStep(c, point, size, fmi2True);
            point = point + size;
        }
        libraryNs += nanoseconds(Clock::now() - start);

        state.PauseTiming();
        steps += floorSteps;
        const bool same = sameBits(record, floorRecord);
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError("the library and the floor differ");
            break;
        }
    }
    const std::size_t allocated = bench::allocations() - allocationsBefore;
    bench::freeInstance(c);
    if (steps == 0) {
        return;
    }
    state.SetItemsProcessed(steps);
    state.counters["steps_per_call"] =
        static_cast<double>(steps) /
        (static_cast<double>(calls) * static_cast<double>(state.iterations()));
    state.counters["ns_per_step"] = libraryNs / static_cast<double>(steps);
    state.counters["floor_ns_per_step"] = floorNs / static_cast<double>(steps);
    state.counters["vs_floor"] = libraryNs / floorNs;
    state.counters["allocations"] = static_cast<double>(allocated);
    goals().push_back({goal, limit, libraryNs / floorNs, allocated});
}

// One call over 3600 s: 360,000 integration steps.
void doStepLongInterval(benchmark::State& state) {
    againstFloor(state, 1, 3600.0, "fmi2DoStep over 3600 s", 1.05);
}

// 0.01 s per call, one integration step each: the communication point follows
// the clock exactly, as a master that adds the step size to it does.
void doStepOneStepPerCall(benchmark::State& state) {
    againstFloor(state, 1000, 0.01, "fmi2DoStep, one step per call", 1.10);
}

} // namespace

BENCHMARK(floorLongInterval)->Name("floor/interval_3600s")->Unit(benchmark::kMillisecond);
BENCHMARK(doStepLongInterval)->Name("fmi2DoStep/interval_3600s")->Unit(benchmark::kMillisecond);
BENCHMARK(doStepOneStepPerCall)
    ->Name("fmi2DoStep/interval_0.01s_x1000")
    ->Unit(benchmark::kMicrosecond);

// The benchmark library's main, and then the ratios against their goals. A
// benchmark may run more than once as the library sizes it; the last run is
// the one it reports.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<Goal> last;
    for (const Goal& goal : goals()) {
        bool replaced = false;
        for (Goal& seen : last) {
            if (seen.name == goal.name) {
                seen = goal;
                replaced = true;
            }
        }
        if (!replaced) {
            last.push_back(goal);
        }
    }
    for (const Goal& goal : last) {
        std::printf("%-32s %.3f x the floor (at most %.2f: %s), %zu allocations\n",
                    goal.name.c_str(), goal.ratio, goal.limit,
                    goal.ratio <= goal.limit ? "met" : "missed", goal.allocations);
    }
    return 0;
}
