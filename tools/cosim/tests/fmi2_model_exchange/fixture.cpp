// Model Exchange fixture FMUs for cosim's tests, with answers known in closed
// form. Built twice from this file:
//
// ramp (RAMP): the model of ramp_model.h, with answers in closed form there.
//
// ticker (TICKER): no continuous states and no event indicators; at each
//   multiple of `period` (a time event) `ticks` grows by its Enumeration
//   input `increment` (single, double, triple: 1, 2, 3), which it refuses to
//   be set in continuous-time mode.
#include <string>

#include "../fmi2_fixture_fmu.h"
#include "../ramp_model.h"

namespace {

#if defined(RAMP)
// fmi2Instantiate compares this text with the GUID the importer passes, so the ramp is
// instantiated only where the two are equal.
constexpr char guid[] = "{6b0e4a52-93c1-4f1e-8d27-5c3a9e1b7f40}";
using namespace fixture::ramp_references;
// The state functions below accept only an array length nx equal to this count and return
// fmi2Error for any other.
constexpr std::size_t stateCount = 1;
constexpr std::size_t indicatorCount = 1;
#elif defined(TICKER)
constexpr char guid[] = "{d41f7c08-2e6a-4b93-a5c1-08f3b2e97d6a}";
// Numbered from 0 in this order. The increment is therefore 2, and the tests look for vr={2} in
// the logged fmi2SetInteger call, so a new entry belongs at the end.
enum : fmi2ValueReference { vrTicks, vrPeriod, vrIncrement };
constexpr fmi2ValueReference vrRestless = ~0u; // none: the ticker has no Boolean
constexpr std::size_t stateCount = 0;
constexpr std::size_t indicatorCount = 0;
#else
#error "define RAMP or TICKER"
#endif

// The ramp's model; the ticker uses its time alone.
struct Model : fixture::Fmi2Instance, fixture::Ramp {
    // ticker
    int ticks = 0;
    double period = 0.3;
    int increment = 1;
    // The multiples of the period already counted into ticks. Event times are computed from this
    // count by multiplication, not by adding up the period, so that no rounding error accumulates;
    // the tests compare them exactly with 1 * 0.3, 2 * 0.3 and 3 * 0.3.
    int periods = 0;
    // Discrete inputs may change only in initialization and event mode.
    bool continuousTimeMode = false;
};

Model* model(fmi2Component c) {
    // The component is the Model pointer that fmi2Instantiate returned as a void pointer, so it
    // must be cast back to Model and not to one of its bases, which may lie at another address.
    return static_cast<Model*>(c);
}

// The Real variables that are the model's own, to read and to set.
struct RealVariable {
    fmi2ValueReference vr;
    // A pointer to a member of Model can also name a double inherited from Ramp, so one table
    // serves both kinds.
    double Model::*member;
};
#if defined(RAMP)
constexpr RealVariable reals[] = {{vrX, &Model::x},
                                  {vrLevel, &Model::level},
                                  {vrSwitchTime, &Model::switchTime},
                                  {vrFailureTime, &Model::failureTime},
                                  {vrEndTime, &Model::endTime},
                                  {vrPush, &Model::push},
                                  {vrStepEventTime, &Model::stepEventTime}};
#else
constexpr RealVariable reals[] = {{vrPeriod, &Model::period}};
#endif

// Finds the storage behind a value reference, or null if the table lacks it. Reading and setting
// both go through here, so a new entry in the table becomes readable and settable at once.
double* real(Model& m, fmi2ValueReference vr) {
    for (const RealVariable& variable : reals) {
        if (variable.vr == vr) {
            return &(m.*variable.member);
        }
    }
    return nullptr;
}

// The next time event from `m.time` on, if any.
bool nextEvent(const Model& m, double& at) {
#if defined(RAMP)
    return m.nextEvent(at);
#else
    // This must stay the same expression as in the loop of fmi2NewDiscreteStates. When the
    // importer sets the time to exactly the value announced here, the comparison there then holds
    // without any tolerance.
    at = (m.periods + 1) * m.period;
    return true;
#endif
}

} // namespace

// The Model Exchange functions that the library does not export, declared
// the same way.
#define FIXTURE_MODEL_EXCHANGE_FUNCTIONS(X)                                                        \
    X(fmi2EnterEventMode)                                                                          \
    X(fmi2NewDiscreteStates)                                                                       \
    X(fmi2EnterContinuousTimeMode)                                                                 \
    X(fmi2CompletedIntegratorStep)                                                                 \
    X(fmi2SetTime)                                                                                 \
    X(fmi2SetContinuousStates)                                                                     \
    X(fmi2GetDerivatives)                                                                          \
    X(fmi2GetEventIndicators)                                                                      \
    X(fmi2GetNominalsOfContinuousStates)
