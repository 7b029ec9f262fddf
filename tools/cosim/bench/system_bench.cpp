// The system loop's own cost and its threads.
//
// Master overhead: a chain of 100 feedthrough fixtures, each output into the
// next one's input, 10,000 Jacobi steps on one thread with one output
// column, against the same FMI calls in a plain loop (per component and
// step: its input set, its step, its output got). The fixture's functions do
// almost nothing, so the difference is the master's work: the value paths,
// the components' sets, the loop. The goal: at most 20 ns per connection and
// step.
//
// Parallel stepping: 16 components that each spend about 50 µs of
// arithmetic per step, Jacobi, on 8 threads against one. The goal: at least
// 6 times faster on 8 idle cores.
//
// The closed loop we ship: the room and its thermostat over two days at a
// 0.01 s step, a row every 60 s, on one thread, against the two FMUs' own
// calls in a plain loop. The goal: at most 1.5 times the plain loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/null_sink.h"
#include "fmi/component.h"
#include "fmi/fmi2_binary.h"
#include "fmi/fmu_log.h"
#include "fmi/opened_fmu.h"
#include "fmi/system_package.h"
#include "plan/input_table.h"
#include "plan/options.h"
#include "plan/system_plan.h"
#include "simulation/cosimulation.h"
#include "simulation/simulate_system.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t chainLength = 100;
constexpr std::uint64_t chainSteps = 10000;
constexpr double chainStep = 1e-3;

using bench::NullSink;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

cosim::OpenedFmu& feedthrough() {
    static cosim::OpenedFmu fmu(COSIM_FEEDTHROUGH_STAGE, cosim::OpenSettings{false});
    fmu.loadBinary(cosim::FmuInterface::coSimulation);
    return fmu;
}

cosim::SystemPlan chainPlan() {
    const cosim::ModelDescription& description = feedthrough().description();
    const cosim::Variable& u = *description.find("u");
    const cosim::Variable& y = *description.find("y");
    cosim::SystemPlan plan;
    plan.fmus = {COSIM_FEEDTHROUGH_STAGE};
    plan.run.grid = *cosim::makeTimeGrid(0.0, chainStep * chainSteps, chainStep);
    for (std::size_t k = 0; k < chainLength; ++k) {
        cosim::SystemComponent component;
        component.name = "c" + std::to_string(k);
        component.plan.grid = plan.run.grid;
        if (k + 1 == chainLength) {
            component.plan.outputs = {y};
        }
        plan.components.push_back(std::move(component));
        if (k > 0) {
            cosim::SystemConnection connection;
            connection.fromComponent = k - 1;
            connection.output = y;
            connection.toComponent = k;
            connection.input = u;
            connection.name = "c" + std::to_string(k - 1) + ".y -> c" + std::to_string(k) + ".u";
            plan.connections.push_back(std::move(connection));
        }
    }
    return plan;
}

// The FMI calls the loop makes for the chain, by hand, with the values
// passed on as the loop passes them.
double plainChain(const cosim::Fmi2Binary& f, const cosim::SystemPlan& plan) {
    static cosim::MessageContext context;
    const fmi2CallbackFunctions callbacks = cosim::callbacksFor(context);
    const std::string guid = feedthrough().description().guid;
    std::vector<fmi2Component> instances;
    for (std::size_t k = 0; k < chainLength; ++k) {
        fmi2Component c = f.fmi2Instantiate(plan.components[k].name.c_str(), fmi2CoSimulation,
                                            guid.c_str(), "", &callbacks, fmi2False, fmi2False);
        f.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2True, plan.run.grid.stop);
        f.fmi2EnterInitializationMode(c);
        f.fmi2ExitInitializationMode(c);
        instances.push_back(c);
    }
    const fmi2ValueReference u = 0;
    const fmi2ValueReference y = 10;
    std::vector<double> outputs[2] = {std::vector<double>(chainLength, 0.0),
                                      std::vector<double>(chainLength, 0.0)};
    for (std::size_t k = 0; k < chainLength; ++k) {
        f.fmi2GetReal(instances[k], &y, 1, &outputs[0][k]);
    }
    unsigned current = 0;
    const cosim::TimeGrid& grid = plan.run.grid;
    for (std::uint64_t n = 0; n < grid.steps; ++n) {
        const double from = grid.point(n);
        const double size = grid.step(n);
        for (std::size_t k = 0; k < chainLength; ++k) {
            if (k > 0) {
                f.fmi2SetReal(instances[k], &u, 1, &outputs[current][k - 1]);
            }
            f.fmi2DoStep(instances[k], from, size, fmi2True);
            f.fmi2GetReal(instances[k], &y, 1, &outputs[current ^ 1u][k]);
        }
        current ^= 1u;
        benchmark::DoNotOptimize(outputs[current][chainLength - 1]);
    }
    for (fmi2Component c : instances) {
        f.fmi2Terminate(c);
        f.fmi2FreeInstance(c);
    }
    return outputs[current][chainLength - 1];
}

