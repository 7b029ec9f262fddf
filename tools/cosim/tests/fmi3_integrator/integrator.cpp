// A minimal FMI 3.0 co-simulation FMU that the tests run through cosim: it
// integrates its input u, times a gain, from an offset that it reads from its
// resources folder, counts its steps, and doubles its Int8 input. On request
// it ends the simulation after a number of steps (with fmi3OK, or with
// fmi3Discard as some FMUs do) or returns early from the step that passes a
// chosen time. It holds its caller to the FMI 3.0 calling sequence where a
// master can get it wrong: reading after setting without a step, stepping
// from another time than its own.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

// Our FMI 3.0 declarations, marked for export as in the library: each
// function is declared through its function type, so that a definition with
// other parameters does not compile, and only those defined here are in the
// binary.
#define HALLBLOCK_BUILDING
#include "../fixture_fmu.h"
#include "fmi3/fmi3_functions.h"

namespace {

// Must equal the instantiationToken in modelDescription.xml, or fmi3InstantiateCoSimulation
// returns null.
constexpr char token[] = "{8b0d6c3e-2f47-4a19-9c5e-71d2a4e0b3f6}";

// These numbers must match the value references in modelDescription.xml. The order matters too:
// settable tests for parameters with the range from vrGain to vrEarlyAt, 7 to 11, so a reference
// placed between them becomes settable as a parameter.
enum : fmi3ValueReference {
    vrTime = 0,
    vrU = 1,
    vrX = 2,
    vrSteps = 3,
    vrLevel = 4,
    vrDoubled = 5,
    vrPositive = 6,
    vrGain = 7,
    vrLimit = 8,
    vrStopAfter = 9,
    vrDiscardAtStop = 10,
    vrEarlyAt = 11,
    vrLabel = 14,
    vrGreeting = 15,
};

// An instance moves through these in order by way of advance. An error raised through refuse jumps
// straight to terminated, and nothing leads out of that state.
enum class State { instantiated, initialization, step, terminated };

// All state of one FMU instance, allocated by fmi3InstantiateCoSimulation and deleted by
// fmi3FreeInstance. The members from u on, together with time, are what the FMI variables read and
// write; the others track the calling sequence and the logging.
struct Integrator {
    std::string name;
    fmi3InstanceEnvironment environment;
    fmi3LogMessageCallback logger;
    bool errorsOn = false;
    bool stepsOn = false;
    bool earlyReturnAllowed = false;
    State state = State::instantiated;
    // Raised by set and setString, lowered on leaving initialization and by each completed step.
    // While it is raised in step mode, get refuses to read.
    bool setSinceStep = false;
    double time = 0.0;
    // stopTime counts only when this is true; otherwise fmi3DoStep has no upper bound on time.
    bool stopDefined = false;
    double stopTime = 0.0;