// For fmi2SetTime this gives "HALLBLOCK_EXPORT fmi2SetTimeTYPE fmi2SetTime;". The FMI headers name
// each function type after its function with TYPE appended, which lets one macro serve the whole
// list.
#define FIXTURE_DECLARE(name) HALLBLOCK_EXPORT name##TYPE name;
extern "C" {
FIXTURE_MODEL_EXCHANGE_FUNCTIONS(FIXTURE_DECLARE)
}

FIXTURE_EXPORT fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType,
                                             fmi2String fmuGUID, fmi2String,
                                             const fmi2CallbackFunctions* functions, fmi2Boolean,
                                             fmi2Boolean) {
    if (!fixture::instantiable(instanceName, fmuType, fmi2ModelExchange, fmuGUID, guid,
                               functions)) {
        return nullptr;
    }
    Model* m = new Model;
    // Only the pointer is kept, so the importer's callback structure must outlive the instance.
    // The name is copied.
    m->functions = functions;
    m->name = instanceName;
    return m;
}

FIXTURE_EXPORT void fmi2FreeInstance(fmi2Component c) {
    // The importer owns the instance from fmi2Instantiate up to this call. A null component is
    // harmless, as deleting a null pointer does nothing.
    delete model(c);
}

FIXTURE_EXPORT fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean, fmi2Real,
                                              fmi2Real startTime, fmi2Boolean, fmi2Real) {
    // Only the start time matters here; the tolerance and the stop time are ignored.
    model(c)->time = startTime;
    return fmi2OK;
}

// Initialization needs no flag of its own: continuousTimeMode starts as false, so discrete inputs
// can be set until the first fmi2EnterContinuousTimeMode.
FIXTURE_NOTHING_TO_DO(fmi2EnterInitializationMode)
FIXTURE_NOTHING_TO_DO(fmi2ExitInitializationMode)
FIXTURE_NOTHING_TO_DO(fmi2Terminate)

FIXTURE_EXPORT fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                      fmi2Real value[]) {
    Model& m = *model(c);
    for (size_t i = 0; i < nvr; ++i) {
#if defined(RAMP)
        // The derivative and the rate are answered before the table is searched and are not in it,
        // so fmi2SetReal refuses them with fmi2Error.
        if (vr[i] == vrDerX) {
            value[i] = m.derivative();
            continue;
        }
        if (vr[i] == vrRate) {
            value[i] = m.rate;
            continue;
        }
#endif
        const double* variable = real(m, vr[i]);
        if (variable == nullptr) {
            return fmi2Error;
        }
        value[i] = *variable;
    }
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2SetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                      const fmi2Real value[]) {
    Model& m = *model(c);
    for (size_t i = 0; i < nvr; ++i) {
        double* variable = real(m, vr[i]);
        // Values ahead of an unknown reference have already been stored when the call fails;
        // nothing is rolled back.
        if (variable == nullptr) {
            return fmi2Error;
        }
        *variable = value[i];
    }
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2GetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                         fmi2Integer value[]) {
#if defined(RAMP)
    return fixture::getVariable(vr, nvr, value, model(c)->bounces, {vrBounces});
#else
    return fixture::getVariable(vr, nvr, value, model(c)->ticks, {vrTicks});
#endif
}

FIXTURE_EXPORT fmi2Status fmi2SetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                         const fmi2Integer value[]) {
    Model& m = *model(c);
    for (size_t i = 0; i < nvr; ++i) {
#if defined(TICKER)
        // Compiled for the ticker alone. In the ramp the first pass through the loop ends in the
        // error below, so there a call succeeds only with nvr = 0.
        if (vr[i] == vrIncrement && !m.continuousTimeMode) {
            m.increment = value[i];
            continue;
        }
#endif
        m.log(fmi2Error, "error", "cannot set the Integer %u now", vr[i]);
        (void)value;
        return fmi2Error;
    }
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2GetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                         fmi2Boolean value[]) {
    return fixture::getVariable(vr, nvr, value, model(c)->restless ? fmi2True : fmi2False,
                                {vrRestless});
}

FIXTURE_EXPORT fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                         const fmi2Boolean value[]) {
    return fixture::setVariable(vr, nvr, value, model(c)->restless, vrRestless);
}

