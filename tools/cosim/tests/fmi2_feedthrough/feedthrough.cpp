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

// Our FMI 2.0 declarations, marked for export as in the library: each
// function is declared through its function type, so that a definition with
// other parameters does not compile, and only those defined here are in the
// binary.
#define HALLBLOCK_BUILDING
#include "fmi2/fmi2_functions.h"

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

struct Feedthrough {
    const fmi2CallbackFunctions* functions = nullptr;
    std::string name;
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

void say(Feedthrough* f, fmi2Status status, const char* category, const char* format,
         double value) {
    f->functions->logger(f->functions->componentEnvironment, f->name.c_str(), status, category,
                         format, value);
}

// Refuses every call but fmi2GetStatus while a step is pending.
bool busy(Feedthrough* f, const char* function) {
    if (f->pendingLeft > 0) {
        f->functions->logger(f->functions->componentEnvironment, f->name.c_str(), fmi2Error,
                             "logStatusError", "%s called while a step is pending", function);
        return true;
    }
    return false;
}

} // namespace

#define FEEDTHROUGH_EXPORT extern "C"

FEEDTHROUGH_EXPORT const char* fmi2GetTypesPlatform(void) {
    return "default";
}

FEEDTHROUGH_EXPORT const char* fmi2GetVersion(void) {
    return "2.0";
}

