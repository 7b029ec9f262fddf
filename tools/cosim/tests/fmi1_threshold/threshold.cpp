// An FMI 1.0 Model Exchange fixture FMU (model identifier "threshold"), with
// an answer in closed form: one state x from 0 at the rate 1 + push, with
// push an input; when x rises to `level` (a state event, indicator x - level
// while rising, -1 after) the rate becomes -1 + push and `crossings` counts
// one; at `dropTime` (a time event) x drops by 0.25. With the defaults
// (level 0.75, dropTime 1.5, push 0):
//     t in [0, 0.75]:   x = t
//     t in [0.75, 1.5): x = 1.5 - t
//     t >= 1.5:         x = 1.25 - t
// At the first completed integrator step at or after `stepEventTime` the FMU
// asks for an event (a step event), which holds x where it is. `restless`
// (or `settles`, its negated alias, false) makes every fmiEventUpdate
// report that the iteration has not converged.
// fmiInitialize reports iterationConverged as fmiFalse, as some FMUs do,
// though it has settled.
#include <cmath>
#include <string>

#define FIXTURE_MODEL_IDENTIFIER threshold
#include "../fmi1_fixture_fmu.h"

COSIM_FMI1_ME_FUNCTIONS(FIXTURE_DECLARE_FMI1)

namespace {

constexpr char guid[] = "{2e7b9c10-4f6a-4d83-b1e5-7a0c3d9f6e28}";
// By type: the Reals x, der_x, level, dropTime, push, stepEventTime; the
// Integer crossings; the Booleans rising and restless.
enum : fmi1ValueReference { vrX, vrDerX, vrLevel, vrDropTime, vrPush, vrStepEventTime };
constexpr fmi1ValueReference vrCrossings = 0;
enum : fmi1ValueReference { vrRising, vrRestless };

struct Model : fixture::Fmi1Instance {
    double reals[6] = {0.0, 0.0, 0.75, 1.5, 0.0, 1e300};
    double time = 0.0;
    int crossings = 0;
    bool rising = true;
    bool restless = false;
    bool dropped = false;
    bool held = false;
    bool stepEventAsked = false;
};

Model* model(fmi1Component c) {
    return static_cast<Model*>(c);
}

double derivative(const Model& m) {
    return m.held ? 0.0 : (m.rising ? 1.0 : -1.0) + m.reals[vrPush];
}

void timeEvent(const Model& m, fmi1EventInfo& info) {
    info.upcomingTimeEvent = m.dropped ? fmi1False : fmi1True;
    info.nextEventTime = m.reals[vrDropTime];
}

} // namespace

FIXTURE_EXPORT const char* FMI1(GetModelTypesPlatform)(void) {
    return fmi1TypesPlatform;
}

FIXTURE_EXPORT fmi1Component FMI1(InstantiateModel)(fmi1String instanceName, fmi1String GUID,
                                                    fmi1MECallbackFunctions functions,
                                                    fmi1Boolean) {
    if (GUID == nullptr || std::string(GUID) != guid || functions.allocateMemory == nullptr) {
        functions.logger(nullptr, instanceName, fmi1Error, "error", "wrong GUID %s",
                         GUID != nullptr ? GUID : "(null)");
        return nullptr;
    }
    Model* m = new Model;
    m->logger = functions.logger;
    m->name = instanceName;
    return m;
}

FIXTURE_EXPORT void FMI1(FreeModelInstance)(fmi1Component c) {
    delete model(c);
}

