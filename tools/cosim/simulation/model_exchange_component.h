// What the Model Exchange components of the FMI versions share: the solver
// (CVODE or forward Euler) and the driving of it from one communication
// point to the next, with the time events, the inputs' jumps, the state
// events and the step events on the way.
//
// A version's component derives from ModelExchangeComponent<Instance, Set,
// Version>, Version being itself, and gives what differs: instantiate(),
// setupExperiment(), enterInitializationMode() and exitInitializationMode(),
// which ends with startIntegration(); and the event mode of its standard:
//   void enterEventMode();   before the inputs are set at an event
//   Settled settle(double);  the event iteration
//   void leaveEventMode();   back to integrating
// A version whose values carry bytes beside numbers and texts gives its own
// setRow(set, values), through which every input is set (an input file's
// row at an event, and the inputs a system sets between steps), and a
// version whose FMU tells its numbers of states and event indicators only
// once it is initialized gives them to countStates() then.
// The instance has the calls of every solver step under one set of names:
// setTime, setContinuousStates, getDerivatives, getEventIndicators,
// getContinuousStates, getNominalsOfContinuousStates,
// completedIntegratorStep(bool& terminate) and terminate. All of it is
// compiled for each version, so that the calls of a step go straight to the
// FMU.
#ifndef COSIM_SIMULATION_MODEL_EXCHANGE_COMPONENT_H
#define COSIM_SIMULATION_MODEL_EXCHANGE_COMPONENT_H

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
#include "fmi/component.h"
#include "fmi/opened_fmu.h"
#include "plan/input_table.h"
#include "simulation/euler.h"
#include "simulation/solver.h"

namespace cosim {

// How the component integrates: the solver as given (CVODE when none is and
// cosim has it, else Euler), Euler's fixed step, and whether rows are
// written at events.
struct IntegrationSettings {
    std::optional<std::string> solver;
    double stepSize = 0.0;
    bool recordEvents = false;
};

namespace model_exchange {

inline constexpr double never = std::numeric_limits<double>::infinity();

// Solver steps between two looks at the run's progress and interruption.
inline constexpr unsigned reportEvery = 64;

// Calls of the event iteration at one event before the run is given up: an
// FMU that still wants another after these does not settle.
inline constexpr int eventIterationLimit = 100;

// What the event iteration found, over all of its calls.
struct Settled {
    bool terminate = false;
    bool valuesChanged = false;
    bool nominalsChanged = false;
    double nextEventTime = never;
};

// The solver the settings ask for. Throws Failure.
const SolverFunctions& chooseSolver(const IntegrationSettings& integration);

// The input columns that are interpolated between rows, and those columns'
// variables.
std::vector<std::size_t> interpolatedColumns(const std::vector<Variable>& inputs);
std::vector<Variable> columnsOf(const std::vector<Variable>& inputs,
                                const std::vector<std::size_t>& columns);

// The message of an event iteration that does not settle at `time`;
// `function` is the version's call.
[[noreturn]] void unsettled(double time, const char* function);

// What one call that updates the discrete states says, in any version's
// terms.
struct DiscreteUpdate {
    bool needsAnother = false;
    bool terminate = false;
    bool nominalsChanged = false;
    bool valuesChanged = false;
    bool nextEventTimeDefined = false;
    double nextEventTime = 0.0;
};

// The event iteration at `time`: `update()`, a call of `function`, until the
// FMU needs no more or ends the simulation.
template <class Update> Settled iterate(double time, const char* function, Update update) {
    Settled settled;
    DiscreteUpdate last;
    for (int call = 1;; ++call) {
        last = update();
        settled.valuesChanged |= last.valuesChanged;
        settled.nominalsChanged |= last.nominalsChanged;
        if (last.terminate) {
            settled.terminate = true;
            return settled;
        }
        if (!last.needsAnother) {
            break;
        }
        if (call == eventIterationLimit) {
            unsettled(time, function);
        }
    }
    // A time event now or in the past would stop the solver where it is.
    if (last.nextEventTimeDefined && last.nextEventTime > time) {
        settled.nextEventTime = last.nextEventTime;
    }
    return settled;
}

} // namespace model_exchange

template <class Instance, class Set, class Version>
class ModelExchangeComponent : public InstanceComponent<Instance, Set> {
  public:
    // It ends its steps where it needs to, at the inputs' jumps too.
    bool variableStepSize() const override { return true; }
    bool samplesInputs() const override { return true; }
    bool endedInInitialization() const override { return endedInInitialization_; }

