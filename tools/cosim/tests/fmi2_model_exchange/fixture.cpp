// Model Exchange fixture FMUs for cosim's tests, with answers known in closed
// form. Built twice from this file:
//
// ramp (RAMP): one state x with x' = rate + push, where the rate is piecewise
//   constant, so that forward Euler is exact between events. From x = 0 at
//   rate 1; when x rises to `level` (a state event, indicator x - level
//   while the rate is positive, -1 otherwise) the rate changes its sign and
//   `bounces` counts one; at
//   `switchTime` (a time event) x drops by 0.5 and the rate becomes 2, a
//   change of the continuous state. With the defaults (level 1.25,
//   switchTime 2, push 0):
//       t in [0, 1.25]:     x = t                     rate  1
//       t in [1.25, 2):     x = 2.5 - t               rate -1
//       t in [2, 2.625]:    x = 2 (t - 2)             rate  2
//       t >= 2.625:         x = 1.25 - 2 (t - 2.625)  rate -2
//   At the first completed integrator step at or after `stepEventTime` the
//   FMU asks for an event (a step event) and stops x there: the rate
//   becomes 0. `restless` makes every event iteration ask for one more,
//   without end;
//   from `failureTime` on the derivative is no number; at `endTime` the FMU
//   ends the simulation.
//
// ticker (TICKER): no continuous states and no event indicators; at each
//   multiple of `period` (a time event) `ticks` grows by its Enumeration
//   input `increment` (single, double, triple: 1, 2, 3), which it refuses to
//   be set in continuous-time mode.
#include <cmath>
#include <string>

#include "../fmi2_fixture_fmu.h"

