// FMI 3.0 fixture FMUs with arrays, built from this one source:
// - MATRIX: y = A u with a 2x2 matrix parameter A (start 1 2 3 4, row-major)
//   and a 2-vector input u, and the scalar output trace = A[1,1] + A[2,2];
// - VECTOR: v = w time, w a parameter and v an output of n elements, n a
//   structural parameter (start 2) that only Configuration Mode takes; the
//   FMU holds at most 8 elements, fewer than its description allows, and
//   refuses more with a message of its own. Instantiated for Model Exchange,
//   v is its n continuous states, with the derivatives der(v) = w (value
//   reference 4), from v = 0: the same answer, integrated.
// Each holds its caller to the FMI 3.0 rules that arrays bring: nValues is
// the number of all elements of the references, and nothing is read in
// Configuration Mode.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#define HALLBLOCK_BUILDING
#include "../fixture_fmu.h"
#include "fmi3/fmi3_functions.h"

namespace {

// Model Exchange's continuous-time mode is `step`, its event mode `event`.
enum class State { instantiated, configuration, initialization, step, event, terminated };

#if defined(MATRIX)
// Instantiation compares the caller's token with this one and returns null on any difference, so
// it has to stay equal to the token in the model description that ships with this build.
constexpr char token[] = "{5c1f7a2e-93d4-4b6a-8e0f-2d7b9c4a1e36}";
// Callers pass these numbers, not names: the tests' logged calls expect {1} for A and {3, 4} for y
// and trace, so renumbering breaks them along with the description.
enum : fmi3ValueReference { vrTime = 0, vrA = 1, vrU = 2, vrY = 3, vrTrace = 4 };
#elif defined(VECTOR)
constexpr char token[] = "{0e6b3d91-4f2a-4c87-a5d3-8b1e7f2c9a40}";
// n is a UInt64 and has no Float64 count. The derivative's reference is known to Model Exchange
// instances only; elsewhere float64Count gives it 0 and the call is refused.
enum : fmi3ValueReference { vrTime = 0, vrN = 1, vrW = 2, vrV = 3, vrDerV = 4 };
// Checked in fmi3SetUInt64 only, before anything is resized.
constexpr fmi3UInt64 mostElements = 8;
#else
#error "build with MATRIX or VECTOR"
#endif

// One instance, made by an instantiate function and owned by the caller until fmi3FreeInstance. In
// the vector build w and v hold n elements at all times: readValues and the state calls go by n
// alone, so whatever changes n must resize both.
struct Model {
    fmi3InstanceEnvironment environment;
    fmi3LogMessageCallback logger;
    // Changed by advance and refuse alone, so every mode change is either checked or an error.
    State state = State::instantiated;
    double time = 0.0;
    // Set at instantiation and never changed. It decides whether v is stored or computed, whether
    // der(v) can be read, and which mode follows initialization.
    bool modelExchange = false;
#if defined(MATRIX)
    // Row-major: a[1] is A[1,2] and a[2] is A[2,1].
    double a[4] = {1, 2, 3, 4};
    double u[2] = {1, 1};
#else
    fmi3UInt64 n = 2;
    // Parentheses, as braces would make a list of the two elements 2 and 1.0 instead of two
    // elements of 1.0.
    std::vector<double> w = std::vector<double>(2, 1.0);
    std::vector<double> v = std::vector<double>(2, 0.0); // the states, in Model Exchange
#endif
};

Model* model(fmi3Instance instance) {
    return static_cast<Model*>(instance);
}

// Reports the message if the caller gave a logger, ends the instance and returns fmi3Error, so
// that a caller can write return refuse(...). The attribute lets the compiler check the arguments
// against the format; its 2 and 3 are the positions of the format and of the first variable
// argument.
__attribute__((format(printf, 2, 3))) fmi3Status refuse(Model* s, const char* format, ...) {
    if (s->logger != nullptr) {
        // A longer message is cut to 255 characters and the terminator.
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        s->logger(s->environment, fmi3Error, "logStatusError", text);
    }
    // No transition starts from terminated, so after one refusal every later mode change and
    // fmi3DoStep is refused too, and the instance can only be freed.
    s->state = State::terminated;
    return fmi3Error;
}

// Moves only if the instance is in `from`; a call from any other mode is refused, which also
// terminates the instance.
fmi3Status advance(Model* s, State from, State to) {
    if (s->state != from) {
        return refuse(s, "a call out of the FMI 3.0 calling sequence");
    }
    s->state = to;
    return fmi3OK;
}

// The number of values of a value reference, 0 for none of the type.
size_t float64Count(const Model* s, fmi3ValueReference vr) {
#if defined(MATRIX)
    (void)s;
    switch (vr) {
    case vrTime:
    case vrTrace:
        return 1;
    case vrA:
        return 4;
    case vrU:
    case vrY:
        return 2;
    }
    return 0;
#else
    // w, v and der(v) share the size n, so their counts change as soon as n is set: with n = 3
    // each takes 3 values.
    const bool vector = vr == vrW || vr == vrV || (vr == vrDerV && s->modelExchange);
    return vr == vrTime ? 1 : vector ? static_cast<size_t>(s->n) : 0;
#endif
}

// The elements of a value reference into `out`.
void readValues(const Model* s, fmi3ValueReference vr, double* out) {
    if (vr == vrTime) {
        *out = s->time;
        return;
    }
#if defined(MATRIX)
    switch (vr) {
    case vrA:
        std::memcpy(out, s->a, sizeof s->a);
        break;
    case vrU:
        std::memcpy(out, s->u, sizeof s->u);
        break;
    case vrY:
        // Row times column on the row-major a: the start values with u = {1, 1} give 1 + 2 = 3 and
        // 3 + 4 = 7, and u = {2, 1} gives 2 + 2 = 4 and 6 + 4 = 10.
        out[0] = s->a[0] * s->u[0] + s->a[1] * s->u[1];
        out[1] = s->a[2] * s->u[0] + s->a[3] * s->u[1];
        break;
    case vrTrace:
        *out = s->a[0] + s->a[3];
        break;
    }
#else
    // Only w, v and der(v) get here, because fmi3GetFloat64 refuses references without a count
    // before it calls.
    for (size_t i = 0; i < s->n; ++i) {
        // In Model Exchange v is whatever the caller's integrator last set, not a function of
        // time.
        if (vr == vrV && s->modelExchange) {
            out[i] = s->v[i];
        } else {
            // In Co-Simulation v is computed at each read: w = {1, 2, 3} at time 1 gives {1, 2,
            // 3}. Both w and der(v) take the last branch, since the derivative is w itself.
            out[i] = vr == vrV ? s->w[i] * s->time : s->w[i];
        }
    }
#endif
}

// Whether the reference may be set now; then its elements from `in`.
bool writeValues(Model* s, fmi3ValueReference vr, const double* in) {
    // Configuration Mode is left out, so a parameter cannot be set while its size may still
    // change. Leaving that mode returns to instantiated, where it can be set again.
    const bool beforeStep = s->state == State::instantiated || s->state == State::initialization;
#if defined(MATRIX)
    if (vr == vrA && beforeStep) {
        std::memcpy(s->a, in, sizeof s->a);
        return true;
    }
    // Unlike the parameter A, the input may also change between steps.
    if (vr == vrU && (beforeStep || s->state == State::step)) {
        std::memcpy(s->u, in, sizeof s->u);
        return true;
    }
#else
    if (vr == vrW && beforeStep) {
        // Reads n elements from `in`; fmi3SetFloat64 has already checked that so many remain. The
        // size of w stays n.
        s->w.assign(in, in + s->n);
        return true;
    }
#endif
    // Time, the outputs and the derivatives end here in every mode, as does a settable variable at
    // the wrong time.
    return false;
}

} // namespace

