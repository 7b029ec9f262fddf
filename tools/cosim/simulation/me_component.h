// The Model Exchange component of either FMI version: the solver (CVODE or
// forward Euler), the event iteration, time, state and step events, and the
// inputs sampled at every evaluation. The versions differ in a few calls
// only (how the FMU is instantiated and initialized, how its discrete states
// are updated, where the numbers of states and event indicators come from);
// each version's file defines those members of MeComponent<Version> and
// makes its components, so that every call of a solver step goes straight
// to the version's instance, without a table in between.
//
// A Version names its instance and value set classes and its binary:
//   using Instance = ...; using Set = ...;
//   static const Binary& binaryOf(const OpenedFmu& fmu);
//   static constexpr const char* updateFunction = "...";
#ifndef COSIM_SIMULATION_ME_COMPONENT_H
#define COSIM_SIMULATION_ME_COMPONENT_H

#include <algorithm>
#include <cmath>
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
#include "simulation/euler.h"
#include "simulation/integration_settings.h"
#include "simulation/solver.h"

namespace cosim::me {

inline constexpr double never = std::numeric_limits<double>::infinity();

// Solver steps between two looks at the run's progress and interruption.
inline constexpr unsigned reportEvery = 64;

// Calls that update the discrete states at one event before the run is
// given up: an FMU that still wants another after these does not settle.
inline constexpr int eventIterationLimit = 100;

// What one update of the discrete states says, in either version's terms.
struct DiscreteUpdate {
    bool needsAnother = false;
    bool terminate = false;
    bool nominalsChanged = false;
    bool valuesChanged = false;
    bool nextEventTimeDefined = false;
    double nextEventTime = 0.0;
};

// What the event iteration found, over all of its calls.
struct Settled {
    bool terminate = false;
    bool valuesChanged = false;
    bool nominalsChanged = false;
    double nextEventTime = never;
};

// The solver asked for, or the one there is. Throws Failure.
const SolverFunctions& chooseSolver(const IntegrationSettings& integration);

// The input columns that are interpolated between rows.
std::vector<std::size_t> interpolatedColumns(const std::vector<Variable>& inputs);
std::vector<Variable> columnsOf(const std::vector<Variable>& inputs,
                                const std::vector<std::size_t>& columns);

template <class Version>
class MeComponent final
    : public InstanceComponent<typename Version::Instance, typename Version::Set> {
    using Base = InstanceComponent<typename Version::Instance, typename Version::Set>;
    using Set = typename Version::Set;

  public:
    MeComponent(const OpenedFmu& fmu, ComponentSettings settings,
                const IntegrationSettings& integration)
        : Base(Version::binaryOf(fmu), std::move(settings), &fmu.description()), fmu_(fmu),
          integration_(integration), me_(*fmu.description().modelExchange),
          solverFunctions_(chooseSolver(integration)),
          completedStepNeeded_(!me_.completedIntegratorStepNotNeeded) {}

    const std::string& name() const override { return me_.modelIdentifier; }
    // It ends its steps where it needs to, at the inputs' jumps too.
    bool variableStepSize() const override { return true; }
    bool samplesInputs() const override { return true; }

    void setupExperiment(const Experiment& experiment) override;
    // Each version's own.
    void instantiate() override;
    void enterInitializationMode() override;

    void exitInitializationMode() override;
    bool endedInInitialization() const override { return endedInInitialization_; }

    void setInputSource(InputSource& source) override;
    StepResult step(const StepRequest& request) override;
    std::string endedMessage(double time) const override {
        return "the FMU ended the simulation at time " + formatReal(time);
    }
    void terminate() override { instance_.terminate(); }

  private:
    using Base::instance_;
    using Base::observer_;
    using Base::settings_;

    // Euler's model when Euler is chosen: the evaluations called directly.
    struct Evaluations {
        MeComponent* component;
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

    // Each version's own: the experiment given to the FMU before it
    // initializes, if the version does so apart from the initialization;
    // the numbers of states and event indicators, once initialization is
    // over; one update of the discrete states.
    void setupFmu();
    void countStatesAndIndicators();
    DiscreteUpdate updateDiscreteStates();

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
    double nextInputEventAfter(double time) const;
    void extraRow(double time) { observer_->extraRow(time); }

    const OpenedFmu& fmu_;
    const IntegrationSettings integration_;
    const ModelExchange& me_;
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

    // The experiment: the tolerance is always given when CVODE integrates
    // by it.
    bool toleranceDefined_ = false;
    double relativeTolerance_ = 1e-6;
    double startTime_ = 0.0;
    double stopTime_ = 0.0;
    bool endedInInitialization_ = false;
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

template <class Version>
void MeComponent<Version>::derivativesOf(void* component, double time, const double x[],
                                         double dx[]) {
    MeComponent& r = *static_cast<MeComponent*>(component);
    r.moveTo(time, x);
    r.evaluateDerivatives(dx);
}

template <class Version> inline void MeComponent<Version>::evaluateDerivatives(double dx[]) {
    if (states_ == 0) {
        dx[0] = 0.0; // the solver's one state when the FMU has none
        return;
    }
    instance_.getDerivatives(dx, states_);
}

template <class Version>
void MeComponent<Version>::indicatorsOf(void* component, double time, const double x[],
                                        double z[]) {
    MeComponent& r = *static_cast<MeComponent*>(component);
    r.moveTo(time, x);
    r.instance_.getEventIndicators(z, r.indicators_);
}

// Continuous-time mode: the time, the continuous inputs at it, the states.
// Inline, as it runs at every evaluation and mostly finds the FMU there. The
// states are compared and kept in one loop, which also spares the call of
// memmove that a plain copy becomes; without a branch, as with Euler they
// differ at nearly every step.
template <class Version> inline void MeComponent<Version>::moveTo(double time, const double x[]) {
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

template <class Version> inline void MeComponent<Version>::moveTime(double time) {
    instance_.setTime(time);
    if (continuousInputs_) {
        setContinuousInputs(time);
    }
    fmuTime_ = time;
}

// Out of line: most runs have no continuous inputs.
template <class Version> void MeComponent<Version>::setContinuousInputs(double time) {
    const std::vector<Value>& values = inputs_->valuesAt(time).numbers;
    for (std::size_t k = 0; k < continuousColumns_.size(); ++k) {
        continuousValues_[k] = values[continuousColumns_[k]];
    }
    instance_.set(*continuousInputs_, continuousValues_);
}

template <class Version> void MeComponent<Version>::setInputSource(InputSource& source) {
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
template <class Version> void MeComponent<Version>::setInputs(double time) {
    if (inputs_ != nullptr) {
        const ValuesIn values = inputs_->valuesAt(time);
        instance_.set(*allInputs_, values.numbers, values.texts);
    }
}

// The first time after `time` at which the inputs jump (a held value
// changes, or a step change); infinity when none.
template <class Version> double MeComponent<Version>::nextInputEventAfter(double time) const {
    return inputs_ != nullptr ? inputs_->nextJumpAfter(time) : never;
}

// The event iteration: updates of the discrete states until the FMU needs
// no more.
template <class Version> Settled MeComponent<Version>::settle(double time) {
    Settled settled;
    DiscreteUpdate update;
    for (int call = 1;; ++call) {
        update = updateDiscreteStates();
        settled.valuesChanged |= update.valuesChanged;
        settled.nominalsChanged |= update.nominalsChanged;
        if (update.terminate) {
            settled.terminate = true;
            return settled;
        }
        if (!update.needsAnother) {
            break;
        }
        if (call == eventIterationLimit) {
            throw Failure("the event iteration at time " + formatReal(time) +
                          " does not settle: the FMU still needs new discrete states after " +
                          std::to_string(eventIterationLimit) + " calls of " +
                          Version::updateFunction);
        }
    }
    // A time event now or in the past would stop the solver where it is.
    if (update.nextEventTimeDefined && update.nextEventTime > time) {
        settled.nextEventTime = update.nextEventTime;
    }
    return settled;
}

template <class Version> void MeComponent<Version>::readStates() {
    if (states_ == 0) {
        return;
    }
    instance_.getContinuousStates(x_.data(), states_);
}

// A solver from `time` on, with the states and nominal values as they are.
template <class Version> void MeComponent<Version>::startSolver(double time) {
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

template <class Version> void MeComponent<Version>::restartSolver(double time) {
    if (euler_) {
        euler_->reset(time, x_.data());
    } else {
        solver_->reset(time, x_.data());
    }
}

// Event mode at `time`, and back to continuous-time mode with the solver
// started afresh and the next time events. Returns false when the FMU ended
// the simulation. Kept apart from the stepping loop.
template <class Version>
__attribute__((noinline)) bool MeComponent<Version>::handleEvent(double time, double nextOutput) {
    if (integration_.recordEvents) {
        extraRow(time);
    }
    instance_.enterEventMode();
    setInputs(time);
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
    if (time >= inputEvent_) {
        inputEvent_ = nextInputEventAfter(time);
    }
    if (integration_.recordEvents && !(time == nextOutput)) {
        extraRow(time);
    }
    return true;
}

template <class Version> void MeComponent<Version>::setupExperiment(const Experiment& experiment) {
    toleranceDefined_ = &solverFunctions_ == cvodeSolver || experiment.tolerance.has_value();
    relativeTolerance_ = experiment.tolerance.value_or(1e-6);
    startTime_ = experiment.start;
    stopTime_ = experiment.stop;
    setupFmu();
}

// The initial event iteration, then continuous-time mode with the solver at
// the start, unless the FMU ends the simulation here.
template <class Version> void MeComponent<Version>::exitInitializationMode() {
    instance_.exitInitializationMode();
    countStatesAndIndicators();
    x_.assign(std::max<std::size_t>(states_, 1), 0.0);
    nominals_.assign(states_, 1.0);
    fmuStates_.assign(states_, 0.0);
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
}

// The solver's steps to the communication point, each ending at the point,
// the FMU's next time event or the inputs' next jump, whichever is first.
template <class Version> StepResult MeComponent<Version>::step(const StepRequest& request) {
    return euler_ ? advance(*euler_, request) : advance(*solver_, request);
}

template <class Version>
template <class Integrator>
StepResult MeComponent<Version>::advance(Integrator& integrator, const StepRequest& request) {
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

// The component of the version, for an FMU that offers Model Exchange.
template <class Version>
std::unique_ptr<Component> makeComponent(const OpenedFmu& fmu, ComponentSettings settings,
                                         const IntegrationSettings& integration) {
    if (!fmu.description().modelExchange) {
        throw Failure(fmu.given() + ": the FMU does not offer Model Exchange");
    }
    return std::make_unique<MeComponent<Version>>(fmu, std::move(settings), integration);
}

} // namespace cosim::me

#endif // COSIM_SIMULATION_ME_COMPONENT_H
