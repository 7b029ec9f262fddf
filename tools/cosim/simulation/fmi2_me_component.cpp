#include "simulation/fmi2_me_component.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/fmi2_binary.h"
#include "plan/input_table.h"
#include "simulation/euler.h"
#include "simulation/solver.h"

namespace cosim {

namespace {

constexpr double never = std::numeric_limits<double>::infinity();

// Solver steps between two looks at the run's progress and interruption.
constexpr unsigned reportEvery = 64;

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

const SolverFunctions& chooseSolver(const IntegrationSettings& integration) {
    if (!integration.solver) {
        return cvodeSolver != nullptr ? *cvodeSolver : eulerSolver;
    }
    if (*integration.solver == "euler") {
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

class Fmi2ModelExchange final : public InstanceComponent<Fmi2Instance, Fmi2VariableSet> {
  public:
    Fmi2ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                      const IntegrationSettings& integration)
        : InstanceComponent(fmu.fmi2(FmuInterface::modelExchange), std::move(settings),
                            fmu.description().modelExchange->modelIdentifier),
          fmu_(fmu), integration_(integration), me_(*fmu.description().modelExchange),
          solverFunctions_(chooseSolver(integration)), states_(me_.states.size()),
          indicators_(me_.numberOfEventIndicators),
          completedStepNeeded_(!me_.completedIntegratorStepNotNeeded) {
        x_.assign(std::max<std::size_t>(states_, 1), 0.0);
        nominals_.assign(states_, 1.0);
        fmuStates_.assign(states_, 0.0);
    }

    // It ends its steps where it needs to, at the inputs' jumps too.
    bool variableStepSize() const override { return true; }
    bool samplesInputs() const override { return true; }

    void instantiate() override;
    void setupExperiment(const Experiment& experiment) override;
    void enterInitializationMode() override { instance_.enterInitializationMode(); }
    void exitInitializationMode() override;
    bool endedInInitialization() const override { return endedInInitialization_; }

    // Inputs set between two steps, as a system's loop sets those that
    // other components feed: a change is an event at the time reached,
    // handled before the next step (a discrete input may be set in event
    // mode only, and the solver starts afresh at the jump). The same values
    // again are no event.
    void set(ValueSet set, ValuesIn values) override;
    void setInputSource(InputSource& source) override;
    StepResult step(const StepRequest& request) override;
    std::string endedMessage(double time) const override {
        return "the FMU ended the simulation at time " + formatReal(time);
    }
    void terminate() override { instance_.terminate(); }

  private:
    // Euler's model when Euler is chosen: the evaluations called directly.
    struct Evaluations {
        Fmi2ModelExchange* component;
        // Euler asks for the derivatives where the FMU was left by the
        // last evaluation or step unless an event moved it: then only.
        void derivatives(double time, const double x[], double dx[]) {
            if (!component->fmuAtLastPoint_) {
                component->moveTo(time, x);
            }
            component->evaluateDerivatives(dx);
        }
        void indicators(double time, const double x[], double z[]) {
            indicatorsOf(component, time, x, z);
        }
    };

    static void derivativesOf(void* component, double time, const double x[], double dx[]);
    static void indicatorsOf(void* component, double time, const double x[], double z[]);
    void evaluateDerivatives(double dx[]);

    void moveTo(double time, const double x[]);
    void moveTime(double time);
    void setContinuousInputs(double time);
    void setInputs(double time);
    Settled settle(double time);
    void readStates();
    void startSolver(double time);
    void restartSolver(double time);
    template <class Integrator>
    StepResult advance(Integrator& integrator, const StepRequest& request);
    bool handleEvent(double time, double nextOutput);
    // In event mode with what the event set: the event iteration, then
    // continuous-time mode with the solver started afresh and the next time
    // event. False when the FMU ended the simulation.
    bool settleAndResume(double time);
    double nextInputEventAfter(double time) const;
    void extraRow(double time) { observer_->extraRow(time); }

    bool heldAlready(ValueSet set, ValuesIn values);

    const OpenedFmu& fmu_;
    const IntegrationSettings integration_;
    const ModelExchange& me_;
    const SolverFunctions& solverFunctions_;
    const std::size_t states_; // the FMU's; the solver has at least one
    const std::size_t indicators_;
    const bool completedStepNeeded_;

    // The input file: all of its columns, set in event mode, and those
    // interpolated, set at every evaluation; nullptr without rows.
    InputSource* inputs_ = nullptr;
    std::vector<std::size_t> continuousColumns_;
    std::optional<Fmi2VariableSet> allInputs_;
    std::optional<Fmi2VariableSet> continuousInputs_;
    std::vector<Value> continuousValues_;

    double relativeTolerance_ = 1e-6;
    double startTime_ = 0.0;
    bool endedInInitialization_ = false;
    // Past initialization: where the last step ended, and where the FMU
    // ended the simulation in the event of a set, if it did.
    bool running_ = false;
    double reached_ = 0.0;
    std::optional<double> endedAtSet_;
    // The values last set through each set, to tell a change.
    std::vector<std::vector<Value>> heldNumbers_;
    std::vector<std::vector<std::string>> heldTexts_;
    // The solver: Euler inline, or another through the solvers' table.
    std::optional<Euler<Evaluations>> euler_;
    std::unique_ptr<Solver> solver_;
    double nextTimeEvent_ = never;
    double inputEvent_ = never;
    // Where the solver's steps end now: the next output point, time event
    // or input jump. A member rather than a local of the stepping loop, as
    // a local double would be saved and restored around every FMU call.
    double target_ = never;
    std::vector<double> x_;        // the solver's states
    std::vector<double> nominals_; // the FMU's nominal values of them
    // Where the FMU is, so that an evaluation at the same point as the last
    // sets nothing again; NaN when that is not known.
    double fmuTime_ = std::nan("");
    std::vector<double> fmuStates_;
    bool fmuStatesKnown_ = false;
    // Whether the FMU is at the time and states of the last moveTo, which
    // nothing but an event undoes.
    bool fmuAtLastPoint_ = false;
};

void Fmi2ModelExchange::derivativesOf(void* component, double time, const double x[], double dx[]) {
    Fmi2ModelExchange& r = *static_cast<Fmi2ModelExchange*>(component);
    r.moveTo(time, x);
    r.evaluateDerivatives(dx);
}

inline void Fmi2ModelExchange::evaluateDerivatives(double dx[]) {
    if (states_ == 0) {
        dx[0] = 0.0; // the solver's one state when the FMU has none
        return;
    }
    instance_.getDerivatives(dx, states_);
}

void Fmi2ModelExchange::indicatorsOf(void* component, double time, const double x[], double z[]) {
    Fmi2ModelExchange& r = *static_cast<Fmi2ModelExchange*>(component);
    r.moveTo(time, x);
    r.instance_.getEventIndicators(z, r.indicators_);
}

// Continuous-time mode: the time, the continuous inputs at it, the states.
// Inline, as it runs at every evaluation and mostly finds the FMU there. The
// states are compared and kept in one loop, which also spares the call of
// memmove that a plain copy becomes; without a branch, as with Euler they
// differ at nearly every step.
inline void Fmi2ModelExchange::moveTo(double time, const double x[]) {
    if (!(time == fmuTime_)) {
        moveTime(time);
    }
    bool moved = !fmuStatesKnown_;
    double* kept = fmuStates_.data();
    for (std::size_t i = 0; i < states_; ++i) {
        moved |= !(kept[i] == x[i]);
        kept[i] = x[i];
    }
    if (moved && states_ > 0) {
        instance_.setContinuousStates(x, states_);
        fmuStatesKnown_ = true;
    }
    fmuAtLastPoint_ = true;
}

inline void Fmi2ModelExchange::moveTime(double time) {
    instance_.setTime(time);
    if (continuousInputs_) {
        setContinuousInputs(time);
    }
    fmuTime_ = time;
}

// Out of line: most runs have no continuous inputs.
void Fmi2ModelExchange::setContinuousInputs(double time) {
    const std::vector<Value>& values = inputs_->valuesAt(time).numbers;
    for (std::size_t k = 0; k < continuousColumns_.size(); ++k) {
        continuousValues_[k] = values[continuousColumns_[k]];
    }
    instance_.set(*continuousInputs_, continuousValues_);
}

bool Fmi2ModelExchange::heldAlready(ValueSet set, ValuesIn values) {
    if (heldNumbers_.size() <= set) {
        heldNumbers_.resize(set + 1);
        heldTexts_.resize(set + 1);
    }
    std::vector<Value>& numbers = heldNumbers_[set];
    std::vector<std::string>& texts = heldTexts_[set];
    const bool sameNumbers = numbers.size() == values.numbers.size() &&
                             (numbers.empty() || std::memcmp(numbers.data(), values.numbers.data(),
                                                             numbers.size() * sizeof(Value)) == 0);
    const bool sameTexts = values.texts == nullptr || texts == *values.texts;
    if (sameNumbers && sameTexts) {
        return true;
    }
    numbers = values.numbers;
    if (values.texts != nullptr) {
        texts = *values.texts;
    }
    return false;
}

void Fmi2ModelExchange::set(ValueSet set, ValuesIn values) {
    const bool held = heldAlready(set, values);
    if (!running_) {
        InstanceComponent::set(set, values);
        return;
    }
    if (held) {
        return;
    }
    const double time = reached_;
    instance_.enterEventMode();
    InstanceComponent::set(set, values);
    if (!settleAndResume(time)) {
        endedAtSet_ = time;
    }
}

void Fmi2ModelExchange::setInputSource(InputSource& source) {
    inputs_ = &source;
    const std::vector<Variable>& inputs = source.variables();
    allInputs_.emplace(inputs);
    continuousColumns_ = interpolatedColumns(inputs);
    if (!continuousColumns_.empty()) {
        continuousInputs_.emplace(columnsOf(inputs, continuousColumns_));
        continuousValues_.assign(continuousColumns_.size(), Value{});
    }
}

// Event mode: every input, the discrete ones included.
void Fmi2ModelExchange::setInputs(double time) {
    if (inputs_ != nullptr) {
        const ValuesIn values = inputs_->valuesAt(time);
        instance_.set(*allInputs_, values.numbers, values.texts);
    }
}

// The first time after `time` at which the inputs jump (a held value
// changes, or a step change); infinity when none.
double Fmi2ModelExchange::nextInputEventAfter(double time) const {
    return inputs_ != nullptr ? inputs_->nextJumpAfter(time) : never;
}

// The event iteration: fmi2NewDiscreteStates until the FMU needs no more.
Settled Fmi2ModelExchange::settle(double time) {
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

void Fmi2ModelExchange::readStates() {
    if (states_ == 0) {
        return;
    }
    instance_.getContinuousStates(x_.data(), states_);
}

// A solver from `time` on, with the states and nominal values as they are.
void Fmi2ModelExchange::startSolver(double time) {
    SolverProblem problem;
    problem.stateCount = x_.size();
    problem.indicatorCount = indicators_;
    problem.model = this;
    problem.derivatives = derivativesOf;
    problem.indicators = indicatorsOf;
    problem.startTime = time;
    problem.startStates = x_;
    problem.relativeTolerance = relativeTolerance_;
    problem.stepSize = integration_.stepSize;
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
    solver_.reset();
    euler_.reset();
    if (&solverFunctions_ == &eulerSolver) {
        euler_.emplace(Evaluations{this}, problem);
    } else {
        solver_ = std::make_unique<Solver>(solverFunctions_, problem);
    }
}

void Fmi2ModelExchange::restartSolver(double time) {
    if (euler_) {
        euler_->reset(time, x_.data());
    } else {
        solver_->reset(time, x_.data());
    }
}

// Event mode at `time`, and back to continuous-time mode with the solver
// started afresh and the next time events. Returns false when the FMU ended
// the simulation. Kept apart from the stepping loop.
__attribute__((noinline)) bool Fmi2ModelExchange::handleEvent(double time, double nextOutput) {
    if (integration_.recordEvents) {
        extraRow(time);
    }
    instance_.enterEventMode();
    setInputs(time);
    if (!settleAndResume(time)) {
        return false;
    }
    if (time >= inputEvent_) {
        inputEvent_ = nextInputEventAfter(time);
    }
    if (integration_.recordEvents && !(time == nextOutput)) {
        extraRow(time);
    }
    return true;
}

bool Fmi2ModelExchange::settleAndResume(double time) {
    const Settled settled = settle(time);
    if (settled.terminate) {
        return false;
    }
    instance_.enterContinuousTimeMode();
    if (settled.valuesChanged) {
        readStates();
    }
    // The derivatives may jump at an event, so the solver starts afresh;
    // new nominal values need new tolerances too.
    if (settled.nominalsChanged) {
        startSolver(time);
    } else {
        restartSolver(time);
    }
    fmuTime_ = std::nan("");
    fmuStatesKnown_ = false;
    fmuAtLastPoint_ = false;
    nextTimeEvent_ = settled.nextEventTime;
    return true;
}

void Fmi2ModelExchange::instantiate() {
    instance_.checkPlatform();
    instance_.instantiate(name(), fmu_.description().guid, fmu_.resourceUri(), fmi2ModelExchange,
                          settings_.debugLogging);
    if (settings_.debugLogging) {
        instance_.setDebugLogging(settings_.logCategories);
    }
}

// CVODE is always given its tolerance, as it integrates by it.
void Fmi2ModelExchange::setupExperiment(const Experiment& experiment) {
    const bool cvode = &solverFunctions_ == cvodeSolver;
    relativeTolerance_ = experiment.tolerance.value_or(1e-6);
    instance_.setupExperiment(cvode || experiment.tolerance.has_value(), relativeTolerance_,
                              experiment.start, experiment.stop);
    startTime_ = experiment.start;
}

// The initial event iteration, then continuous-time mode with the solver at
// the start, unless the FMU ends the simulation here.
void Fmi2ModelExchange::exitInitializationMode() {
    instance_.exitInitializationMode();
    const double time = startTime_;
    const Settled settled = settle(time);
    if (settled.terminate) {
        endedInInitialization_ = true;
        return;
    }
    instance_.enterContinuousTimeMode();
    readStates();
    startSolver(time);
    nextTimeEvent_ = settled.nextEventTime;
    inputEvent_ = nextInputEventAfter(time);
    running_ = true;
    reached_ = time;
}

// The solver's steps to the communication point, each ending at the point,
// the FMU's next time event or the inputs' next jump, whichever is first.
StepResult Fmi2ModelExchange::step(const StepRequest& request) {
    if (endedAtSet_) {
        return {StepEnd::endedByFmu, *endedAtSet_};
    }
    const StepResult result = euler_ ? advance(*euler_, request) : advance(*solver_, request);
    reached_ = result.reached;
    return result;
}

template <class Integrator>
StepResult Fmi2ModelExchange::advance(Integrator& integrator, const StepRequest& request) {
    const double nextOutput = request.to;
    double time = request.from;
    // The loop's look at the run (progress, an interruption) now and then:
    // it is a call of its own, and a solver step may take nanoseconds.
    unsigned untilReport = 0;
    // Only an event moves the next time event or input jump.
    target_ = std::min(std::min(nextOutput, nextTimeEvent_), inputEvent_);
    for (;;) {
        if (untilReport-- == 0) {
            observer_->reached(time);
            untilReport = reportEvery;
        }
        SolverStep step;
        if constexpr (std::is_same_v<Integrator, Euler<Evaluations>>) {
            step = integrator.step(Evaluations{this}, target_, x_.data());
        } else {
            step = integrator.step(target_, x_.data());
        }
        time = step.time;
        // Euler leaves the FMU at its step's end when it looked at the
        // event indicators there.
        if (!(std::is_same_v<Integrator, Euler<Evaluations>> && indicators_ > 0)) {
            moveTo(time, x_.data());
        }
        bool terminate = false;
        bool stepEvent = false;
        if (completedStepNeeded_) {
            stepEvent = instance_.completedIntegratorStep(terminate);
        }
        if (terminate) {
            return {StepEnd::endedByFmu, time};
        }
        const bool timeEvent =
            time == target_ && (target_ == nextTimeEvent_ || target_ == inputEvent_);
        if (timeEvent || step.stateEvent || stepEvent) {
            if (!handleEvent(time, nextOutput)) {
                return {StepEnd::endedByFmu, time};
            }
            target_ = std::min(std::min(nextOutput, nextTimeEvent_), inputEvent_);
        }
        if (time == nextOutput) {
            return {StepEnd::complete, time};
        }
    }
}

} // namespace

std::unique_ptr<Component> makeFmi2ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration) {
    if (!fmu.description().modelExchange) {
        throw Failure(fmu.given() + ": the FMU does not offer Model Exchange");
    }
    return std::make_unique<Fmi2ModelExchange>(fmu, std::move(settings), integration);
}

} // namespace cosim