FIXTURE_EXPORT const char* fmi3GetVersion(void) {
    return "3.0";
}

FIXTURE_EXPORT fmi3Status fmi3SetDebugLogging(fmi3Instance, fmi3Boolean, size_t,
                                              const fmi3String[]) {
    // The request is accepted but changes nothing: refusals reach the logger either way.
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Instance fmi3InstantiateCoSimulation(fmi3String, fmi3String instantiationToken,
                                                        fmi3String, fmi3Boolean, fmi3Boolean,
                                                        fmi3Boolean eventModeUsed, fmi3Boolean,
                                                        const fmi3ValueReference[], size_t,
                                                        fmi3InstanceEnvironment instanceEnvironment,
                                                        fmi3LogMessageCallback logMessage,
                                                        fmi3IntermediateUpdateCallback) {
    // The null test has to stand before strcmp, which may not be given null. Event mode is turned
    // down here because a Co-Simulation instance goes from initialization straight to step mode.
    if (instantiationToken == nullptr || std::strcmp(instantiationToken, token) != 0 ||
        eventModeUsed) {
        return nullptr;
    }
    Model* s = new Model{};
    s->environment = instanceEnvironment;
    s->logger = logMessage;
    return s;
}

FIXTURE_EXPORT void fmi3FreeInstance(fmi3Instance instance) {
    delete model(instance);
}

FIXTURE_EXPORT fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance) {
    // Configuration Mode is a detour from instantiated and back, so it has to be finished before
    // initialization.
    return advance(model(instance), State::instantiated, State::configuration);
}

