// A fixture FMU whose outputs are its inputs, read back at once (direct
// feedthrough), one of each type, so that a test can see which input values
// cosim sets and when. It takes steps of any size and reports its clock. Two
// parameters make it behave as some FMUs do: endTime > 0 ends the simulation
// there (the step across it returns fmi2Discard and the FMU says it has
// terminated; endTime < 0 discards the step across -endTime without
// terminating), and pendingPolls > 0 makes every step asynchronous: it returns
// fmi2Pending, and fmi2GetStatus reports the step pending that many times
// before it gives the step's result. Any other call while a step is pending
// is an error. It logs, by category, what the importer lets it log, and also
// a message with status fmi2OK that it sends regardless, as some FMUs do.
#include <cstring>
#include <string>
#include <type_traits>

#include "../fmi2_fixture_fmu.h"

namespace {

constexpr char guid[] = "{8c4e1f2a-3b5d-4e6f-a7b8-c9d0e1f2a3b4}";

enum : fmi2ValueReference {
    u = 0,
    ud = 1,
    i = 2,
    b = 3,
    e = 4,
    s = 5,
    y = 10,
    yd = 11,
    yi = 12,
    yb = 13,
    ye = 14,
    ys = 15,
    clock = 16,
    endTime = 20,
    pendingPolls = 21,
};

struct Feedthrough : fixture::Fmi2Instance {
    bool loggingOn = false;
    bool logSteps = true;
    bool logEvents = true;
    fmi2Real reals[2] = {0.0, 0.0};
    fmi2Integer integers[2] = {0, 1};
    fmi2Boolean boolean = fmi2False;
    std::string text;
    fmi2Real time = 0.0;
    fmi2Real end = 0.0;
    fmi2Integer polls = 0;
    bool terminated = false;
    int pendingLeft = 0;
    fmi2Status pendingResult = fmi2OK;
};

Feedthrough* cast(fmi2Component c) {
    return static_cast<Feedthrough*>(c);
}

// Refuses every call but fmi2GetStatus while a step is pending.
bool busy(Feedthrough* f, const char* function) {
    if (f->pendingLeft > 0) {
        f->log(fmi2Error, "logStatusError", "%s called while a step is pending", function);
        return true;
    }
    return false;
}

// The Real and Integer variable behind an input or a parameter.
template <class T> T* input(Feedthrough* f, fmi2ValueReference vr);
template <> fmi2Real* input<fmi2Real>(Feedthrough* f, fmi2ValueReference vr) {
    if (vr == u || vr == ud) {
        return &f->reals[vr];
    }
    return vr == endTime ? &f->end : nullptr;
}
template <> fmi2Integer* input<fmi2Integer>(Feedthrough* f, fmi2ValueReference vr) {
    if (vr == i || vr == e) {
        return &f->integers[vr == i ? 0 : 1];
    }
    return vr == pendingPolls ? &f->polls : nullptr;
}

// What a value reference reads: an input or a parameter, an output, which is
// its input (of the value reference ten less), or the clock.
static_assert(y - u == 10 && yd - ud == 10 && yi - i == 10 && ye - e == 10);
template <class T> T* readable(Feedthrough* f, fmi2ValueReference vr) {
    if constexpr (std::is_same_v<T, fmi2Real>) {
        if (vr == clock) {
            return &f->time;
        }
    }
    return input<T>(f, vr >= y && vr <= ye ? vr - 10 : vr);
}

template <class T>
fmi2Status get(fmi2Component c, const char* function, const fmi2ValueReference vr[], size_t nvr,
               T value[]) {
    Feedthrough* f = cast(c);
    if (busy(f, function)) {
        return fmi2Error;
    }
    for (size_t k = 0; k < nvr; ++k) {
        const T* variable = readable<T>(f, vr[k]);
        if (variable == nullptr) {
            return fmi2Error;
        }
        value[k] = *variable;
    }
    return fmi2OK;
}

template <class T>
fmi2Status set(fmi2Component c, const char* function, const fmi2ValueReference vr[], size_t nvr,
               const T value[]) {
    Feedthrough* f = cast(c);
    if (busy(f, function)) {
        return fmi2Error;
    }
    for (size_t k = 0; k < nvr; ++k) {
        T* variable = input<T>(f, vr[k]);
        if (variable == nullptr) {
            return fmi2Error;
        }
        *variable = value[k];
    }
    return fmi2OK;
}

// A status of one kind, refused while a step is pending.
template <class T>
fmi2Status statusOf(fmi2Component c, fmi2StatusKind kind, fmi2StatusKind answered,
                    const char* function, T* value, T answer) {
    if (kind != answered || busy(cast(c), function)) {
        return fmi2Discard;
    }
    *value = answer;
    return fmi2OK;
}

} // namespace

FIXTURE_EXPORT fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType,
                                             fmi2String fmuGUID, fmi2String,
                                             const fmi2CallbackFunctions* functions, fmi2Boolean,
                                             fmi2Boolean loggingOn) {
    if (fmuType != fmi2CoSimulation || fmuGUID == nullptr || std::strcmp(fmuGUID, guid) != 0) {
        return nullptr;
    }
    Feedthrough* f = new Feedthrough;
    f->functions = functions;
    f->name = instanceName;
    f->loggingOn = loggingOn != fmi2False;
    f->log(fmi2OK, "logAll", "instantiated at %g", 0.0);
    return f;
}

