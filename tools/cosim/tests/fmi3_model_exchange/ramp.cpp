// The ramp of ramp_model.h as an FMI 3.0 Model Exchange FMU, with the same
// variables as the FMI 2.0 ramp and a time variable, so that both runs give
// the same rows. It holds its caller to the FMI 3.0 calling sequence: each
// call is refused (fmi3Error, the instance then terminated) outside the
// states that allow it, and the arrays must have the FMU's sizes. Built with
// RAMP3_COUNTLESS, it claims more states than there can be.
#include <cstdio>
#include <cstring>
#include <string>

#define HALLBLOCK_BUILDING
#include "../fixture_fmu.h"
#include "../ramp_model.h"
#include "fmi3/fmi3_functions.h"

namespace {

// fmi3InstantiateModelExchange compares the caller's token with this one character by character,
// so it has to match the one in the FMU's model description; a description whose token differs in
// a single digit gets no instance.
constexpr char token[] = "{3c9e27d4-8a51-4f06-b1e3-5d7a0c4f9b28}";

// The FMI 2.0 ramp's, and the time and the event indicator.
enum : fmi3ValueReference { vrTime = fixture::rampReferences, vrOverLevel };
using namespace fixture::ramp_references;
// The functions on the state array take exactly this many values, and their transfers touch
// element 0 only, so a larger count would need the transfers changed as well.
constexpr std::size_t stateCount = 1;
constexpr std::size_t indicatorCount = 1;

// The way through the modes is instantiated, initialization, event, then back and forth between
// event and continuousTime. fmi3Terminate leads from either of these last two to terminated, as
// does any refused call from any mode. Nothing here leads out of terminated, so what is left then
// is to read values and free the instance.
enum class Mode { instantiated, initialization, event, continuousTime, terminated };

// One instance: the model's own values and what the FMI 3.0 calls need beside them. The
// fmi3Instance given to the caller is a pointer to this object.
struct Model : fixture::Ramp {
    std::string name;
    fmi3InstanceEnvironment environment = nullptr;
    // May be null, in which case refusals go unlogged and show only in the returned status.
    fmi3LogMessageCallback logger = nullptr;
    Mode mode = Mode::instantiated;
};

// The handle must come from fmi3InstantiateModelExchange and not have been freed yet, since the
// cast checks nothing.
Model* model(fmi3Instance instance) {
    return static_cast<Model*>(instance);
}

fmi3Status refuse(Model* m, const char* what) {
    if (m->logger != nullptr) {
        m->logger(m->environment, fmi3Error, "logStatusError", what);
    }
    // One refusal spoils the rest of the run, so a caller that ignores the status still fails
    // later. For instance, fmi3SetTime during initialization is refused, and the
    // fmi3ExitInitializationMode that follows is then refused too, the mode no longer being
    // initialization.
    m->mode = Mode::terminated;
    return fmi3Error;
}

// The call is allowed in `mode` or `other` only.
bool in(const Model* m, Mode mode, Mode other) {
    return m->mode == mode || m->mode == other;
}

// The Float64 variables that are the model's own, and whether each may be
// set now: parameters before initialization ends, the input push and the
// states' owner in any mode but the terminated one.
struct RealVariable {
    fmi3ValueReference vr;
    // A pointer to member lets the getter and the setter share one table instead of a switch each.
    double fixture::Ramp::*member;
    bool parameter;
};
// A variable missing here cannot be set: the derivative, the rate, the time and the indicator are
// answered by fmi3GetFloat64 itself. x counts as a parameter, so fmi3SetFloat64 can give its start
// value, while during integration the solver sets it through fmi3SetContinuousStates.
constexpr RealVariable reals[] = {
    {vrX, &fixture::Ramp::x, true},
    {vrLevel, &fixture::Ramp::level, true},
    {vrSwitchTime, &fixture::Ramp::switchTime, true},
    {vrFailureTime, &fixture::Ramp::failureTime, true},
    {vrEndTime, &fixture::Ramp::endTime, true},
    {vrPush, &fixture::Ramp::push, false},
    {vrStepEventTime, &fixture::Ramp::stepEventTime, true},
};

// Gives null for a reference outside the table, which both callers test for. The pointer stays
// valid, as the table has static storage.
const RealVariable* real(fmi3ValueReference vr) {
    for (const RealVariable& variable : reals) {
        if (variable.vr == vr) {
            return &variable;
        }
    }
    return nullptr;
}

// A call on an array of `expected` values, refused unless it has that size
// and the mode is one `allowed` accepts.
template <class Allowed, class Transfer>
fmi3Status arrayCall(fmi3Instance instance, size_t n, size_t expected, const char* refusal,
                     Allowed allowed, Transfer transfer) {
    Model* m = model(instance);
    // The terminated mode is ruled out here and not in the predicates, so even `any` and
    // `initialized`, which would accept it, let no call through after the end. The size is checked
    // before the transfer, which indexes the array without a check of its own.
    if (n != expected || m->mode == Mode::terminated || !allowed(m->mode)) {
        return refuse(m, refusal);
    }
    transfer(*m);
    return fmi3OK;
}

bool initialized(Mode mode) {
    return mode != Mode::instantiated;
}

bool continuousTime(Mode mode) {
    return mode == Mode::continuousTime;
}

// Makes the nominals available as early as the instantiated mode.
bool any(Mode) {
    return true;
}

} // namespace