FIXTURE_EXPORT fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance) {
    return advance(model(instance), State::configuration, State::instantiated);
}

FIXTURE_EXPORT fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean,
                                                      fmi3Float64, fmi3Float64 startTime,
                                                      fmi3Boolean, fmi3Float64) {
    Model* s = model(instance);
    // Time is absolute, not counted from the start: in Co-Simulation a start at 2 with w = 1 gives
    // v = 2 at once.
    s->time = startTime;
    return advance(s, State::instantiated, State::initialization);
}

FIXTURE_EXPORT fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
    Model* s = model(instance);
    // Model Exchange starts in event mode, and the caller must enter continuous-time mode itself
    // before it completes integrator steps.
    return advance(s, State::initialization, s->modelExchange ? State::event : State::step);
}

FIXTURE_EXPORT fmi3Status fmi3Terminate(fmi3Instance instance) {
    Model* s = model(instance);
    // Both running modes may end. From any other mode advance compares with step, finds no match
    // and refuses.
    return advance(s, s->state == State::event ? State::event : State::step, State::terminated);
}

FIXTURE_EXPORT fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64, fmi3Float64 h, fmi3Boolean,
                                     fmi3Boolean* eventHandlingNeeded,
                                     fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn,
                                     fmi3Float64* lastSuccessfulTime) {
    Model* s = model(instance);
    if (s->state != State::step) {
        return refuse(s, "a step outside step mode");
    }
    // Adding h is the whole step, as outputs are computed when read. The caller's own
    // communication point is ignored; time is the sum of the start time and the steps.
    s->time += h;
    *eventHandlingNeeded = false;
    *terminateSimulation = false;
    *earlyReturn = false;
    *lastSuccessfulTime = s->time;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference vr[],
                                         size_t nvr, fmi3Float64 values[], size_t nValues) {
    Model* s = model(instance);
    if (s->state == State::configuration) {
        return refuse(s, "a value read in Configuration Mode");
    }
    // Offset of the next reference's first element in values. For y and trace it goes 0, 2, 3, so
    // nValues must be 3.
    size_t at = 0;
    for (size_t i = 0; i < nvr; ++i) {
        const size_t count = float64Count(s, vr[i]);
        // Checked before each read, so nothing is written past nValues. Elements of earlier
        // references are already in values when a later one is refused.
        if (count == 0 || at + count > nValues) {
            return refuse(s, "no Float64 of value reference %u, or nValues too small",
                          static_cast<unsigned>(vr[i]));
        }
        readValues(s, vr[i], values + at);
        at += count;
    }
    // The loop catches an nValues that is too small; this catches one that is too large.
    return at == nValues ? fmi3OK : refuse(s, "nValues is %zu, not %zu", nValues, at);
}