void check(const cosim::RunOutcome& outcome) {
    if (!outcome.ok()) {
        std::fprintf(stderr, "%s\n", outcome.message.c_str());
        std::abort();
    }
}

// One run of each per iteration, the plain loop timed while the benchmark's
// own timer is paused, so that drifts of the machine's speed hit both alike.
void chainOf100AgainstPlainLoop(benchmark::State& state) {
    const cosim::SystemPlan plan = chainPlan();
    cosim::OpenedFmu& fmu = feedthrough();
    const std::vector<cosim::OpenedFmu*> fmus = {&fmu};
    Clock::duration plain{};
    Clock::duration master{};
    long runs = 0;
    for (auto _ : state) {
        NullSink sink;
        const Clock::time_point begin = Clock::now();
        check(cosim::simulateSystem(plan, fmus, sink, {}));
        master += Clock::now() - begin;
        state.PauseTiming();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(plainChain(fmu.fmi2(), plan));
        plain += Clock::now() - start;
        ++runs;
        state.ResumeTiming();
    }
    const double linkSteps = static_cast<double>(runs) * static_cast<double>(chainLength - 1) *
                             static_cast<double>(chainSteps);
    state.counters["master_over_plain"] = seconds(master) / seconds(plain);
    state.counters["master_ns_per_connection_step"] = seconds(master) * 1e9 / linkSteps;
    state.counters["plain_ns_per_connection_step"] = seconds(plain) * 1e9 / linkSteps;
    // The goal: at most 20 ns.
    state.counters["own_ns_per_connection_step"] =
        (seconds(master) - seconds(plain)) * 1e9 / linkSteps;
}

