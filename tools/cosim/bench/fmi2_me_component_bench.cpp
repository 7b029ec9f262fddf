// Forward Euler through cosim's Model Exchange component against the same FMI
// calls in a plain loop. The ramp fixture's functions do almost nothing, so
// the difference is the component's own work per step: the solver, the
// evaluation callbacks, the event checks. Its level is set out of reach, so
// that every step is a plain one. And the FMI 3.0 component on the FMI 3.0
// build of the same ramp against the FMI 2.0 one, on the same steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

class NullSink : public cosim::OutputSink {
  public:
    void header(const std::vector<cosim::Variable>&) override {}
    void row(double, const cosim::OutputValues& values) override {
        benchmark::DoNotOptimize(values.numbers.data());
    }
    void finish() override {}
};

cosim::OpenedFmu& loaded(cosim::OpenedFmu& fmu) {
    fmu.loadBinary(cosim::FmuInterface::modelExchange);
    return fmu;
}

cosim::OpenedFmu& ramp() {
    static cosim::OpenedFmu fmu(COSIM_RAMP_STAGE, cosim::OpenSettings{false});
    return loaded(fmu);
}

cosim::OpenedFmu& ramp3() {
    static cosim::OpenedFmu fmu(COSIM_RAMP3_STAGE, cosim::OpenSettings{false});
    return loaded(fmu);
}

// Euler's plain steps on the ramp of `fmu`.
cosim::Result<cosim::Plan> eulerPlan(const cosim::OpenedFmu& fmu) {
    cosim::Options options;
    options.fmu = fmu.given();
    options.stopTime = stopTime;
    options.outputInterval = outputInterval;
    options.solver = "euler";
    options.stepSize = stepSize;
    options.startValues = {{"level", "1e300"}};
    return cosim::makePlan(options, fmu.description(), {});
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

double componentRun(const cosim::Plan& plan, cosim::OpenedFmu& fmu = ramp()) {
    NullSink sink;
    const cosim::RunOutcome outcome = cosim::simulate(fmu, plan, sink, cosim::RunControl{});
    if (!outcome.ok()) {
        std::fprintf(stderr, "%s\n", outcome.message.c_str());
        std::abort();
    }
    return outcome.timeReached;
}

// One run of each per iteration, the plain loop timed while the benchmark's
// own timer is paused, so that drifts of the machine's speed hit both alike.
void eulerComponentAgainstPlainLoop(benchmark::State& state) {
    cosim::OpenedFmu& fmu = ramp();
    const cosim::Result<cosim::Plan> plan = eulerPlan(fmu);
    if (!plan) {
        state.SkipWithError(plan.error().c_str());
        return;
    }
    Clock::duration plain{};
    Clock::duration component{};
    long runs = 0;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        benchmark::DoNotOptimize(componentRun(*plan));
        component += Clock::now() - begin;
        state.PauseTiming();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(plainLoop(fmu.fmi2()));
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

BENCHMARK(eulerComponentAgainstPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The FMI 3.0 component on ramp3 timed, the FMI 2.0 one on ramp run in each
// iteration too while the timer is paused; the goal: FMI 3.0 within 1.1 x
// FMI 2.0.
void eulerFmi3ComponentAgainstFmi2(benchmark::State& state) {
    const cosim::Result<cosim::Plan> plan2 = eulerPlan(ramp());
    const cosim::Result<cosim::Plan> plan3 = eulerPlan(ramp3());
    if (!plan2 || !plan3) {
        state.SkipWithError((plan2 ? plan3.error() : plan2.error()).c_str());
        return;
    }
    Clock::duration fmi2{};
    Clock::duration fmi3{};
    long runs = 0;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        benchmark::DoNotOptimize(componentRun(*plan3, ramp3()));
        fmi3 += Clock::now() - begin;
        state.PauseTiming();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(componentRun(*plan2, ramp()));
        fmi2 += Clock::now() - start;
        ++runs;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(runs * steps);
    state.counters["fmi3_steps_per_s"] = static_cast<double>(runs * steps) / seconds(fmi3);
    state.counters["fmi2_steps_per_s"] = static_cast<double>(runs * steps) / seconds(fmi2);
    state.counters["fmi3_over_fmi2"] = seconds(fmi3) / seconds(fmi2);
}

BENCHMARK(eulerFmi3ComponentAgainstFmi2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