FIXTURE_EXPORT fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference vr[],
                                         size_t nvr, const fmi3Float64 values[], size_t nValues) {
    Model* s = model(instance);
    size_t at = 0;
    for (size_t i = 0; i < nvr; ++i) {
        const size_t count = float64Count(s, vr[i]);
        // The order matters: the count must be known and fit before writeValues copies that many
        // elements. References handled earlier in the call keep their new values if a later one is
        // refused.
        if (count == 0 || at + count > nValues || !writeValues(s, vr[i], values + at)) {
            return refuse(s, "the Float64 of value reference %u may not be set now",
                          static_cast<unsigned>(vr[i]));
        }
        at += count;
    }
    return at == nValues ? fmi3OK : refuse(s, "nValues is %zu, not %zu", nValues, at);
}

#if defined(VECTOR)
FIXTURE_EXPORT fmi3Status fmi3GetUInt64(fmi3Instance instance, const fmi3ValueReference vr[],
                                        size_t nvr, fmi3UInt64 values[], size_t nValues) {
    Model* s = model(instance);
    if (s->state == State::configuration) {
        return refuse(s, "a value read in Configuration Mode");
    }
    // n is the only UInt64, so a valid call has exactly one reference and one value. Testing nvr
    // first keeps vr[0] from being read in an empty call.
    if (nvr != 1 || nValues != 1 || vr[0] != vrN) {
        return refuse(s, "no UInt64 of those value references");
    }
    values[0] = s->n;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3SetUInt64(fmi3Instance instance, const fmi3ValueReference vr[],
                                        size_t nvr, const fmi3UInt64 values[], size_t nValues) {
    Model* s = model(instance);
    if (nvr != 1 || nValues != 1 || vr[0] != vrN || s->state != State::configuration) {
        return refuse(s, "n is set in Configuration Mode only");
    }
    // Tested before n changes, so a refused size such as 9 leaves n, w and v as they were, though
    // the instance is terminated.
    if (values[0] > mostElements) {
        return refuse(s, "n = %llu: this FMU holds at most %llu elements",
                      static_cast<unsigned long long>(values[0]),
                      static_cast<unsigned long long>(mostElements));
    }
    // Setting n to the value it has keeps w; a new value resets every element. After w = {5, 6}, n
    // = 2 leaves it alone while n = 3 makes it {1, 1, 1}, so w is to be set after n.
    if (values[0] != s->n) {
        s->n = values[0];
        s->w.assign(static_cast<size_t>(s->n), 1.0);
        s->v.assign(static_cast<size_t>(s->n), 0.0);
    }
    return fmi3OK;
}

// Model Exchange, of the vector alone: n states and no event indicators.
FIXTURE_EXPORT fmi3Instance fmi3InstantiateModelExchange(
    fmi3String, fmi3String instantiationToken, fmi3String, fmi3Boolean, fmi3Boolean,
    fmi3InstanceEnvironment instanceEnvironment, fmi3LogMessageCallback logMessage) {
    if (instantiationToken == nullptr || std::strcmp(instantiationToken, token) != 0) {
        return nullptr;
    }
    Model* s = new Model{};
    s->environment = instanceEnvironment;
    s->logger = logMessage;
    // Has to be set before the instance is handed out, as reads and the exit from initialization
    // depend on it.
    s->modelExchange = true;
    return s;
}

FIXTURE_EXPORT fmi3Status fmi3EnterEventMode(fmi3Instance instance) {
    return advance(model(instance), State::step, State::event);
}

FIXTURE_EXPORT fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance) {
    return advance(model(instance), State::event, State::step);
}

