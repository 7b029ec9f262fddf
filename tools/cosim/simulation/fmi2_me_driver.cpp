#include "simulation/fmi2_me_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/fmi2_binary.h"
#include "plan/input_table.h"
#include "simulation/driver_parts.h"
#include "simulation/progress.h"
#include "simulation/solver.h"

namespace cosim {

namespace {

constexpr double never = std::numeric_limits<double>::infinity();

// Calls of fmi2NewDiscreteStates at one event before the run is given up:
// an FMU that still wants another after these does not settle.
constexpr int eventIterationLimit = 100;

// What the event iteration found, over all of its calls.
struct Settled {
    bool terminate = false;
    bool valuesChanged = false;
    bool nominalsChanged = false;
    double nextEventTime = never;
};

const SolverFunctions& chooseSolver(const Plan& plan) {
    if (!plan.solver) {
        return cvodeSolver != nullptr ? *cvodeSolver : eulerSolver;
    }
    if (*plan.solver == "euler") {
        return eulerSolver;
    }
    if (cvodeSolver == nullptr) {
        throw Failure("--solver cvode: this cosim is built without SUNDIALS CVODE "
                      "(libsundials-dev); use --solver euler");
    }
    return *cvodeSolver;
}

// The input columns that are interpolated between rows.
std::vector<std::size_t> interpolatedColumns(const std::vector<Variable>& inputs) {
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
        if (interpolated(inputs[c])) {
            columns.push_back(c);
        }
    }
    return columns;
}

std::vector<Variable> columnsOf(const std::vector<Variable>& inputs,
                                const std::vector<std::size_t>& columns) {
    std::vector<Variable> chosen;
    for (std::size_t c : columns) {
        chosen.push_back(inputs[c]);
    }
    return chosen;
}

class ModelExchangeRun {
  public:
    ModelExchangeRun(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                     const RunControl& control, RunOutcome& outcome)
        : fmu_(fmu), plan_(plan), sink_(sink), control_(control), outcome_(outcome),
          me_(*fmu.description().modelExchange), solverFunctions_(chooseSolver(plan)),
          states_(me_.states.size()), indicators_(me_.numberOfEventIndicators),
          continuousColumns_(interpolatedColumns(plan.inputs)), inputs_(plan, 0.0),
          continuousInputs_(columnsOf(plan.inputs, continuousColumns_)), rows_(plan, sink, outcome),
          messages_(messagesOf(control)), current_(messages_),
          instance_(fmu.fmi2(), control.logFmiCalls, messages_) {}

    void run();

  private:
    static void derivativesOf(void* run, double time, const double x[], double dx[]);
    static void indicatorsOf(void* run, double time, const double x[], double z[]);

    void moveTo(double time, const double x[]);
    void moveTime(double time);
    void setInputs(double time);
    Settled settle(double time);
    void readStates();
    std::unique_ptr<Solver> startSolver(double time);
    bool handleEvent(double time, double nextOutput, std::unique_ptr<Solver>& solver,
                     double& nextTimeEvent, double& inputEvent);
    double nextInputEventAfter(double time) const;
    void writeRow(double time);
    void end(RunEnd how, double time);

    const OpenedFmu& fmu_;
    const Plan& plan_;
    OutputSink& sink_;
    const RunControl& control_;
    RunOutcome& outcome_;
    const ModelExchange& me_;
    const SolverFunctions& solverFunctions_;
    const std::size_t states_; // the FMU's; the solver has at least one
    const std::size_t indicators_;
    // The input file's columns: all of them, set in event mode, and those
    // interpolated, set at every evaluation.
    const std::vector<std::size_t> continuousColumns_;
    InputFeed<VariableSet> inputs_;
    const VariableSet continuousInputs_;
    RowRecorder<VariableSet> rows_;
    MessageContext messages_;
    const CurrentRun current_;
    Instance instance_;