FIXTURE_EXPORT fmi1Status FMI1(SetTime)(fmi1Component c, fmi1Real time) {
    model(c)->time = time;
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(Initialize)(fmi1Component c, fmi1Boolean, fmi1Real,
                                           fmi1EventInfo* info) {
    const Model& m = *model(c);
    *info = fmi1EventInfo{fmi1False, fmi1False, fmi1False, fmi1False, fmi1False, 0.0};
    timeEvent(m, *info);
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(EventUpdate)(fmi1Component c, fmi1Boolean, fmi1EventInfo* info) {
    Model& m = *model(c);
    *info = fmi1EventInfo{
        m.restless ? fmi1False : fmi1True, fmi1False, fmi1False, fmi1False, fmi1False, 0.0};
    // Reaching the level counts: a solver's root lies where x - level is
    // zero, to the last bit, as often as just past it.
    if (m.rising && m.reals[vrX] >= m.reals[vrLevel]) {
        m.rising = false;
        ++m.crossings;
    }
    if (!m.dropped && m.time >= m.reals[vrDropTime]) {
        m.dropped = true;
        m.reals[vrX] -= 0.25;
        info->stateValuesChanged = fmi1True;
    }
    if (m.stepEventAsked) {
        m.stepEventAsked = false;
        m.held = true;
    }
    timeEvent(m, *info);
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(CompletedIntegratorStep)(fmi1Component c,
                                                        fmi1Boolean* callEventUpdate) {
    Model& m = *model(c);
    m.stepEventAsked = !m.held && m.time >= m.reals[vrStepEventTime];
    *callEventUpdate = m.stepEventAsked ? fmi1True : fmi1False;
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(SetContinuousStates)(fmi1Component c, const fmi1Real x[],
                                                    size_t nx) {
    if (nx != 1) {
        return fmi1Error;
    }
    model(c)->reals[vrX] = x[0];
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetContinuousStates)(fmi1Component c, fmi1Real x[], size_t nx) {
    if (nx != 1) {
        return fmi1Error;
    }
    x[0] = model(c)->reals[vrX];
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetDerivatives)(fmi1Component c, fmi1Real dx[], size_t nx) {
    if (nx != 1) {
        return fmi1Error;
    }
    dx[0] = derivative(*model(c));
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetEventIndicators)(fmi1Component c, fmi1Real z[], size_t ni) {
    if (ni != 1) {
        return fmi1Error;
    }
    // Only a rising x can reach the level; after that the indicator stays
    // negative.
    const Model& m = *model(c);
    z[0] = m.rising ? m.reals[vrX] - m.reals[vrLevel] : -1.0;
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetNominalContinuousStates)(fmi1Component, fmi1Real x_nominal[],
                                                           size_t nx) {
    if (nx != 1) {
        return fmi1Error;
    }
    x_nominal[0] = 1.0;
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetStateValueReferences)(fmi1Component, fmi1ValueReference vrx[],
                                                        size_t nx) {
    if (nx != 1) {
        return fmi1Error;
    }
    vrx[0] = vrX;
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetReal)(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                        fmi1Real value[]) {
    Model& m = *model(c);
    m.reals[vrDerX] = derivative(m);
    for (size_t i = 0; i < nvr; ++i) {
        if (vr[i] > vrStepEventTime) {
            return fmi1Error;
        }
        value[i] = m.reals[vr[i]];
    }
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(SetReal)(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                        const fmi1Real value[]) {
    for (size_t i = 0; i < nvr; ++i) {
        if (vr[i] == vrDerX || vr[i] > vrStepEventTime) {
            model(c)->log(fmi1Error, "cannot set the Real %u", vr[i]);
            return fmi1Error;
        }
        model(c)->reals[vr[i]] = value[i];
    }
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetInteger)(fmi1Component c, const fmi1ValueReference vr[],
                                           size_t nvr, fmi1Integer value[]) {
    for (size_t i = 0; i < nvr; ++i) {
        if (vr[i] != vrCrossings) {
            return fmi1Error;
        }
        value[i] = model(c)->crossings;
    }
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetBoolean)(fmi1Component c, const fmi1ValueReference vr[],
                                           size_t nvr, fmi1Boolean value[]) {
    const Model& m = *model(c);
    for (size_t i = 0; i < nvr; ++i) {
        if (vr[i] > vrRestless) {
            return fmi1Error;
        }
        value[i] = (vr[i] == vrRising ? m.rising : m.restless) ? fmi1True : fmi1False;
    }
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(SetBoolean)(fmi1Component c, const fmi1ValueReference vr[],
                                           size_t nvr, const fmi1Boolean value[]) {
    for (size_t i = 0; i < nvr; ++i) {
        // Anything but 0 or 1 is no fmiBoolean.
        if (vr[i] != vrRestless || (value[i] != fmi1True && value[i] != fmi1False)) {
            return fmi1Error;
        }
        model(c)->restless = value[i] == fmi1True;
    }
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(Terminate)(fmi1Component) {
    return fmi1OK;
}

FIXTURE_REFUSED(GetString, fmi1Component, const fmi1ValueReference[], size_t, fmi1String[])
FIXTURE_REFUSED(SetInteger, fmi1Component, const fmi1ValueReference[], size_t, const fmi1Integer[])
FIXTURE_REFUSED(SetString, fmi1Component, const fmi1ValueReference[], size_t, const fmi1String[])