FIXTURE_EXPORT fmi2Status fmi2EnterEventMode(fmi2Component c) {
    // Opens the ticker's increment for setting. An importer has to enter event mode before it
    // changes the input, and fmi2EnterContinuousTimeMode closes it again.
    model(c)->continuousTimeMode = false;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2NewDiscreteStates(fmi2Component c, fmi2EventInfo* info) {
    Model& m = *model(c);
    // The structure belongs to the importer and may hold anything, so every flag gets a value
    // first. The ticker leaves these four as they are, so its event iteration settles in one call.
    info->newDiscreteStatesNeeded = fmi2False;
    info->terminateSimulation = fmi2False;
    info->nominalsOfContinuousStatesChanged = fmi2False;
    info->valuesOfContinuousStatesChanged = fmi2False;
#if defined(RAMP)
    const fixture::Ramp::Update update = m.update();
    info->newDiscreteStatesNeeded = update.needsAnother ? fmi2True : fmi2False;
    info->terminateSimulation = update.terminate ? fmi2True : fmi2False;
    info->valuesOfContinuousStatesChanged = update.valuesChanged ? fmi2True : fmi2False;
#else
    // Catches up on every multiple reached, each with the increment now in force. With period 0.3
    // and the increment changed from 1 to 2 at 0.5, ticks is 1 after 0.3, 3 after 0.6 and 5 after
    // 0.9. A further call at the same time adds nothing, because periods has moved on.
    while (m.time >= (m.periods + 1) * m.period) {
        ++m.periods;
        m.ticks += m.increment;
    }
#endif
    // Gives nextEventTime a defined value even if no event lies ahead; nextEventTimeDefined tells
    // the importer whether to use it.
    double at = 0.0;
    info->nextEventTimeDefined = nextEvent(m, at) ? fmi2True : fmi2False;
    info->nextEventTime = at;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2EnterContinuousTimeMode(fmi2Component c) {
    model(c)->continuousTimeMode = true;
    return fmi2OK;
}

// The model can ask for event mode here, but the end of the simulation is reported only by
// fmi2NewDiscreteStates.
FIXTURE_EXPORT fmi2Status fmi2CompletedIntegratorStep(fmi2Component c, fmi2Boolean,
                                                      fmi2Boolean* enterEventMode,
                                                      fmi2Boolean* terminateSimulation) {
    *enterEventMode = model(c)->completedStep() ? fmi2True : fmi2False;
    *terminateSimulation = fmi2False;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2SetTime(fmi2Component c, fmi2Real time) {
    // Only stores the time and handles no event, so a solver may move it back and forth while it
    // evaluates or searches for a root.
    model(c)->time = time;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2SetContinuousStates(fmi2Component c, const fmi2Real x[], size_t nx) {
    if (nx != stateCount) {
        return fmi2Error;
    }
    // The ticker accepts only nx = 0 and then never touches the array, so the pointer may be null.
    if (nx > 0) {
        model(c)->x = x[0];
    }
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2GetDerivatives(fmi2Component c, fmi2Real derivatives[], size_t nx) {
    if (nx != stateCount) {
        return fmi2Error;
    }
    if (nx > 0) {
        // Computed from what the instance holds at this moment, so the importer has to set time,
        // state and continuous inputs first.
        derivatives[0] = model(c)->derivative();
    }
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2GetEventIndicators(fmi2Component c, fmi2Real eventIndicators[],
                                                 size_t ni) {
    if (ni != indicatorCount) {
        return fmi2Error;
    }
    if (ni > 0) {
        // By the FMI standard a change of sign in an indicator marks a state event, which the
        // importer must locate between steps.
        eventIndicators[0] = model(c)->indicator();
    }
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2GetContinuousStates(fmi2Component c, fmi2Real x[], size_t nx) {
    if (nx != stateCount) {
        return fmi2Error;
    }
    if (nx > 0) {
        x[0] = model(c)->x;
    }
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2GetNominalsOfContinuousStates(fmi2Component, fmi2Real x_nominal[],
                                                            size_t nx) {
    if (nx != stateCount) {
        return fmi2Error;
    }
    for (size_t i = 0; i < nx; ++i) {
        // A nominal value of 1 makes the solver's tolerance act on the scale of 1, which the
        // bounds in the CVODE test assume. It never changes, so fmi2NewDiscreteStates reports the
        // nominals as unchanged.
        x_nominal[i] = 1.0;
    }
    return fmi2OK;
}
