// Forward Euler through cosim's Model Exchange components against the same
// FMI calls in a plain loop: the FMI 2.0 component on the ramp fixture, the
// FMI 1.0 one on the threshold fixture, which does the same work per step
// (one state, one event indicator, functions that do almost nothing). The
// difference is each component's own work per step: the solver, the
// evaluation callbacks, the event checks. The levels and the time events are
// set out of reach, so that every step is a plain one. And the FMI 3.0
// component on ramp3, the FMI 3.0 build of the same ramp, against the FMI 2.0
// one on the same steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/null_sink.h"
#include "fmi/fmi1_binary.h"
#include "fmi/fmi2_binary.h"
#include "fmi/fmu_log.h"
#include "fmi/opened_fmu.h"
#include "output/csv_sink.h"
#include "plan/options.h"
#include "plan/plan.h"
#include "simulation/simulate.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double stepSize = 1e-4;
constexpr double stopTime = 20.0;      // 200,000 steps
constexpr double outputInterval = 1.0; // 21 rows
constexpr double level = 1e300;        // no state event
const auto steps = static_cast<long>(stopTime / stepSize);

using bench::NullSink;

cosim::OpenedFmu& ramp() {
    static cosim::OpenedFmu fmu(COSIM_RAMP_STAGE, cosim::OpenSettings{false});
    fmu.loadBinary(cosim::FmuInterface::modelExchange);
    return fmu;
}

cosim::OpenedFmu& ramp3() {
    static cosim::OpenedFmu fmu(COSIM_RAMP3_STAGE, cosim::OpenSettings{false});
    fmu.loadBinary(cosim::FmuInterface::modelExchange);
    return fmu;
}

cosim::OpenedFmu& threshold() {
    static cosim::OpenedFmu fmu(COSIM_THRESHOLD_STAGE, cosim::OpenSettings{false});
    fmu.loadBinary(cosim::FmuInterface::modelExchange);
    return fmu;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The same calls as the component makes per Euler step, by hand: at the new
// point the time, the state, the event indicator and the completed step;
// then the derivative there for the next step.
double plainLoop(const cosim::Fmi2Binary& f) {
    static cosim::MessageContext context;
    const fmi2CallbackFunctions callbacks = cosim::callbacksFor(context);
    fmi2Component c =
        f.fmi2Instantiate("ramp", fmi2ModelExchange, "{6b0e4a52-93c1-4f1e-8d27-5c3a9e1b7f40}", "",
                          &callbacks, fmi2False, fmi2False);
    const fmi2ValueReference levelReference = 3;
    f.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2True, stopTime);
    f.fmi2SetReal(c, &levelReference, 1, &level);
    f.fmi2EnterInitializationMode(c);
    f.fmi2ExitInitializationMode(c);
    fmi2EventInfo info{};
    f.fmi2NewDiscreteStates(c, &info);
    f.fmi2EnterContinuousTimeMode(c);
    double x = 0.0;
    double dx = 0.0;
    double z = 0.0;
    double zBefore = 0.0;
    f.fmi2GetContinuousStates(c, &x, 1);
    f.fmi2GetEventIndicators(c, &zBefore, 1);
    f.fmi2GetDerivatives(c, &dx, 1);
    long events = 0;
    for (long k = 1; k <= steps; ++k) {
        x += stepSize * dx;
        const double t = static_cast<double>(k) * stepSize;
        f.fmi2SetTime(c, t);
        f.fmi2SetContinuousStates(c, &x, 1);
        f.fmi2GetEventIndicators(c, &z, 1);
        events += (z > 0.0) != (zBefore > 0.0);
        zBefore = z;
        fmi2Boolean enterEventMode = fmi2False;
        fmi2Boolean terminate = fmi2False;
        f.fmi2CompletedIntegratorStep(c, fmi2True, &enterEventMode, &terminate);
        f.fmi2GetDerivatives(c, &dx, 1);
    }
    benchmark::DoNotOptimize(events);
    f.fmi2Terminate(c);
    f.fmi2FreeInstance(c);
    return x;
}

// The same for FMI 1.0 on threshold, its level and drop time out of reach.
double plainLoop1(const cosim::Fmi1Binary& f) {
    fmi1Component c = f.fmi1InstantiateModel("threshold", "{2e7b9c10-4f6a-4d83-b1e5-7a0c3d9f6e28}",
                                             cosim::fmi1ModelCallbacks(), fmi1False);
    const fmi1ValueReference references[] = {2, 3}; // level, dropTime
    const double values[] = {level, level};
    f.fmi1SetTime(c, 0.0);
    f.fmi1SetReal(c, references, 2, values);
    fmi1EventInfo info{};
    f.fmi1Initialize(c, fmi1False, 0.0, &info);
    double x = 0.0;
    double dx = 0.0;
    double z = 0.0;
    double zBefore = 0.0;
    f.fmi1GetContinuousStates(c, &x, 1);
    f.fmi1GetEventIndicators(c, &zBefore, 1);
    f.fmi1GetDerivatives(c, &dx, 1);
    long events = 0;
    for (long k = 1; k <= steps; ++k) {
        x += stepSize * dx;
        const double t = static_cast<double>(k) * stepSize;
        f.fmi1SetTime(c, t);
        f.fmi1SetContinuousStates(c, &x, 1);
        f.fmi1GetEventIndicators(c, &z, 1);
        events += (z > 0.0) != (zBefore > 0.0);
        zBefore = z;
        fmi1Boolean callEventUpdate = fmi1False;
        f.fmi1CompletedIntegratorStep(c, &callEventUpdate);
        f.fmi1GetDerivatives(c, &dx, 1);
    }
    benchmark::DoNotOptimize(events);
    f.fmi1Terminate(c);
    f.fmi1FreeModelInstance(c);
    return x;
}