    double u = 1.0;
    double x = 0.0;
    fmi3UInt16 steps = 0;
    fmi3Int8 level = 0;
    fmi3Float32 gain = 1.0f;
    double limit = 1e300;
    // The number of the step at which the simulation ends; 0 means that it is not ended by a
    // count.
    fmi3UInt32 stopAfter = 0;
    bool discardAtStop = false;
    // An early return needs a value strictly inside a step, so with the default of -1 no step that
    // starts at 0 or later is cut short.
    double earlyAt = -1.0;
    std::string label = "none";
    std::string greeting; // what fmi3GetString hands out, valid until the next call
};

Integrator* integrator(fmi3Instance instance) {
    return static_cast<Integrator*>(instance);
}

// The attribute lets the compiler check the arguments against the format, which is parameter 4
// with its values from 5 on. The category picks the switch: "logSteps" follows stepsOn and
// anything else follows errorsOn. Text beyond 511 characters is cut off by vsnprintf.
__attribute__((format(printf, 4, 5))) void report(const Integrator* s, fmi3Status status,
                                                  const char* category, const char* format, ...) {
    const bool on = std::strcmp(category, "logSteps") == 0 ? s->stepsOn : s->errorsOn;
    if (s->logger == nullptr || !on) {
        return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s->logger(s->environment, status, category, text);
}

// Ends the instance as well as reporting: after one refused call the state is terminated, so later
// steps and sets fail too. The text is passed through "%s" so that a percent sign in it would not
// be taken as a format.
fmi3Status refuse(Integrator* s, const char* what) {
    report(s, fmi3Error, "logStatusError", "%s", what);
    s->state = State::terminated;
    return fmi3Error;
}

// The next state of the calling sequence, refused from any other state than
// `from`.
fmi3Status advance(Integrator* s, State from, State to, const char* refusal) {
    if (s->state != from) {
        return refuse(s, refusal);
    }
    s->state = to;
    return fmi3OK;
}

// Inputs and parameters may be set before stepping starts, but in step mode only the inputs u and
// level. Outputs and time are refused in every state, even where field would return a pointer, as
// it does for x.
bool settable(const Integrator* s, fmi3ValueReference vr) {
    const bool input = vr == vrU || vr == vrLevel;
    const bool parameter = (vr >= vrGain && vr <= vrEarlyAt) || vr == vrLabel;
    if (s->state == State::instantiated || s->state == State::initialization) {
        return input || parameter;
    }
    return s->state == State::step && input;
}

// Reading and writing by value reference: each type knows its variables.
template <class E> E* field(Integrator* s, fmi3ValueReference vr);
// A null result means that no stored variable of this type has the reference. The caller turns
// that into an error, which is how a call with the wrong type for a reference is caught.
template <> double* field<double>(Integrator* s, fmi3ValueReference vr) {
    switch (vr) {
    case vrTime:
        return &s->time;
    case vrU:
        return &s->u;
    case vrX:
        return &s->x;
    case vrLimit:
        return &s->limit;
    case vrEarlyAt:
        return &s->earlyAt;
    }
    return nullptr;
}
template <> fmi3Float32* field<fmi3Float32>(Integrator* s, fmi3ValueReference vr) {
    return vr == vrGain ? &s->gain : nullptr;
}
template <> fmi3UInt16* field<fmi3UInt16>(Integrator* s, fmi3ValueReference vr) {
    return vr == vrSteps ? &s->steps : nullptr;
}
template <> fmi3Int8* field<fmi3Int8>(Integrator* s, fmi3ValueReference vr) {
    return vr == vrLevel ? &s->level : nullptr;
}
template <> fmi3UInt32* field<fmi3UInt32>(Integrator* s, fmi3ValueReference vr) {
    return vr == vrStopAfter ? &s->stopAfter : nullptr;
}
// Only discardAtStop is stored as a bool. The output positive is derived from x inside get, so it
// has no field here and cannot be set.
template <> bool* field<bool>(Integrator* s, fmi3ValueReference vr) {
    return vr == vrDiscardAtStop ? &s->discardAtStop : nullptr;
}

template <class E>
fmi3Status get(fmi3Instance instance, const fmi3ValueReference vr[], size_t nvr, E values[],
               size_t nValues) {
    Integrator* s = integrator(instance);
    // Outputs depend on the inputs, so after a set in step mode they would be stale until the next
    // step. During initialization reading after setting is allowed.
    if (s->state == State::step && s->setSinceStep) {
        return refuse(s, "a value read after a value was set, with no step between");
    }
    if (nvr != nValues) {
        return refuse(s, "nValues differs from nValueReferences");
    }
    for (size_t i = 0; i < nvr; ++i) {
        // The Int64 output has no storage and field has no specialization for it, so the
        // compile-time branches keep field<fmi3Int64> from being instantiated.
        if constexpr (std::is_same_v<E, fmi3Int64>) {
            if (vr[i] != vrDoubled) {
                return refuse(s, "no Int64 variable of that value reference");
            }
            // Widened before doubling: a level of -100 gives -200, which would not fit into an
            // Int8.
            values[i] = 2 * static_cast<fmi3Int64>(s->level);
            continue;
        } else if constexpr (std::is_same_v<E, bool>) {
            // Computed from x at each read; any other Boolean reference falls through to field
            // below.
            if (vr[i] == vrPositive) {
                values[i] = s->x > 0.0;
                continue;
            }
        }
        if constexpr (!std::is_same_v<E, fmi3Int64>) {
            E* value = field<E>(s, vr[i]);
            if (value == nullptr) {
                return refuse(s, "no variable of that type and value reference");
            }
            values[i] = *value;
        }
    }
    return fmi3OK;
}

template <class E>
fmi3Status set(fmi3Instance instance, const fmi3ValueReference vr[], size_t nvr, const E values[],
               size_t nValues) {
    Integrator* s = integrator(instance);
    if (nvr != nValues) {
        return refuse(s, "nValues differs from nValueReferences");
    }
    for (size_t i = 0; i < nvr; ++i) {
        E* value = field<E>(s, vr[i]);
        // The type is checked by field, the moment by settable. For example, gain is accepted
        // during initialization but refused once stepping has begun.
        if (value == nullptr || !settable(s, vr[i])) {
            return refuse(s, "a variable that may not be set now");
        }
        *value = values[i];
    }
    s->setSinceStep = true;
    return fmi3OK;
}

} // namespace

fmi3Status getString(fmi3Instance instance, const fmi3ValueReference vr[], size_t nvr,
                     fmi3String values[], size_t nValues) {
    Integrator* s = integrator(instance);
    // One reference per call is the limit because the result points into the single buffer
    // greeting; a second string would overwrite the first.
    if (nvr != nValues || nvr > 1 || (nvr == 1 && vr[0] != vrLabel && vr[0] != vrGreeting)) {
        return refuse(s, "no String variable of that value reference, or more than one");
    }
    if (nvr == 1) {
        // With the default label "none", the label reads as "none" and the greeting as "hello,
        // none".
        s->greeting = vr[0] == vrLabel ? s->label : "hello, " + s->label;
        values[0] = s->greeting.c_str();
    }
    return fmi3OK;
}

fmi3Status setString(fmi3Instance instance, const fmi3ValueReference vr[], size_t nvr,
                     const fmi3String values[], size_t nValues) {
    Integrator* s = integrator(instance);
    for (size_t i = 0; i < nvr; ++i) {
        if (nvr != nValues || vr[i] != vrLabel || !settable(s, vr[i]) || values[i] == nullptr) {
            return refuse(s, "a String that may not be set now");
        }
        // Copies the characters, so the caller may release its string after the call.
        s->label = values[i];
    }
    s->setSinceStep = true;
    return fmi3OK;
}

FIXTURE_EXPORT const char* fmi3GetVersion(void) {
    return "3.0";
}

FIXTURE_EXPORT fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn,
                                              size_t nCategories, const fmi3String categories[]) {
    Integrator* s = integrator(instance);
    // No categories means all of them, so both switches follow loggingOn.
    if (nCategories == 0) {
        s->errorsOn = s->stepsOn = loggingOn;
        return fmi3OK;
    }
    // A list replaces the earlier selection: both switches go off first, then the categories named
    // are set.
    s->errorsOn = s->stepsOn = false;
    for (size_t i = 0; i < nCategories; ++i) {
        if (std::strcmp(categories[i], "logStatusError") == 0) {
            s->errorsOn = loggingOn;
        } else if (std::strcmp(categories[i], "logSteps") == 0) {
            s->stepsOn = loggingOn;
        } else {
            return refuse(s, "an unknown log category");
        }
    }
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Instance fmi3InstantiateCoSimulation(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath, fmi3Boolean,
    fmi3Boolean loggingOn, fmi3Boolean eventModeUsed, fmi3Boolean earlyReturnAllowed,
    const fmi3ValueReference[], size_t nRequiredIntermediateVariables,
    fmi3InstanceEnvironment instanceEnvironment, fmi3LogMessageCallback logMessage,
    fmi3IntermediateUpdateCallback) {
    // Stands in for the instance until the checks have passed, since report needs an Integrator to
    // find the logger and the switch. It lives on the stack, so the failing paths below have
    // nothing to free.
    Integrator probe;
    probe.environment = instanceEnvironment;
    probe.logger = logMessage;
    probe.errorsOn = loggingOn;
    if (instanceName == nullptr || instantiationToken == nullptr ||
        std::strcmp(instantiationToken, token) != 0 || eventModeUsed ||
        nRequiredIntermediateVariables != 0) {
        report(&probe, fmi3Error, "logStatusError", "wrong token %s or event mode requested",
               instantiationToken != nullptr ? instantiationToken : "(null)");
        return nullptr;
    }
    // A native path that ends in a separator, so the file name follows it.
    const std::string file =
        std::string(resourcePath != nullptr ? resourcePath : "") + "offset.txt";
    double offset = 0.0;
    // The number in offset.txt becomes the starting value of x. A file that cannot be read makes
    // instantiation fail, so a wrong resource path shows up here and not as a wrong result.
    if (!fixture::readNumber(file, offset)) {
        report(&probe, fmi3Error, "logStatusError", "cannot read %s", file.c_str());
        return nullptr;
    }
    Integrator* s = new Integrator{};
    s->name = instanceName;
    s->environment = instanceEnvironment;
    s->logger = logMessage;
    s->errorsOn = s->stepsOn = loggingOn;
    s->earlyReturnAllowed = earlyReturnAllowed;
    s->x = offset;
    return s;
}

FIXTURE_EXPORT void fmi3FreeInstance(fmi3Instance instance) {
    delete integrator(instance);
}

FIXTURE_EXPORT fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean,
                                                      fmi3Float64, fmi3Float64 startTime,
                                                      fmi3Boolean stopTimeDefined,
                                                      fmi3Float64 stopTime) {
    Integrator* s = integrator(instance);
    // The state is checked before the times are stored, so a refused second call leaves the start
    // and stop times as they were.
    if (advance(s, State::instantiated, State::initialization, "initialization entered twice") !=
        fmi3OK) {
        return fmi3Error;
    }
    s->time = startTime;
    s->stopDefined = stopTimeDefined;
    s->stopTime = stopTime;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
    Integrator* s = integrator(instance);
    if (advance(s, State::initialization, State::step,
                "initialization left without being entered") != fmi3OK) {
        return fmi3Error;
    }
    // Values set before or during initialization do not count as set since a step, so the outputs
    // can be read at the start time before the first step.
    s->setSinceStep = false;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3Terminate(fmi3Instance instance) {
    // Succeeds only from step mode. A step that was discarded or that asked for the end leaves the
    // state at step, so the caller can still terminate; after an error this call is refused.
    return advance(integrator(instance), State::step, State::terminated,
                   "terminated outside step mode");
}

#ifndef INTEGRATOR_WITHOUT_DO_STEP
// Checks the call, computes the new x into a local, and stores x, time and the step count only
// when nothing can fail any more. The out parameters are filled in first, so each failing return
// reports the unchanged time as the last successful one. A build that defines
// INTEGRATOR_WITHOUT_DO_STEP lacks this function.
FIXTURE_EXPORT fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 t, fmi3Float64 h,
                                     fmi3Boolean, fmi3Boolean* eventHandlingNeeded,
                                     fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn,
                                     fmi3Float64* lastSuccessfulTime) {
    Integrator* s = integrator(instance);
    *eventHandlingNeeded = false;
    *terminateSimulation = false;
    *earlyReturn = false;
    *lastSuccessfulTime = s->time;
    // Written as a negation so that a NaN step size is refused along with zero and negative ones.
    if (s->state != State::step || !(h > 0.0)) {
        return refuse(s, "a step outside step mode, or of no length");
    }
    // The tolerance is 1e-9 up to a time of 1 and grows with the time beyond that, to 1e-6 at
    // 1000, so rounding in the caller's sum of steps is accepted.
    if (std::fabs(t - s->time) > 1e-9 * std::fmax(1.0, std::fabs(s->time))) {
        report(s, fmi3Error, "logStatusError", "a step from %.17g, but the FMU is at %.17g", t,
               s->time);
        s->state = State::terminated;
        return fmi3Error;
    }
    // The same tolerance lets a last step through that overshoots by rounding: 0.1 + 0.2 gives
    // slightly more than a stop time of 0.3.
    if (s->stopDefined && t + h > s->stopTime + 1e-9 * std::fmax(1.0, std::fabs(s->stopTime))) {
        return refuse(s, "a step past the stop time");
    }
    // With stopAfter 3 and two steps done, the third is discarded: x, time and steps stay as they
    // are. Without discardAtStop the third step is carried out and terminateSimulation is set at
    // its end.
    if (s->discardAtStop && s->stopAfter > 0 && s->steps + 1u >= s->stopAfter) {
        // As some FMUs do: the step is refused and the simulation is over.
        *terminateSimulation = true;
        return fmi3Discard;
    }
    double end = t + h;
    // Both bounds are strict. With earlyAt 2.5, a step from 2 of length 1 ends at 2.5; the next
    // one starts at 2.5 and runs its full length.
    const bool early = s->earlyReturnAllowed && s->earlyAt > t && s->earlyAt < end;
    if (early) {
        end = s->earlyAt;
    }
    // The input is held constant over the part of the step actually taken. With gain 1, u 2 and a
    // step cut to 0.5, x grows by 1.
    const double x = s->x + static_cast<double>(s->gain) * s->u * (end - t);
    if (std::fabs(x) > s->limit) {
        // In FMI 3.0 log messages a value reference between # signs stands for the variable, and
        // ## for a plain #, so the receiver has to expand this text.
        report(s, fmi3Error, "logStatusError", "#%u# would pass #%u# (%g), ## of steps: %u", vrX,
               vrLimit, x, static_cast<unsigned>(s->steps));
        s->state = State::terminated;
        return fmi3Error;
    }
    s->x = x;
    // Takes the shortened end after an early return, which is where the next step has to start.
    s->time = end;
    ++s->steps;
    s->setSinceStep = false;
    report(s, fmi3OK, "logSteps", "step %u ends at %g", static_cast<unsigned>(s->steps), end);
    *terminateSimulation = s->stopAfter > 0 && s->steps >= s->stopAfter;
    *earlyReturn = early;
    *lastSuccessfulTime = end;
    return fmi3OK;
}
#endif