    // Inputs set between two steps, as a system's loop sets those that
    // other components feed: a change is an event at the time reached,
    // handled before the next step (a discrete input may be set in event
    // mode only, and the solver starts afresh at the jump). The same values
    // again are no event.
    void set(ValueSet set, ValuesIn values) override;
    void setInputSource(InputSource& source) override;
    StepResult step(const StepRequest& request) override {
        if (endedAtSet_) {
            return {StepEnd::endedByFmu, *endedAtSet_};
        }
        const StepResult result = euler_ ? advance(*euler_, request) : advance(*solver_, request);
        reached_ = result.reached;
        return result;
    }
    std::string endedMessage(double time) const override {
        return "the FMU ended the simulation at time " + formatReal(time);
    }
    void terminate() override { this->instance_.terminate(); }
    // An input file's row, at an event.
    void setRow(const Set& set, ValuesIn values) {
        this->instance_.set(set, values.numbers, values.texts);
    }

  protected:
    using Settled = model_exchange::Settled;

    // `modelIdentifier` names the component without an instance name of its
    // own; `states` is the FMU's number of continuous states, `indicators`
    // its event indicators; `description`, when given, names the variables
    // in the FMU's messages.
    template <class Binary>
    ModelExchangeComponent(const Binary& binary, ComponentSettings settings,
                           const IntegrationSettings& integration,
                           const std::string& modelIdentifier, std::size_t states,
                           std::size_t indicators, bool completedStepNeeded,
                           const ModelDescription* description = nullptr)
        : InstanceComponent<Instance, Set>(binary, std::move(settings), modelIdentifier,
                                           description),
          integration_(integration), solverFunctions_(model_exchange::chooseSolver(integration)),
          completedStepNeeded_(completedStepNeeded) {
        countStates(states, indicators);
    }

    bool usesCvode() const { return &solverFunctions_ == cvodeSolver; }
    // The experiment's start and relative tolerance, kept for the solver.
    void takeExperiment(const Experiment& experiment) {
        relativeTolerance_ = experiment.tolerance.value_or(1e-6);
        startTime_ = experiment.start;
    }
    double relativeTolerance() const { return relativeTolerance_; }
    double startTime() const { return startTime_; }

    // The FMU's numbers of continuous states and event indicators, before
    // startIntegration() when the constructor could not know them.
    void countStates(std::size_t states, std::size_t indicators) {
        states_ = states;
        indicators_ = indicators;
        x_.assign(std::max<std::size_t>(states_, 1), 0.0);
        nominals_.assign(states_, 1.0);
        fmuStates_.assign(states_, 0.0);
    }

    // After initialization and its event iteration: the solver at the start
    // with the FMU's states, unless the FMU ended the simulation.
    void startIntegration(const Settled& settled) {
        if (settled.terminate) {
            endedInInitialization_ = true;
            return;
        }
        const double time = startTime_;
        version().leaveEventMode();
        readStates();
        startSolver(time);
        nextTimeEvent_ = settled.nextEventTime;
        inputEvent_ = nextInputEventAfter(time);
        running_ = true;
        reached_ = time;
    }

  private:
    Version& version() { return static_cast<Version&>(*this); }

    // Euler's model when Euler is chosen: the evaluations called directly.
    struct Evaluations {
        ModelExchangeComponent* component;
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
    void readStates();
    void startSolver(double time);
    void restartSolver(double time);
    template <class Integrator>
    StepResult advance(Integrator& integrator, const StepRequest& request);
    bool handleEvent(double time, double nextOutput);
    // In event mode with what the event set: the event iteration, then
    // back to integrating with the solver started afresh and the next time
    // event. False when the FMU ended the simulation.
    bool settleAndResume(double time);
    bool heldAlready(ValueSet set, ValuesIn values);
    double nextInputEventAfter(double time) const {
        return inputs_ != nullptr ? inputs_->nextJumpAfter(time) : model_exchange::never;
    }
    void extraRow(double time) { this->observer_->extraRow(time); }