// The model has no discrete states, so one call settles an event: every flag comes back false, and
// `next` means nothing while nextDefined is false.
FIXTURE_EXPORT fmi3Status fmi3UpdateDiscreteStates(fmi3Instance instance, fmi3Boolean* needUpdate,
                                                   fmi3Boolean* terminate,
                                                   fmi3Boolean* nominalsChanged,
                                                   fmi3Boolean* valuesChanged,
                                                   fmi3Boolean* nextDefined, fmi3Float64* next) {
    Model* s = model(instance);
    if (s->state != State::event) {
        return refuse(s, "discrete states updated outside event mode");
    }
    *needUpdate = *terminate = *nominalsChanged = *valuesChanged = *nextDefined = false;
    *next = 0.0;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance, fmi3Boolean,
                                                      fmi3Boolean* enterEventMode,
                                                      fmi3Boolean* terminateSimulation) {
    *enterEventMode = *terminateSimulation = false;
    return model(instance)->state == State::step ? fmi3OK
                                                 : refuse(model(instance), "no step to complete");
}

FIXTURE_EXPORT fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 time) {
    // In Model Exchange only the time variable shows this; v comes from the states and der(v) from
    // w.
    model(instance)->time = time;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance, size_t* n) {
    *n = static_cast<size_t>(model(instance)->n);
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance, size_t* n) {
    *n = 0;
    return fmi3OK;
}

namespace {

// A Model Exchange array call with one value per state.
fmi3Status statesCall(Model* s, size_t n, const char* what) {
    // The caller's count must equal n, the size of both v and w, which keeps the copies that
    // follow inside them. With n = 3, a count of 4 is refused.
    return n == s->n && s->state != State::configuration ? fmi3OK
                                                         : refuse(s, "%s of %zu states", what, n);
}

} // namespace

FIXTURE_EXPORT fmi3Status fmi3SetContinuousStates(fmi3Instance instance, const fmi3Float64 x[],
                                                  size_t n) {
    Model* s = model(instance);
    const fmi3Status status = statesCall(s, n, "states set");
    // After a refusal x may hold another number of elements than n, so it is not read and v keeps
    // its size.
    if (status == fmi3OK) {
        s->v.assign(x, x + n);
    }
    return status;
}

FIXTURE_EXPORT fmi3Status fmi3GetContinuousStates(fmi3Instance instance, fmi3Float64 x[],
                                                  size_t n) {
    Model* s = model(instance);
    const fmi3Status status = statesCall(s, n, "states asked");
    // On a refusal the range is empty and x stays untouched; the cast gives the signed offset that
    // iterators take.
    std::copy(s->v.begin(), s->v.begin() + static_cast<long>(status == fmi3OK ? n : 0), x);
    return status;
}

FIXTURE_EXPORT fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance, fmi3Float64 dx[],
                                                            size_t n) {
    Model* s = model(instance);
    const fmi3Status status = statesCall(s, n, "derivatives asked");
    // der(v) = w, whatever the time and the states, so integrating w = {1, 2, 3} from v = 0 over
    // one time unit gives {1, 2, 3}, as Co-Simulation does.
    std::copy(s->w.begin(), s->w.begin() + static_cast<long>(status == fmi3OK ? n : 0), dx);
    return status;
}

FIXTURE_EXPORT fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance,
                                                            fmi3Float64 nominals[], size_t n) {
    Model* s = model(instance);
    const fmi3Status status = statesCall(s, n, "nominals asked");
    std::fill(nominals, nominals + (status == fmi3OK ? n : 0), 1.0);
    return status;
}

FIXTURE_EXPORT fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64[], size_t n) {
    // Asking for none succeeds without touching the instance; any other count is refused.
    return n == 0 ? fmi3OK : refuse(model(instance), "%zu event indicators asked of none", n);
}
#endif