// Defines the exported getter for one FMI type: T completes the function name and E is the element
// type that selects the get instance. The setters further down reuse the macro name, hence the
// #undef between them.
#define INTEGRATOR_ACCESS(T, E)                                                                    \
    FIXTURE_EXPORT fmi3Status fmi3Get##T(fmi3Instance instance, const fmi3ValueReference vr[],     \
                                         size_t nvr, E values[], size_t nValues) {                 \
        return get<E>(instance, vr, nvr, values, nValues);                                         \
    }
// UInt16 and Int64 appear among the getters only, because their variables, steps and doubled, are
// outputs.
INTEGRATOR_ACCESS(Float64, fmi3Float64)
INTEGRATOR_ACCESS(Float32, fmi3Float32)
INTEGRATOR_ACCESS(UInt16, fmi3UInt16)
INTEGRATOR_ACCESS(Int8, fmi3Int8)
INTEGRATOR_ACCESS(Int64, fmi3Int64)
INTEGRATOR_ACCESS(UInt32, fmi3UInt32)
INTEGRATOR_ACCESS(Boolean, fmi3Boolean)
#undef INTEGRATOR_ACCESS

#define INTEGRATOR_ACCESS(T, E)                                                                    \
    FIXTURE_EXPORT fmi3Status fmi3Set##T(fmi3Instance instance, const fmi3ValueReference vr[],     \
                                         size_t nvr, const E values[], size_t nValues) {           \
        return set<E>(instance, vr, nvr, values, nValues);                                         \
    }
INTEGRATOR_ACCESS(Float64, fmi3Float64)
INTEGRATOR_ACCESS(Float32, fmi3Float32)
INTEGRATOR_ACCESS(Int8, fmi3Int8)
INTEGRATOR_ACCESS(UInt32, fmi3UInt32)
INTEGRATOR_ACCESS(Boolean, fmi3Boolean)
#undef INTEGRATOR_ACCESS

FIXTURE_EXPORT fmi3Status fmi3GetString(fmi3Instance instance, const fmi3ValueReference vr[],
                                        size_t nvr, fmi3String values[], size_t nValues) {
    return getString(instance, vr, nvr, values, nValues);
}

FIXTURE_EXPORT fmi3Status fmi3SetString(fmi3Instance instance, const fmi3ValueReference vr[],
                                        size_t nvr, const fmi3String values[], size_t nValues) {
    return setString(instance, vr, nvr, values, nValues);
}