    const IntegrationSettings integration_;
    const SolverFunctions& solverFunctions_;
    std::size_t states_ = 0; // the FMU's; the solver has at least one
    std::size_t indicators_ = 0;
    const bool completedStepNeeded_;

    // The input file: all of its columns, set in event mode, and those
    // interpolated, set at every evaluation; nullptr without rows.
    InputSource* inputs_ = nullptr;
    std::vector<std::size_t> continuousColumns_;
    std::optional<Set> allInputs_;
    std::optional<Set> continuousInputs_;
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
    double nextTimeEvent_ = model_exchange::never;
    double inputEvent_ = model_exchange::never;
    // Where the solver's steps end now: the next output point, time event
    // or input jump. A member rather than a local of the stepping loop, as
    // a local double would be saved and restored around every FMU call.
    double target_ = model_exchange::never;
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

template <class Instance, class Set, class Version>
void ModelExchangeComponent<Instance, Set, Version>::derivativesOf(void* component, double time,
                                                                   const double x[], double dx[]) {
    auto& r = *static_cast<ModelExchangeComponent*>(component);
    r.moveTo(time, x);
    r.evaluateDerivatives(dx);
}

template <class Instance, class Set, class Version>
inline void ModelExchangeComponent<Instance, Set, Version>::evaluateDerivatives(double dx[]) {
    if (states_ == 0) {
        dx[0] = 0.0; // the solver's one state when the FMU has none
        return;
    }
    this->instance_.getDerivatives(dx, states_);
}

template <class Instance, class Set, class Version>
void ModelExchangeComponent<Instance, Set, Version>::indicatorsOf(void* component, double time,
                                                                  const double x[], double z[]) {
    auto& r = *static_cast<ModelExchangeComponent*>(component);
    r.moveTo(time, x);
    r.instance_.getEventIndicators(z, r.indicators_);
}

// Continuous-time mode: the time, the continuous inputs at it, the states.
// Inline, as it runs at every evaluation and mostly finds the FMU there. The
// states are compared and kept in one loop, which also spares the call of
// memmove that a plain copy becomes; without a branch, as with Euler they
// differ at nearly every step.
template <class Instance, class Set, class Version>
inline void ModelExchangeComponent<Instance, Set, Version>::moveTo(double time, const double x[]) {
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
        this->instance_.setContinuousStates(x, states_);
        fmuStatesKnown_ = true;
    }
    fmuAtLastPoint_ = true;
}

template <class Instance, class Set, class Version>
inline void ModelExchangeComponent<Instance, Set, Version>::moveTime(double time) {
    this->instance_.setTime(time);
    if (continuousInputs_) {
        setContinuousInputs(time);
    }
    fmuTime_ = time;
}

// Out of line: most runs have no continuous inputs.
template <class Instance, class Set, class Version>
__attribute__((noinline)) void
ModelExchangeComponent<Instance, Set, Version>::setContinuousInputs(double time) {
    const std::vector<Value>& values = inputs_->valuesAt(time).numbers;
    for (std::size_t k = 0; k < continuousColumns_.size(); ++k) {
        continuousValues_[k] = values[continuousColumns_[k]];
    }
    this->instance_.set(*continuousInputs_, continuousValues_);
}

template <class Instance, class Set, class Version>
bool ModelExchangeComponent<Instance, Set, Version>::heldAlready(ValueSet set, ValuesIn values) {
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

template <class Instance, class Set, class Version>
void ModelExchangeComponent<Instance, Set, Version>::set(ValueSet set, ValuesIn values) {
    const bool held = heldAlready(set, values);
    if (!running_) {
        version().setRow(this->prepared(set), values);
        return;
    }
    if (held) {
        return;
    }
    const double time = reached_;
    version().enterEventMode();
    version().setRow(this->prepared(set), values);
    if (!settleAndResume(time)) {
        endedAtSet_ = time;
    }
}

template <class Instance, class Set, class Version>
void ModelExchangeComponent<Instance, Set, Version>::setInputSource(InputSource& source) {
    inputs_ = &source;
    const std::vector<Variable>& inputs = source.variables();
    allInputs_.emplace(inputs);
    continuousColumns_ = model_exchange::interpolatedColumns(inputs);
    if (!continuousColumns_.empty()) {
        continuousInputs_.emplace(model_exchange::columnsOf(inputs, continuousColumns_));
        continuousValues_.assign(continuousColumns_.size(), Value{});
    }
}

// At an event: every input, the discrete ones included.
template <class Instance, class Set, class Version>
void ModelExchangeComponent<Instance, Set, Version>::setInputs(double time) {
    if (inputs_ != nullptr) {
        version().setRow(*allInputs_, inputs_->valuesAt(time));
    }
}

template <class Instance, class Set, class Version>
void ModelExchangeComponent<Instance, Set, Version>::readStates() {
    if (states_ == 0) {
        return;
    }
    this->instance_.getContinuousStates(x_.data(), states_);
}

// A solver from `time` on, with the states and nominal values as they are.
template <class Instance, class Set, class Version>
void ModelExchangeComponent<Instance, Set, Version>::startSolver(double time) {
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
    if (states_ > 0 && !this->instance_.getNominalsOfContinuousStates(nominals_.data(), states_)) {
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

template <class Instance, class Set, class Version>
void ModelExchangeComponent<Instance, Set, Version>::restartSolver(double time) {
    if (euler_) {
        euler_->reset(time, x_.data());
    } else {
        solver_->reset(time, x_.data());
    }
}

// The event at `time`, and back to integrating with the solver started
// afresh and the next time events. Returns false when the FMU ended the
// simulation. Kept apart from the stepping loop.
template <class Instance, class Set, class Version>
__attribute__((noinline)) bool
ModelExchangeComponent<Instance, Set, Version>::handleEvent(double time, double nextOutput) {
    if (integration_.recordEvents) {
        extraRow(time);
    }
    version().enterEventMode();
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

template <class Instance, class Set, class Version>
bool ModelExchangeComponent<Instance, Set, Version>::settleAndResume(double time) {
    const Settled settled = version().settle(time);
    if (settled.terminate) {
        return false;
    }
    version().leaveEventMode();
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

// The solver's steps to the communication point, each ending at the point,
// the FMU's next time event or the inputs' next jump, whichever is first.
template <class Instance, class Set, class Version>
template <class Integrator>
StepResult ModelExchangeComponent<Instance, Set, Version>::advance(Integrator& integrator,
                                                                   const StepRequest& request) {
    const double nextOutput = request.to;
    double time = request.from;
    // The loop's look at the run (progress, an interruption) now and then:
    // it is a call of its own, and a solver step may take nanoseconds.
    unsigned untilReport = 0;
    // Only an event moves the next time event or input jump.
    target_ = std::min(std::min(nextOutput, nextTimeEvent_), inputEvent_);
    for (;;) {
        if (untilReport-- == 0) {
            this->observer_->reached(time);
            untilReport = model_exchange::reportEvery;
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
            stepEvent = this->instance_.completedIntegratorStep(terminate);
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

namespace model_exchange {

// The version's component `C` for an FMU that offers Model Exchange. Throws
// Failure for one that does not.
template <class C>
std::unique_ptr<Component> make(const OpenedFmu& fmu, ComponentSettings settings,
                                const IntegrationSettings& integration) {
    if (!fmu.description().modelExchange) {
        throw Failure(fmu.given() + ": the FMU does not offer Model Exchange");
    }
    return std::make_unique<C>(fmu, std::move(settings), integration);
}

} // namespace model_exchange

} // namespace cosim

#endif // COSIM_SIMULATION_MODEL_EXCHANGE_COMPONENT_H