    double relativeTolerance_ = 1e-6;
    std::vector<double> x_;        // the solver's states
    std::vector<double> nominals_; // the FMU's nominal values of them
    // Where the FMU is, so that an evaluation at the same point as the last
    // sets nothing again; NaN when that is not known.
    double fmuTime_ = std::nan("");
    std::vector<double> fmuStates_;
    bool fmuStatesKnown_ = false;
    std::vector<Value> continuousValues_;
};

void ModelExchangeRun::derivativesOf(void* run, double time, const double x[], double dx[]) {
    ModelExchangeRun& r = *static_cast<ModelExchangeRun*>(run);
    r.moveTo(time, x);
    if (r.states_ == 0) {
        dx[0] = 0.0; // the solver's one state when the FMU has none
        return;
    }
    r.instance_.getDerivatives(dx, r.states_);
}

void ModelExchangeRun::indicatorsOf(void* run, double time, const double x[], double z[]) {
    ModelExchangeRun& r = *static_cast<ModelExchangeRun*>(run);
    r.moveTo(time, x);
    r.instance_.getEventIndicators(z, r.indicators_);
}

// Continuous-time mode: the time, the continuous inputs at it, the states.
// Inline, as it runs at every evaluation and mostly finds the FMU there. The
// states are compared and kept in one loop, which also spares the call of
// memmove that a plain copy becomes.
inline void ModelExchangeRun::moveTo(double time, const double x[]) {
    if (!(time == fmuTime_)) {
        moveTime(time);
    }
    bool moved = !fmuStatesKnown_;
    double* kept = fmuStates_.data();
    for (std::size_t i = 0; i < states_; ++i) {
        if (!(kept[i] == x[i])) {
            kept[i] = x[i];
            moved = true;
        }
    }
    if (moved && states_ > 0) {
        instance_.setContinuousStates(x, states_);
        fmuStatesKnown_ = true;
    }
}

void ModelExchangeRun::moveTime(double time) {
    instance_.setTime(time);
    if (!continuousColumns_.empty() && !inputs_.empty()) {
        const std::vector<Value>& values = inputs_.valuesAt(time);
        for (std::size_t k = 0; k < continuousColumns_.size(); ++k) {
            continuousValues_[k] = values[continuousColumns_[k]];
        }
        instance_.set(continuousInputs_, continuousValues_);
    }
    fmuTime_ = time;
}

// Initialization and event mode: every input, the discrete ones included.
void ModelExchangeRun::setInputs(double time) {
    inputs_.apply(instance_, time);
}

// The first time after `time` at which the inputs jump (a held value
// changes, or a step change); infinity when none.
double ModelExchangeRun::nextInputEventAfter(double time) const {
    const std::vector<double>& changes = plan_.inputChanges;
    const auto next = std::upper_bound(changes.begin(), changes.end(), time);
    return next == changes.end() ? never : *next;
}

// The event iteration: fmi2NewDiscreteStates until the FMU needs no more.
Settled ModelExchangeRun::settle(double time) {
    Settled settled;
    fmi2EventInfo info;
    for (int call = 1;; ++call) {
        instance_.newDiscreteStates(info);
        settled.valuesChanged |= info.valuesOfContinuousStatesChanged != fmi2False;
        settled.nominalsChanged |= info.nominalsOfContinuousStatesChanged != fmi2False;
        if (info.terminateSimulation != fmi2False) {
            settled.terminate = true;
            return settled;
        }
        if (info.newDiscreteStatesNeeded == fmi2False) {
            break;
        }
        if (call == eventIterationLimit) {
            throw Failure("the event iteration at time " + formatReal(time) +
                          " does not settle: the FMU still needs new discrete states after " +
                          std::to_string(eventIterationLimit) + " calls of fmi2NewDiscreteStates");
        }
    }
    // A time event now or in the past would stop the solver where it is.
    if (info.nextEventTimeDefined != fmi2False && info.nextEventTime > time) {
        settled.nextEventTime = info.nextEventTime;
    }
    return settled;
}

void ModelExchangeRun::readStates() {
    if (states_ == 0) {
        return;
    }
    instance_.getContinuousStates(x_.data(), states_);
}

// A solver from `time` on, with the states and nominal values as they are.
std::unique_ptr<Solver> ModelExchangeRun::startSolver(double time) {
    SolverProblem problem;
    problem.stateCount = x_.size();
    problem.indicatorCount = indicators_;
    problem.model = this;
    problem.derivatives = derivativesOf;
    problem.indicators = indicatorsOf;
    problem.startTime = time;
    problem.startStates = x_;
    problem.relativeTolerance = relativeTolerance_;
    problem.stepSize = plan_.stepSize;
    std::fill(nominals_.begin(), nominals_.end(), 1.0);
    if (states_ > 0 && !instance_.getNominalsOfContinuousStates(nominals_.data(), states_)) {
        std::fill(nominals_.begin(), nominals_.end(), 1.0);
    }
    for (double& nominal : nominals_) {
        if (!(nominal > 0.0) || !std::isfinite(nominal)) {
            nominal = 1.0;
        }
        problem.absoluteTolerances.push_back(relativeTolerance_ * nominal);
    }
    if (states_ == 0) {
        problem.absoluteTolerances.push_back(relativeTolerance_); // the dummy state's
    }
    return std::make_unique<Solver>(solverFunctions_, problem);
}

void ModelExchangeRun::writeRow(double time) {
    rows_.write(instance_, time);
}

void ModelExchangeRun::end(RunEnd how, double time) {
    if (how == RunEnd::endedByFmu) {
        if (!(time == rows_.last())) {
            writeRow(time);
        }
        outcome_.message = "the FMU ended the simulation at time " + formatReal(time);
    }
    instance_.terminate();
    sink_.finish();
    outcome_.end = how;
}

// Event mode at `time`, and back to continuous-time mode with the solver
// started afresh and the next time events. Returns false when the FMU ended
// the simulation (and the run with it). Kept apart from the stepping loop.
__attribute__((noinline)) bool ModelExchangeRun::handleEvent(double time, double nextOutput,
                                                             std::unique_ptr<Solver>& solver,
                                                             double& nextTimeEvent,
                                                             double& inputEvent) {
    if (plan_.recordEvents) {
        writeRow(time);
    }
    instance_.enterEventMode();
    setInputs(time);
    const Settled settled = settle(time);
    if (settled.terminate) {
        end(RunEnd::endedByFmu, time);
        return false;
    }
    instance_.enterContinuousTimeMode();
    if (settled.valuesChanged) {
        readStates();
    }
    // The derivatives may jump at an event, so the solver starts afresh;
    // new nominal values need new tolerances too.
    if (settled.nominalsChanged) {
        solver.reset();
        solver = startSolver(time);
    } else {
        solver->reset(time, x_.data());
    }
    fmuTime_ = std::nan("");
    fmuStatesKnown_ = false;
    nextTimeEvent = settled.nextEventTime;
    if (time >= inputEvent) {
        inputEvent = nextInputEventAfter(time);
    }
    if (plan_.recordEvents && !(time == nextOutput)) {
        writeRow(time);
    }
    return true;
}

void ModelExchangeRun::run() {
    const ModelDescription& description = fmu_.description();
    const TimeGrid& grid = plan_.grid;
    const bool cvode = &solverFunctions_ == cvodeSolver;
    relativeTolerance_ = plan_.tolerance.value_or(1e-6);
    x_.assign(std::max<std::size_t>(states_, 1), 0.0);
    nominals_.assign(states_, 1.0);
    fmuStates_.assign(states_, 0.0);
    continuousValues_.assign(continuousColumns_.size(), Value{});

    instance_.checkPlatform();
    instance_.instantiate(me_.modelIdentifier, description.guid, fmu_.resourceUri(),
                          fmi2ModelExchange, control_.debugLogging);
    if (control_.debugLogging) {
        instance_.setDebugLogging(control_.logCategories);
    }
    instance_.setupExperiment(cvode || plan_.tolerance.has_value(), relativeTolerance_, grid.start,
                              grid.stop);
    const std::vector<std::string> textsBefore = textsOf(plan_.startBefore);
    instance_.set(VariableSet(variablesOf(plan_.startBefore)), valuesOf(plan_.startBefore),
                  &textsBefore);
    instance_.enterInitializationMode();
    const std::vector<std::string> textsInInitialization = textsOf(plan_.startInInitialization);
    instance_.set(VariableSet(variablesOf(plan_.startInInitialization)),
                  valuesOf(plan_.startInInitialization), &textsInInitialization);
    setInputs(grid.start);
    instance_.exitInitializationMode();

    sink_.header(plan_.outputs);
    double time = grid.start;
    Settled settled = settle(time);
    if (settled.terminate) {
        return end(RunEnd::endedByFmu, time);
    }
    instance_.enterContinuousTimeMode();
    readStates();
    std::unique_ptr<Solver> solver = startSolver(time);
    double nextTimeEvent = settled.nextEventTime;
    writeRow(time);

    std::optional<Progress> progress;
    if (control_.progress) {
        progress.emplace(grid.start, grid.stop);
    }
    // The next output point and the inputs' next time event change only
    // when the run gets there; with the FMU's next time event they are the
    // stop times of the solver.
    std::uint64_t n = 1;
    double nextOutput = grid.point(n);
    double inputEvent = nextInputEventAfter(time);
    while (n <= grid.steps) {
        checkInterruption(control_, time);
        const double target = std::min(std::min(nextOutput, nextTimeEvent), inputEvent);
        const SolverStep step = solver->step(target, x_.data());
        time = step.time;
        moveTo(time, x_.data());
        bool terminate = false;
        bool stepEvent = false;
        if (!me_.completedIntegratorStepNotNeeded) {
            stepEvent = instance_.completedIntegratorStep(terminate);
        }
        if (terminate) {
            return end(RunEnd::endedByFmu, time);
        }
        const bool timeEvent = time == target && (target == nextTimeEvent || target == inputEvent);
        if ((timeEvent || step.stateEvent || stepEvent) &&
            !handleEvent(time, nextOutput, solver, nextTimeEvent, inputEvent)) {
            return;
        }
        if (time == nextOutput) {
            writeRow(time);
            ++n;
            nextOutput = grid.point(n);
        }
        if (progress) {
            progress->update(time);
        }
    }
    end(RunEnd::stopTime, time);
}

} // namespace

RunOutcome runModelExchange2(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                             const RunControl& control) {
    return runGuarded(plan, [&](RunOutcome& outcome) {
        if (!fmu.description().modelExchange) {
            throw Failure(fmu.given() + ": the FMU does not offer Model Exchange");
        }
        ModelExchangeRun(fmu, plan, sink, control, outcome).run();
    });
}

} // namespace cosim
