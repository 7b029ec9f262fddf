// Independent instances stepped on as many threads. Instances share nothing,
// so each thread should step as fast as a thread alone; the floor on as many
// threads shows what the machine itself allows.
#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "floor.h"
#include "session.h"

namespace {

using Clock = std::chrono::steady_clock;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Steps per second of one thread alone, from the run with one thread: per
// second of wall time and per second on a core.
struct Alone {
    std::atomic<double> rate{0.0};
    std::atomic<double> cpuRate{0.0};
};
Alone libraryAlone;
Alone floorAlone;

// Each iteration advances this thread's own instance by 10 s, 1000 steps.
template <typename Advance> void perThread(benchmark::State& state, Alone& alone, Advance advance) {
    double point = 0.0;
    long steps = 0;
    const double cpuStart = threadCpuSeconds();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        steps += advance(point, 10.0);
        point += 10.0;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpuSeconds = threadCpuSeconds() - cpuStart;

    const double rate = static_cast<double>(steps) / seconds;
    const double cpuRate = static_cast<double>(steps) / cpuSeconds;
    state.SetItemsProcessed(steps);
    state.counters["steps_per_s_per_thread"] =
        benchmark::Counter(rate, benchmark::Counter::kAvgThreads);
    // The share of the time this thread had a core; below 1 when the machine
    // runs other work or the host takes the core away.
    state.counters["on_cpu"] =
        benchmark::Counter(cpuSeconds / seconds, benchmark::Counter::kAvgThreads);
    if (state.threads() == 1) {
        alone.rate = rate;
        alone.cpuRate = cpuRate;
    }
    if (alone.rate > 0.0) {
        state.counters["vs_one_thread"] =
            benchmark::Counter(rate / alone.rate, benchmark::Counter::kAvgThreads);
        // The same per second on a core: what the threads cost each other,
        // without the time the machine gives to others.
        state.counters["cpu_vs_one_thread"] =
            benchmark::Counter(cpuRate / alone.cpuRate, benchmark::Counter::kAvgThreads);
    }
}

void libraryThreads(benchmark::State& state) {
    importer::Library& fmu = bench::library();
    fmi2Component c = bench::initializedInstance(1.0);
    if (c == nullptr) {
        state.SkipWithError("cannot initialize an instance");
        return;
    }
    const hallblock::ModelInstance& record = bench::recordOf(c);
    perThread(state, libraryAlone, [&](double point, double size) {
        const double before = record.time;
        fmu.fmi2DoStep(c, point, size, fmi2True);
        return std::lround((record.time - before) / hallblock::integrationStep);
    });
    bench::freeInstance(c);
}

void floorThreads(benchmark::State& state) {
    fmi2Component c = bench::initializedInstance(1.0);
    if (c == nullptr) {
        state.SkipWithError("cannot initialize an instance");
        return;
    }
    hallblock::ModelInstance record = bench::recordOf(c);
    bench::freeInstance(c);
    perThread(state, floorAlone, [&](double point, double size) {
        const long steps = bench::floorInterval(record, point + size);
        benchmark::DoNotOptimize(record);
        return steps;
    });
}

int coreCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

} // namespace

BENCHMARK(libraryThreads)
    ->Name("fmi2DoStep/threads")
    ->ThreadRange(1, coreCount())
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(floorThreads)
    ->Name("floor/threads")
    ->ThreadRange(1, coreCount())
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