namespace {

#if defined(RAMP)
constexpr char guid[] = "{6b0e4a52-93c1-4f1e-8d27-5c3a9e1b7f40}";
enum : fmi2ValueReference {
    vrX,
    vrDerX,
    vrRate,
    vrLevel,
    vrSwitchTime,
    vrBounces,
    vrRestless,
    vrFailureTime,
    vrEndTime,
    vrPush,
    vrStepEventTime
};
constexpr std::size_t stateCount = 1;
constexpr std::size_t indicatorCount = 1;
#elif defined(TICKER)
constexpr char guid[] = "{d41f7c08-2e6a-4b93-a5c1-08f3b2e97d6a}";
enum : fmi2ValueReference { vrTicks, vrPeriod, vrIncrement };
constexpr fmi2ValueReference vrRestless = ~0u; // none: the ticker has no Boolean
constexpr std::size_t stateCount = 0;
constexpr std::size_t indicatorCount = 0;
#else
#error "define RAMP or TICKER"
#endif

struct Model : fixture::Fmi2Instance {
    double time = 0.0;
    // ramp
    double x = 0.0;
    double rate = 1.0;
    double level = 1.25;
    double switchTime = 2.0;
    int bounces = 0;
    bool switched = false;
    bool restless = false;
    double failureTime = 1e300;
    double endTime = 1e300;
    double push = 0.0;
    double stepEventTime = 1e300;
    bool stepEventAsked = false;
    // ticker
    int ticks = 0;
    double period = 0.3;
    int increment = 1;
    int periods = 0;
    // Discrete inputs may change only in initialization and event mode.
    bool continuousTimeMode = false;
};

Model* model(fmi2Component c) {
    return static_cast<Model*>(c);
}

// The Real variables that are the model's own, to read and to set.
struct RealVariable {
    fmi2ValueReference vr;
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

double* real(Model& m, fmi2ValueReference vr) {
    for (const RealVariable& variable : reals) {
        if (variable.vr == vr) {
            return &(m.*variable.member);
        }
    }
    return nullptr;
}

double derivative(const Model& m) {
    return m.time >= m.failureTime ? std::nan("") : m.rate + m.push;
}

// The next time event from `m.time` on, if any.
bool nextEvent(const Model& m, double& at) {
#if defined(RAMP)
    at = m.switched ? m.endTime : std::fmin(m.switchTime, m.endTime);
    return at < 1e300;
#else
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
    m->functions = functions;
    m->name = instanceName;
    return m;
}

FIXTURE_EXPORT void fmi2FreeInstance(fmi2Component c) {
    delete model(c);
}

FIXTURE_EXPORT fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean, fmi2Real,
                                              fmi2Real startTime, fmi2Boolean, fmi2Real) {
    model(c)->time = startTime;
    return fmi2OK;
}

FIXTURE_NOTHING_TO_DO(fmi2EnterInitializationMode)
FIXTURE_NOTHING_TO_DO(fmi2ExitInitializationMode)
FIXTURE_NOTHING_TO_DO(fmi2Terminate)

FIXTURE_EXPORT fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                      fmi2Real value[]) {
    Model& m = *model(c);
    for (size_t i = 0; i < nvr; ++i) {
#if defined(RAMP)
        if (vr[i] == vrDerX) {
            value[i] = derivative(m);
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
    model(c)->continuousTimeMode = false;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2NewDiscreteStates(fmi2Component c, fmi2EventInfo* info) {
    Model& m = *model(c);
    info->newDiscreteStatesNeeded = m.restless ? fmi2True : fmi2False;
    info->terminateSimulation = fmi2False;
    info->nominalsOfContinuousStatesChanged = fmi2False;
    info->valuesOfContinuousStatesChanged = fmi2False;
#if defined(RAMP)
    if (m.time >= m.endTime) {
        info->terminateSimulation = fmi2True;
    }
    if (!m.switched && m.time >= m.switchTime) {
        m.switched = true;
        m.x -= 0.5;
        m.rate = 2.0;
        info->valuesOfContinuousStatesChanged = fmi2True;
    }
    // Reaching the level counts: a solver's root lies where x - level is
    // zero, to the last bit, as often as just past it.
    if (m.stepEventAsked) {
        m.stepEventAsked = false;
        m.stepEventTime = 1e300;
        m.rate = 0.0;
    }
    if (m.rate > 0.0 && m.x >= m.level) {
        m.rate = -m.rate;
        ++m.bounces;
    }
#else
    while (m.time >= (m.periods + 1) * m.period) {
        ++m.periods;
        m.ticks += m.increment;
    }
#endif
    double at = 0.0;
    info->nextEventTimeDefined = nextEvent(m, at) ? fmi2True : fmi2False;
    info->nextEventTime = at;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2EnterContinuousTimeMode(fmi2Component c) {
    model(c)->continuousTimeMode = true;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2CompletedIntegratorStep(fmi2Component c, fmi2Boolean,
                                                      fmi2Boolean* enterEventMode,
                                                      fmi2Boolean* terminateSimulation) {
    Model& m = *model(c);
    m.stepEventAsked = m.time >= m.stepEventTime;
    *enterEventMode = m.stepEventAsked ? fmi2True : fmi2False;
    *terminateSimulation = fmi2False;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2SetTime(fmi2Component c, fmi2Real time) {
    model(c)->time = time;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2SetContinuousStates(fmi2Component c, const fmi2Real x[], size_t nx) {
    if (nx != stateCount) {
        return fmi2Error;
    }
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
        derivatives[0] = derivative(*model(c));
    }
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2GetEventIndicators(fmi2Component c, fmi2Real eventIndicators[],
                                                 size_t ni) {
    if (ni != indicatorCount) {
        return fmi2Error;
    }
    if (ni > 0) {
        // Only a rising x can reach the level; while it falls the indicator
        // stays negative, so that leaving the level is no event.
        const Model& m = *model(c);
        eventIndicators[0] = m.rate > 0.0 ? m.x - m.level : -1.0;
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
        x_nominal[i] = 1.0;
    }
    return fmi2OK;
}