FIXTURE_EXPORT const char* fmi3GetVersion(void) {
    return "3.0";
}

// The settings are ignored: refuse() logs whenever a logger was given, whatever is asked for here
// or by the logging argument at instantiation.
FIXTURE_EXPORT fmi3Status fmi3SetDebugLogging(fmi3Instance, fmi3Boolean, size_t,
                                              const fmi3String[]) {
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Instance fmi3InstantiateModelExchange(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String, fmi3Boolean, fmi3Boolean,
    fmi3InstanceEnvironment instanceEnvironment, fmi3LogMessageCallback logMessage) {
    // The null tests must come first, as strcmp may not be given a null pointer. There is no
    // instance to log through yet, so a null return is the only sign of failure.
    if (instanceName == nullptr || instantiationToken == nullptr ||
        std::strcmp(instantiationToken, token) != 0) {
        return nullptr;
    }
    // The caller owns the instance from here on and gives it back through fmi3FreeInstance.
    Model* m = new Model;
    m->name = instanceName;
    m->environment = instanceEnvironment;
    m->logger = logMessage;
    return m;
}

FIXTURE_EXPORT void fmi3FreeInstance(fmi3Instance instance) {
    // Allowed in every mode, and a null instance is harmless, as delete ignores it.
    delete model(instance);
}

FIXTURE_EXPORT fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean,
                                                      fmi3Float64, fmi3Float64 startTime,
                                                      fmi3Boolean, fmi3Float64) {
    Model* m = model(instance);
    if (m->mode != Mode::instantiated) {
        return refuse(m, "initialization entered twice");
    }
    m->mode = Mode::initialization;
    // The start time has to be taken here, because fmi3SetTime is refused until initialization has
    // ended. The tolerance and the stop time are not used.
    m->time = startTime;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
    Model* m = model(instance);
    if (m->mode != Mode::initialization) {
        return refuse(m, "initialization left without being entered");
    }
    // Initialization ends in event mode, so the caller can update the discrete states at the start
    // time before it enters continuous-time mode.
    m->mode = Mode::event;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3Terminate(fmi3Instance instance) {
    Model* m = model(instance);
    if (!in(m, Mode::event, Mode::continuousTime)) {
        return refuse(m, "terminated outside event and continuous-time mode");
    }
    m->mode = Mode::terminated;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference vr[],
                                         size_t nvr, fmi3Float64 values[], size_t nValues) {
    Model* m = model(instance);
    // Every variable is a scalar, so there must be one value for each reference. A terminated
    // instance may still be read, which lets the final values be fetched.
    if (nvr != nValues || m->mode == Mode::instantiated) {
        return refuse(m, "fmi3GetFloat64 before initialization, or nValues not nvr");
    }
    for (size_t i = 0; i < nvr; ++i) {
        if (vr[i] == vrDerX) {
            values[i] = m->derivative();
        } else if (vr[i] == vrRate) {
            values[i] = m->rate;
        } else if (vr[i] == vrTime) {
            values[i] = m->time;
        } else if (vr[i] == vrOverLevel) {
            values[i] = m->indicator();
        } else if (const RealVariable* variable = real(vr[i])) {
            values[i] = m->*variable->member;
        } else {
            // The values before the unknown reference have already been written by now.
            return refuse(m, "no Float64 of that value reference");
        }
    }
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference vr[],
                                         size_t nvr, const fmi3Float64 values[], size_t nValues) {
    Model* m = model(instance);
    for (size_t i = 0; i < nvr; ++i) {
        const RealVariable* variable = real(vr[i]);
        // In continuous-time mode, for example, vrPush passes because it is no parameter, while
        // vrLevel is refused.
        const bool settable =
            variable != nullptr && m->mode != Mode::terminated &&
            (!variable->parameter || in(m, Mode::instantiated, Mode::initialization));
        if (nvr != nValues || !settable) {
            return refuse(m, "a Float64 that may not be set now");
        }
        // Variables are set one by one, so those ahead of a refused one keep their new values.
        m->*variable->member = values[i];
    }
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3GetInt32(fmi3Instance instance, const fmi3ValueReference vr[],
                                       size_t nvr, fmi3Int32 values[], size_t nValues) {
    Model* m = model(instance);
    for (size_t i = 0; i < nvr; ++i) {
        if (nvr != nValues || vr[i] != vrBounces || m->mode == Mode::instantiated) {
            return refuse(m, "no Int32 of that value reference, or not now");
        }
        values[i] = m->bounces;
    }
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3GetBoolean(fmi3Instance instance, const fmi3ValueReference vr[],
                                         size_t nvr, fmi3Boolean values[], size_t nValues) {
    Model* m = model(instance);
    for (size_t i = 0; i < nvr; ++i) {
        // Unlike the numeric getters, this one also answers in the instantiated mode.
        if (nvr != nValues || vr[i] != vrRestless) {
            return refuse(m, "no Boolean of that value reference");
        }
        values[i] = m->restless;
    }
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3SetBoolean(fmi3Instance instance, const fmi3ValueReference vr[],
                                         size_t nvr, const fmi3Boolean values[], size_t nValues) {
    Model* m = model(instance);
    for (size_t i = 0; i < nvr; ++i) {
        // restless is fixed once initialization ends. Set to true, it keeps the event iteration
        // from settling, which the test uses to see cosim give up after 100 calls.
        if (nvr != nValues || vr[i] != vrRestless ||
            !in(m, Mode::instantiated, Mode::initialization)) {
            return refuse(m, "a Boolean that may not be set now");
        }
        m->restless = values[i];
    }
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3EnterEventMode(fmi3Instance instance) {
    Model* m = model(instance);
    if (m->mode != Mode::continuousTime) {
        return refuse(m, "event mode entered from another mode than continuous time");
    }
    m->mode = Mode::event;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3UpdateDiscreteStates(
    fmi3Instance instance, fmi3Boolean* discreteStatesNeedUpdate, fmi3Boolean* terminateSimulation,
    fmi3Boolean* nominalsOfContinuousStatesChanged, fmi3Boolean* valuesOfContinuousStatesChanged,
    fmi3Boolean* nextEventTimeDefined, fmi3Float64* nextEventTime) {
    Model* m = model(instance);
    if (m->mode != Mode::event) {
        return refuse(m, "discrete states updated outside event mode");
    }
    // One call is one step of the event iteration: the caller repeats it while
    // discreteStatesNeedUpdate comes back true. The mode stays event, so leaving it takes a
    // separate fmi3EnterContinuousTimeMode.
    const fixture::Ramp::Update update = m->update();
    *discreteStatesNeedUpdate = update.needsAnother;
    *terminateSimulation = update.terminate;
    *nominalsOfContinuousStatesChanged = false;
    *valuesOfContinuousStatesChanged = update.valuesChanged;
    // Starts at zero so that nextEventTime gets a definite value even when no event is due. The
    // next event is asked for after update(), so it is the one that follows from the updated
    // model; in the test's first update it is at time 2.
    double at = 0.0;
    *nextEventTimeDefined = m->nextEvent(at);
    *nextEventTime = at;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance) {
    Model* m = model(instance);
    if (m->mode != Mode::event) {
        return refuse(m, "continuous-time mode entered from another mode than event mode");
    }
    m->mode = Mode::continuousTime;
    return fmi3OK;
}

// The FMU can ask for event mode here but not for the end of the run, which it reports through
// fmi3UpdateDiscreteStates alone.
FIXTURE_EXPORT fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance, fmi3Boolean,
                                                      fmi3Boolean* enterEventMode,
                                                      fmi3Boolean* terminateSimulation) {
    Model* m = model(instance);
    if (m->mode != Mode::continuousTime) {
        return refuse(m, "an integrator step completed outside continuous-time mode");
    }
    *enterEventMode = m->completedStep();
    *terminateSimulation = false;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 time) {
    Model* m = model(instance);
    if (!in(m, Mode::event, Mode::continuousTime)) {
        return refuse(m, "the time set outside event and continuous-time mode");
    }
    // Only stores the time. Derivatives and indicators are computed when asked for, so the caller
    // sets time and states first: in the test's log, time 0.1 and state 0.1 come before the
    // indicator of -1.15.
    m->time = time;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3SetContinuousStates(fmi3Instance instance,
                                                  const fmi3Float64 continuousStates[],
                                                  size_t nContinuousStates) {
    // Stricter than the getters below, which work from initialization on: in event mode the solver
    // may read the state but not write it.
    return arrayCall(instance, nContinuousStates, stateCount,
                     "states set outside continuous-time mode, or not one", continuousTime,
                     [&](Model& m) { m.x = continuousStates[0]; });
}

FIXTURE_EXPORT fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance,
                                                            fmi3Float64 derivatives[],
                                                            size_t nContinuousStates) {
    return arrayCall(instance, nContinuousStates, stateCount,
                     "derivatives asked before initialization, or not one", initialized,
                     [&](Model& m) { derivatives[0] = m.derivative(); });
}

FIXTURE_EXPORT fmi3Status fmi3GetEventIndicators(fmi3Instance instance,
                                                 fmi3Float64 eventIndicators[],
                                                 size_t nEventIndicators) {
    return arrayCall(instance, nEventIndicators, indicatorCount,
                     "event indicators asked before initialization, or not one", initialized,
                     [&](Model& m) { eventIndicators[0] = m.indicator(); });
}

FIXTURE_EXPORT fmi3Status fmi3GetContinuousStates(fmi3Instance instance,
                                                  fmi3Float64 continuousStates[],
                                                  size_t nContinuousStates) {
    return arrayCall(instance, nContinuousStates, stateCount,
                     "states asked before initialization, or not one", initialized,
                     [&](Model& m) { continuousStates[0] = m.x; });
}

FIXTURE_EXPORT fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance,
                                                            fmi3Float64 nominals[],
                                                            size_t nContinuousStates) {
    // The nominal is a constant, in keeping with fmi3UpdateDiscreteStates, which always reports
    // the nominals as unchanged.
    return arrayCall(instance, nContinuousStates, stateCount,
                     "nominals asked of another number of states", any,
                     [&](Model&) { nominals[0] = 1.0; });
}

// Converting -1 to the unsigned size_t gives its largest value, 18446744073709551615 with 64 bits,
// far above the 2147483647 that cosim's message names as its limit.
FIXTURE_EXPORT fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance, size_t* nContinuousStates) {
#ifdef RAMP3_COUNTLESS
    // A count that no solver could take, as a broken FMU might give.
    *nContinuousStates = static_cast<size_t>(-1);
#else
    *nContinuousStates = stateCount;
#endif
    return fmi3OK;
}

// cosim goes by this count and not by the model description, so the state events are found even
// when the description lists no indicator.
FIXTURE_EXPORT fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance, size_t* nEventIndicators) {
    *nEventIndicators = indicatorCount;
    return fmi3OK;
}