FEEDTHROUGH_EXPORT fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType,
                                                 fmi2String fmuGUID, fmi2String,
                                                 const fmi2CallbackFunctions* functions,
                                                 fmi2Boolean, fmi2Boolean loggingOn) {
    if (fmuType != fmi2CoSimulation || fmuGUID == nullptr || std::strcmp(fmuGUID, guid) != 0) {
        return nullptr;
    }
    Feedthrough* f = new Feedthrough;
    f->functions = functions;
    f->name = instanceName;
    f->loggingOn = loggingOn != fmi2False;
    say(f, fmi2OK, "logAll", "instantiated at %g", 0.0);
    return f;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2SetDebugLogging(fmi2Component c, fmi2Boolean loggingOn,
                                                  size_t nCategories,
                                                  const fmi2String categories[]) {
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

FEEDTHROUGH_EXPORT void fmi2FreeInstance(fmi2Component c) {
    delete cast(c);
}

FEEDTHROUGH_EXPORT fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean, fmi2Real,
                                                  fmi2Real startTime, fmi2Boolean, fmi2Real) {
    cast(c)->time = startTime;
    return fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2EnterInitializationMode(fmi2Component) {
    return fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2ExitInitializationMode(fmi2Component c) {
    // As an FMU may, it overwrites its inputs while it initializes; the
    // importer sets them again afterwards.
    Feedthrough* f = cast(c);
    f->reals[0] = -1.0;
    f->integers[0] = -1;
    return fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2Terminate(fmi2Component c) {
    return busy(cast(c), "fmi2Terminate") ? fmi2Error : fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[],
                                          size_t nvr, fmi2Real value[]) {
    Feedthrough* f = cast(c);
    if (busy(f, "fmi2GetReal")) {
        return fmi2Error;
    }
    for (size_t k = 0; k < nvr; ++k) {
        switch (vr[k]) {
        case u:
        case y:
            value[k] = f->reals[0];
            break;
        case ud:
        case yd:
            value[k] = f->reals[1];
            break;
        case clock:
            value[k] = f->time;
            break;
        case endTime:
            value[k] = f->end;
            break;
        default:
            return fmi2Error;
        }
    }
    return fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2SetReal(fmi2Component c, const fmi2ValueReference vr[],
                                          size_t nvr, const fmi2Real value[]) {
    Feedthrough* f = cast(c);
    if (busy(f, "fmi2SetReal")) {
        return fmi2Error;
    }
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] == u || vr[k] == ud) {
            f->reals[vr[k]] = value[k];
        } else if (vr[k] == endTime) {
            f->end = value[k];
        } else {
            return fmi2Error;
        }
    }
    return fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2GetInteger(fmi2Component c, const fmi2ValueReference vr[],
                                             size_t nvr, fmi2Integer value[]) {
    Feedthrough* f = cast(c);
    if (busy(f, "fmi2GetInteger")) {
        return fmi2Error;
    }
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] == i || vr[k] == yi) {
            value[k] = f->integers[0];
        } else if (vr[k] == e || vr[k] == ye) {
            value[k] = f->integers[1];
        } else if (vr[k] == pendingPolls) {
            value[k] = f->polls;
        } else {
            return fmi2Error;
        }
    }
    return fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2SetInteger(fmi2Component c, const fmi2ValueReference vr[],
                                             size_t nvr, const fmi2Integer value[]) {
    Feedthrough* f = cast(c);
    if (busy(f, "fmi2SetInteger")) {
        return fmi2Error;
    }
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] == i) {
            f->integers[0] = value[k];
        } else if (vr[k] == e) {
            f->integers[1] = value[k];
        } else if (vr[k] == pendingPolls) {
            f->polls = value[k];
        } else {
            return fmi2Error;
        }
    }
    return fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2GetBoolean(fmi2Component c, const fmi2ValueReference vr[],
                                             size_t nvr, fmi2Boolean value[]) {
    Feedthrough* f = cast(c);
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] != b && vr[k] != yb) {
            return fmi2Error;
        }
        value[k] = f->boolean;
    }
    return busy(f, "fmi2GetBoolean") ? fmi2Error : fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference vr[],
                                             size_t nvr, const fmi2Boolean value[]) {
    Feedthrough* f = cast(c);
    if (busy(f, "fmi2SetBoolean")) {
        return fmi2Error;
    }
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] != b) {
            return fmi2Error;
        }
        if (value[k] != fmi2False && f->boolean == fmi2False) {
            say(f, fmi2Warning, "logStatusWarning", "b is switched on at %g", f->time);
        }
        f->boolean = value[k];
    }
    return fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2GetString(fmi2Component c, const fmi2ValueReference vr[],
                                            size_t nvr, fmi2String value[]) {
    Feedthrough* f = cast(c);
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] != s && vr[k] != ys) {
            return fmi2Error;
        }
        value[k] = f->text.c_str();
    }
    return busy(f, "fmi2GetString") ? fmi2Error : fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2SetString(fmi2Component c, const fmi2ValueReference vr[],
                                            size_t nvr, const fmi2String value[]) {
    Feedthrough* f = cast(c);
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] != s || value[k] == nullptr) {
            return fmi2Error;
        }
        f->text = value[k];
    }
    return busy(f, "fmi2SetString") ? fmi2Error : fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint,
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
            say(f, fmi2OK, "logEvents", "the simulation ends at %g", end);
        }
        result = fmi2Discard;
    } else {
        f->time = target;
        if (f->loggingOn && f->logSteps) {
            say(f, fmi2OK, "logSteps", "stepped to %g", target);
        }
    }
    if (f->polls > 0) {
        f->pendingLeft = f->polls;
        f->pendingResult = result;
        return fmi2Pending;
    }
    return result;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2GetStatus(fmi2Component c, const fmi2StatusKind kind,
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

FEEDTHROUGH_EXPORT fmi2Status fmi2GetRealStatus(fmi2Component c, const fmi2StatusKind kind,
                                                fmi2Real* value) {
    Feedthrough* f = cast(c);
    if (kind != fmi2LastSuccessfulTime || busy(f, "fmi2GetRealStatus")) {
        return fmi2Discard;
    }
    *value = f->time;
    return fmi2OK;
}

FEEDTHROUGH_EXPORT fmi2Status fmi2GetBooleanStatus(fmi2Component c, const fmi2StatusKind kind,
                                                   fmi2Boolean* value) {
    Feedthrough* f = cast(c);
    if (kind != fmi2Terminated || busy(f, "fmi2GetBooleanStatus")) {
        return fmi2Discard;
    }
    *value = f->terminated ? fmi2True : fmi2False;
    return fmi2OK;
}