BENCHMARK(chainOf100AgainstPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// A component whose step is arithmetic of a fixed amount, about 50 µs, with
// an input and an output so that the loop passes values between them.
class BusyComponent final : public cosim::Component {
  public:
    explicit BusyComponent(long work) : work_(work) {}
    const std::string& name() const override { return name_; }
    bool variableStepSize() const override { return true; }
    void instantiate() override {}
    void setupExperiment(const cosim::Experiment&) override {}
    void enterInitializationMode() override {}
    void exitInitializationMode() override {}
    cosim::ValueSet prepare(const std::vector<cosim::Variable>&,
                            const std::vector<std::size_t>&) override {
        return 0;
    }
    void set(cosim::ValueSet, cosim::ValuesIn values) override {
        if (!values.numbers.empty()) {
            input_ = values.numbers[0].Float64;
        }
    }
    void get(cosim::ValueSet, cosim::OutputValues& values) override {
        values.numbers.resize(1);
        values.numbers[0].Float64 = state_;
    }
    cosim::StepResult step(const cosim::StepRequest& request) override {
        double x = state_ + input_;
        for (long k = 0; k < work_; ++k) {
            x = std::sqrt(x * x + 1.0) * 0.5;
        }
        state_ = x;
        return {cosim::StepEnd::complete, request.to};
    }
    void terminate() override {}

  private:
    const long work_;
    std::string name_ = "busy";
    double input_ = 0.0;
    double state_ = 0.0;
};

// The iterations of BusyComponent's loop that take about 50 µs here.
long fiftyMicroseconds() {
    static const long work = [] {
        BusyComponent probe(1000000);
        const Clock::time_point begin = Clock::now();
        probe.step({0.0, 1.0, 1.0});
        const double perIteration = seconds(Clock::now() - begin) / 1e6;
        return static_cast<long>(50e-6 / perIteration);
    }();
    return work;
}

cosim::SystemPlan ringPlan(unsigned jobs) {
    cosim::Variable x;
    x.name = "x";
    cosim::Variable u;
    u.name = "u";
    u.causality = cosim::Causality::input;
    cosim::SystemPlan plan;
    plan.run.grid = *cosim::makeTimeGrid(0.0, 200.0, 1.0);
    plan.jobs = jobs;
    constexpr std::size_t count = 16;
    for (std::size_t k = 0; k < count; ++k) {
        cosim::SystemComponent component;
        component.name = "b" + std::to_string(k);
        component.plan.outputs = {x};
        plan.components.push_back(std::move(component));
        cosim::SystemConnection connection;
        connection.fromComponent = k;
        connection.output = x;
        connection.toComponent = (k + 1) % count;
        connection.input = u;
        connection.name = "ring " + std::to_string(k);
        plan.connections.push_back(std::move(connection));
    }
    return plan;
}

// 200 steps of the 16 components on `jobs` threads.
void sixteenBusyComponents(benchmark::State& state) {
    const long work = fiftyMicroseconds();
    const cosim::SystemPlan plan = ringPlan(static_cast<unsigned>(state.range(0)));
    const cosim::MakeComponent make = [work](std::size_t) {
        return std::make_unique<BusyComponent>(work);
    };
    for (auto _ : state) {
        NullSink sink;
        check(cosim::coSimulateSystem(plan, make, sink, {}));
    }
}

BENCHMARK(sixteenBusyComponents)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef COSIM_CLOSED_LOOP_SSP
// The closed loop we ship, closed-loop.ssp: the room and the thermostat over
// two days at a 0.01 s communication step with a row every 60 s, on one
// thread.
struct ClosedLoop {
    cosim::SystemPackage package{COSIM_CLOSED_LOOP_SSP, std::nullopt,
                                 cosim::Options{}.maxUnpackedSize};
    std::vector<std::unique_ptr<cosim::OpenedFmu>> opened;
    std::vector<cosim::OpenedFmu*> fmus;
    cosim::SystemPlan plan;

    ClosedLoop() {
        std::vector<const cosim::ModelDescription*> descriptions;
        for (const std::string& source : package.documents().fmus) {
            opened.push_back(std::make_unique<cosim::OpenedFmu>(
                source, cosim::OpenSettings{false, cosim::Options{}.maxUnpackedSize}));
            fmus.push_back(opened.back().get());
            descriptions.push_back(&opened.back()->description());
        }
        cosim::Options options;
        options.fmu = COSIM_CLOSED_LOOP_SSP;
        options.communicationStep = 0.01;
        options.outputInterval = 60.0;
        options.inputFile = COSIM_SETPOINT_SCHEDULE;
        cosim::Result<cosim::InputTable> table =
            cosim::parseInputCsv(cosim::readFile(COSIM_SETPOINT_SCHEDULE, "the setpoint schedule"));
        cosim::Result<cosim::SystemPlan> planned =
            cosim::makeSystemPlan(options, package.documents(), descriptions, std::move(*table));
        if (!planned) {
            std::fprintf(stderr, "%s\n", planned.error().c_str());
            std::abort();
        }
        plan = std::move(*planned);
    }

    const cosim::OpenedFmu& fmuOf(const std::string& component) const {
        for (const cosim::SystemComponent& c : plan.components) {
            if (c.name == component) {
                return *fmus[c.fmu];
            }
        }
        std::abort();
    }
};

void quietFmi3(fmi3InstanceEnvironment, fmi3Status, fmi3String, fmi3String) {}

// The FMI calls the loop makes for the closed loop, by hand: per step the
// room's signal set, its step and its temperature got, then the thermostat's
// temperature and setpoint set (the setpoint held from the schedule's rows),
// its step and its signal got; the values passed on as the loop passes them.
double plainClosedLoop(const ClosedLoop& loop) {
    static cosim::MessageContext context;
    const fmi2CallbackFunctions callbacks = cosim::callbacksFor(context);
    const cosim::OpenedFmu& roomFmu = loop.fmuOf("room");
    const cosim::OpenedFmu& thermostatFmu = loop.fmuOf("thermostat");
    const cosim::Fmi2Binary& f2 = roomFmu.fmi2();
    const cosim::Fmi3Binary& f3 = thermostatFmu.fmi3();
    const cosim::TimeGrid& grid = loop.plan.run.grid;
    const cosim::InputTable& schedule = loop.plan.run.inputTable;
    const std::string& guid = roomFmu.description().guid;
    const std::string& token = thermostatFmu.description().guid;
    fmi2Component room =
        f2.fmi2Instantiate("room", fmi2CoSimulation, guid.c_str(), roomFmu.resourceUri().c_str(),
                           &callbacks, fmi2False, fmi2False);
    fmi3Instance thermostat =
        f3.fmi3InstantiateCoSimulation("thermostat", token.c_str(), nullptr, false, false, false,
                                       false, nullptr, 0, nullptr, quietFmi3, nullptr);
    const fmi2ValueReference control = roomFmu.description().find("controlSignal")->valueReference;
    const fmi2ValueReference temperature =
        roomFmu.description().find("roomTemperatureOutput")->valueReference;
    const fmi3ValueReference inputs[2] = {
        thermostatFmu.description().find("temperature")->valueReference,
        thermostatFmu.description().find("setpoint")->valueReference};
    const fmi3ValueReference signal =
        thermostatFmu.description().find("controlSignal")->valueReference;
    std::size_t row = 0;
    auto setpointAt = [&](double time) {
        while (row + 1 < schedule.rows.size() && schedule.rows[row + 1].time <= time) {
            ++row;
        }
        return schedule.rows[row].values[0].Float64;
    };
    f2.fmi2SetupExperiment(room, fmi2False, 0.0, grid.start, fmi2True, grid.stop);
    f2.fmi2EnterInitializationMode(room);
    f3.fmi3EnterInitializationMode(thermostat, false, 0.0, grid.start, true, grid.stop);
    double values[2] = {273.0, setpointAt(grid.start)};
    f3.fmi3SetFloat64(thermostat, inputs, 2, values, 2);
    f2.fmi2ExitInitializationMode(room);
    f3.fmi3ExitInitializationMode(thermostat);
    double roomTemperature = 0.0;
    double heater = 0.0;
    f2.fmi2GetReal(room, &temperature, 1, &roomTemperature);
    f3.fmi3GetFloat64(thermostat, &signal, 1, &heater, 1);
    fmi3Boolean eventNeeded = false;
    fmi3Boolean terminate = false;
    fmi3Boolean early = false;
    double last = 0.0;
    for (std::uint64_t n = 0; n < grid.steps; ++n) {
        const double from = grid.point(n);
        const double size = grid.step(n);
        values[0] = roomTemperature + 273.0;
        values[1] = setpointAt(from);
        f2.fmi2SetReal(room, &control, 1, &heater);
        f2.fmi2DoStep(room, from, size, fmi2True);
        f2.fmi2GetReal(room, &temperature, 1, &roomTemperature);
        f3.fmi3SetFloat64(thermostat, inputs, 2, values, 2);
        f3.fmi3DoStep(thermostat, from, size, true, &eventNeeded, &terminate, &early, &last);
        f3.fmi3GetFloat64(thermostat, &signal, 1, &heater, 1);
    }
    f2.fmi2Terminate(room);
    f2.fmi2FreeInstance(room);
    f3.fmi3Terminate(thermostat);
    f3.fmi3FreeInstance(thermostat);
    return roomTemperature;
}

// One run of each per iteration, as for the chain. The goal: the loop within
// 1.5 times the plain loop.
void closedLoopAgainstPlainLoop(benchmark::State& state) {
    static ClosedLoop loop;
    for (cosim::OpenedFmu* fmu : loop.fmus) {
        fmu->loadBinary(cosim::FmuInterface::coSimulation);
    }
    Clock::duration plain{};
    Clock::duration master{};
    for (auto _ : state) {
        NullSink sink;
        const Clock::time_point begin = Clock::now();
        check(cosim::simulateSystem(loop.plan, loop.fmus, sink, {}));
        master += Clock::now() - begin;
        state.PauseTiming();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(plainClosedLoop(loop));
        plain += Clock::now() - start;
        state.ResumeTiming();
    }
    const double steps =
        static_cast<double>(state.iterations()) * static_cast<double>(loop.plan.run.grid.steps);
    state.counters["master_over_plain"] = seconds(master) / seconds(plain);
    state.counters["master_ns_per_step"] = seconds(master) * 1e9 / steps;
    state.counters["plain_ns_per_step"] = seconds(plain) * 1e9 / steps;
}

BENCHMARK(closedLoopAgainstPlainLoop)->Unit(benchmark::kSecond)->UseRealTime();
#endif

} // namespace