double componentRun(cosim::OpenedFmu& fmu, const cosim::Plan& plan) {
    NullSink sink;
    const cosim::RunOutcome outcome = cosim::simulate(fmu, plan, sink, cosim::RunControl{});
    if (!outcome.ok()) {
        std::fprintf(stderr, "%s\n", outcome.message.c_str());
        std::abort();
    }
    return outcome.timeReached;
}

using Starts = std::vector<std::pair<std::string, std::string>>;

// Euler's steps over the benchmark's span, with the start values.
cosim::Result<cosim::Plan> eulerPlan(const cosim::OpenedFmu& fmu, const char* stage,
                                     const Starts& starts) {
    cosim::Options options;
    options.fmu = stage;
    options.stopTime = stopTime;
    options.outputInterval = outputInterval;
    options.solver = "euler";
    options.stepSize = stepSize;
    options.startValues = starts;
    return cosim::makePlan(options, fmu.description(), {});
}

// One run of each per iteration, the plain loop timed while the benchmark's
// own timer is paused, so that drifts of the machine's speed hit both alike.
template <class Plain>
void componentAgainstPlainLoop(benchmark::State& state, cosim::OpenedFmu& fmu, const char* stage,
                               const Starts& starts, Plain plainLoop) {
    const cosim::Result<cosim::Plan> plan = eulerPlan(fmu, stage, starts);
    if (!plan) {
        state.SkipWithError(plan.error().c_str());
        return;
    }
    Clock::duration plain{};
    Clock::duration component{};
    long runs = 0;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        benchmark::DoNotOptimize(componentRun(fmu, *plan));
        component += Clock::now() - begin;
        state.PauseTiming();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(plainLoop());
        plain += Clock::now() - start;
        ++runs;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(runs * steps);
    state.counters["component_steps_per_s"] =
        static_cast<double>(runs * steps) / seconds(component);
    state.counters["plain_steps_per_s"] = static_cast<double>(runs * steps) / seconds(plain);
    state.counters["component_over_plain"] = seconds(component) / seconds(plain);
    // The component's own work per step beyond the fixture's calls; the
    // goal: at most 7 ns.
    state.counters["own_ns_per_step"] =
        (seconds(component) - seconds(plain)) * 1e9 / static_cast<double>(runs * steps);
}

void eulerComponentAgainstPlainLoop(benchmark::State& state) {
    cosim::OpenedFmu& fmu = ramp();
    componentAgainstPlainLoop(state, fmu, COSIM_RAMP_STAGE, {{"level", "1e300"}},
                              [&] { return plainLoop(fmu.fmi2()); });
}

// FMI 1.0's component on equivalent work; the goal: within 1.1 x the time
// of the FMI 2.0 one above.
void fmi1EulerComponentAgainstPlainLoop(benchmark::State& state) {
    cosim::OpenedFmu& fmu = threshold();
    componentAgainstPlainLoop(state, fmu, COSIM_THRESHOLD_STAGE,
                              {{"level", "1e300"}, {"dropTime", "1e300"}},
                              [&] { return plainLoop1(fmu.fmi1()); });
}

// The FMI 3.0 component on ramp3 timed, the FMI 2.0 one on ramp run in each
// iteration too while the timer is paused; the goal: FMI 3.0 within 1.1 x
// FMI 2.0.
void eulerFmi3ComponentAgainstFmi2(benchmark::State& state) {
    const cosim::Result<cosim::Plan> plan2 =
        eulerPlan(ramp(), COSIM_RAMP_STAGE, {{"level", "1e300"}});
    const cosim::Result<cosim::Plan> plan3 =
        eulerPlan(ramp3(), COSIM_RAMP3_STAGE, {{"level", "1e300"}});
    if (!plan2 || !plan3) {
        state.SkipWithError((plan2 ? plan3.error() : plan2.error()).c_str());
        return;
    }
    Clock::duration fmi2{};
    Clock::duration fmi3{};
    long runs = 0;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        benchmark::DoNotOptimize(componentRun(ramp3(), *plan3));
        fmi3 += Clock::now() - begin;
        state.PauseTiming();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(componentRun(ramp(), *plan2));
        fmi2 += Clock::now() - start;
        ++runs;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(runs * steps);
    state.counters["fmi3_steps_per_s"] = static_cast<double>(runs * steps) / seconds(fmi3);
    state.counters["fmi2_steps_per_s"] = static_cast<double>(runs * steps) / seconds(fmi2);
    state.counters["fmi3_over_fmi2"] = seconds(fmi3) / seconds(fmi2);
}

BENCHMARK(eulerComponentAgainstPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fmi1EulerComponentAgainstPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(eulerFmi3ComponentAgainstFmi2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