FIXTURE_EXPORT fmi2Status fmi2SetDebugLogging(fmi2Component c, fmi2Boolean loggingOn,
                                              size_t nCategories, const fmi2String categories[]) {
    Feedthrough* f = cast(c);
    f->loggingOn = loggingOn != fmi2False;
    f->logSteps = nCategories == 0;
    f->logEvents = nCategories == 0;
    for (size_t k = 0; k < nCategories; ++k) {
        f->logSteps |= std::strcmp(categories[k], "logSteps") == 0;
        f->logEvents |= std::strcmp(categories[k], "logEvents") == 0;
    }
    return fmi2OK;
}

FIXTURE_EXPORT void fmi2FreeInstance(fmi2Component c) {
    delete cast(c);
}

FIXTURE_EXPORT fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean, fmi2Real,
                                              fmi2Real startTime, fmi2Boolean, fmi2Real) {
    cast(c)->time = startTime;
    return fmi2OK;
}

FIXTURE_NOTHING_TO_DO(fmi2EnterInitializationMode)

FIXTURE_EXPORT fmi2Status fmi2ExitInitializationMode(fmi2Component c) {
    // As an FMU may, it overwrites its inputs while it initializes; the
    // importer sets them again afterwards.
    Feedthrough* f = cast(c);
    f->reals[0] = -1.0;
    f->integers[0] = -1;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2Terminate(fmi2Component c) {
    return busy(cast(c), "fmi2Terminate") ? fmi2Error : fmi2OK;
}

#define FEEDTHROUGH_ACCESS(T)                                                                      \
    FIXTURE_EXPORT fmi2Status fmi2Get##T(fmi2Component c, const fmi2ValueReference vr[],           \
                                         size_t nvr, fmi2##T value[]) {                            \
        return get(c, "fmi2Get" #T, vr, nvr, value);                                               \
    }                                                                                              \
    FIXTURE_EXPORT fmi2Status fmi2Set##T(fmi2Component c, const fmi2ValueReference vr[],           \
                                         size_t nvr, const fmi2##T value[]) {                      \
        return set(c, "fmi2Set" #T, vr, nvr, value);                                               \
    }
FEEDTHROUGH_ACCESS(Real)
FEEDTHROUGH_ACCESS(Integer)
#undef FEEDTHROUGH_ACCESS

FIXTURE_EXPORT fmi2Status fmi2GetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                         fmi2Boolean value[]) {
    Feedthrough* f = cast(c);
    if (fixture::getVariable(vr, nvr, value, f->boolean, {b, yb}) != fmi2OK) {
        return fmi2Error;
    }
    return busy(f, "fmi2GetBoolean") ? fmi2Error : fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                         const fmi2Boolean value[]) {
    Feedthrough* f = cast(c);
    if (busy(f, "fmi2SetBoolean")) {
        return fmi2Error;
    }
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] != b) {
            return fmi2Error;
        }
        if (value[k] != fmi2False && f->boolean == fmi2False) {
            f->log(fmi2Warning, "logStatusWarning", "b is switched on at %g", f->time);
        }
        f->boolean = value[k];
    }
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2GetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                        fmi2String value[]) {
    Feedthrough* f = cast(c);
    if (fixture::getVariable(vr, nvr, value, f->text.c_str(), {s, ys}) != fmi2OK) {
        return fmi2Error;
    }
    return busy(f, "fmi2GetString") ? fmi2Error : fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2SetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                        const fmi2String value[]) {
    Feedthrough* f = cast(c);
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] != s || value[k] == nullptr) {
            return fmi2Error;
        }
        f->text = value[k];
    }
    return busy(f, "fmi2SetString") ? fmi2Error : fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint,
                                     fmi2Real communicationStepSize, fmi2Boolean) {
    Feedthrough* f = cast(c);
    if (busy(f, "fmi2DoStep") || f->terminated) {
        return fmi2Error;
    }
    fmi2Status result = fmi2OK;
    const double target = currentCommunicationPoint + communicationStepSize;
    const double end = f->end < 0.0 ? -f->end : f->end;
    if (end > 0.0 && target > end) {
        f->time = end;
        f->terminated = f->end > 0.0;
        if (f->loggingOn && f->logEvents) {
            f->log(fmi2OK, "logEvents", "the simulation ends at %g", end);
        }
        result = fmi2Discard;
    } else {
        f->time = target;
        if (f->loggingOn && f->logSteps) {
            f->log(fmi2OK, "logSteps", "stepped to %g", target);
        }
    }
    if (f->polls > 0) {
        f->pendingLeft = f->polls;
        f->pendingResult = result;
        return fmi2Pending;
    }
    return result;
}

FIXTURE_EXPORT fmi2Status fmi2GetStatus(fmi2Component c, const fmi2StatusKind kind,
                                        fmi2Status* value) {
    Feedthrough* f = cast(c);
    if (kind != fmi2DoStepStatus) {
        return fmi2Discard;
    }
    if (f->pendingLeft > 0) {
        --f->pendingLeft;
        *value = fmi2Pending;
        return fmi2OK;
    }
    *value = f->pendingResult;
    return fmi2OK;
}

FIXTURE_EXPORT fmi2Status fmi2GetRealStatus(fmi2Component c, const fmi2StatusKind kind,
                                            fmi2Real* value) {
    return statusOf(c, kind, fmi2LastSuccessfulTime, "fmi2GetRealStatus", value, cast(c)->time);
}

FIXTURE_EXPORT fmi2Status fmi2GetBooleanStatus(fmi2Component c, const fmi2StatusKind kind,
                                               fmi2Boolean* value) {
    return statusOf(c, kind, fmi2Terminated, "fmi2GetBooleanStatus", value,
                    cast(c)->terminated ? fmi2True : fmi2False);
}
