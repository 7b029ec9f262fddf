// A small FMI 3.0 co-simulation FMU of Binary values that the tests run
// through cosim. After n steps its output `counted` holds n bytes, each
// 0xa0 + n (none before the first step); `echo` is its parameter `seed`
// followed by its input `chunk`, as last set. It refuses a value longer than
// the variable's maxSize, and it frees the bytes it handed out at its next
// call, after overwriting them, as the standard lets it: a master that keeps
// the pointer instead of the bytes reads garbage or freed memory. The seed
// is also taken in Configuration Mode, for a description that makes it a
// structural parameter.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#define HALLBLOCK_BUILDING
#include "../fixture_fmu.h"
#include "fmi3/fmi3_functions.h"

namespace {

constexpr char token[] = "{3f6a9e21-7c4d-4b8e-a0d5-5e2c9b71f804}";

enum : fmi3ValueReference {
    vrTime = 0,
    vrSeed = 1,
    vrChunk = 2,
    vrSteps = 3,
    vrCounted = 4,
    vrEcho = 5,
};

constexpr std::size_t seedMaxSize = 4;
constexpr std::size_t chunkMaxSize = 3;

enum class State { instantiated, configuration, initialization, step, terminated };

using Bytes = std::vector<fmi3Byte>;

struct Model {
    fmi3InstanceEnvironment environment = nullptr;
    fmi3LogMessageCallback logger = nullptr;
    State state = State::instantiated;
    double time = 0.0;
    fmi3UInt8 steps = 0;
    Bytes seed{0xa1};
    Bytes chunk;
    // What the last fmi3GetBinary handed out, valid until the next call.
    std::vector<std::unique_ptr<fmi3Byte[]>> handedOut;
    std::vector<std::size_t> handedOutSizes;
};

Model* model(fmi3Instance instance) {
    return static_cast<Model*>(instance);
}

fmi3Status refuse(Model* m, const char* what) {
    if (m->logger != nullptr) {
        m->logger(m->environment, fmi3Error, "logStatusError", what);
    }
    m->state = State::terminated;
    return fmi3Error;
}

// The bytes of the last get are overwritten and freed: a call has come.
void takeBack(Model* m) {
    for (std::size_t k = 0; k < m->handedOut.size(); ++k) {
        std::memset(m->handedOut[k].get(), 0xee, m->handedOutSizes[k]);
    }
    m->handedOut.clear();
    m->handedOutSizes.clear();
}

// The next state of the calling sequence, refused from any other state than
// `from`; every call takes back the bytes handed out before.
fmi3Status advance(Model* m, State from, State to, const char* refusal) {
    takeBack(m);
    if (m->state != from) {
        return refuse(m, refusal);
    }
    m->state = to;
    return fmi3OK;
}

Bytes valueOf(const Model* m, fmi3ValueReference vr, bool& known) {
    known = true;
    switch (vr) {
    case vrSeed:
        return m->seed;
    case vrChunk:
        return m->chunk;
    case vrCounted:
        return Bytes(m->steps, static_cast<fmi3Byte>(0xa0 + m->steps));
    case vrEcho: {
        Bytes echo = m->seed;
        echo.insert(echo.end(), m->chunk.begin(), m->chunk.end());
        return echo;
    }
    }
    known = false;
    return {};
}

// The one variable of a number type: its value for each reference to it.
template <class E>
fmi3Status getScalar(Model* m, const fmi3ValueReference vr[], size_t nvr, E values[],
                     size_t nValues, fmi3ValueReference only, E value) {
    takeBack(m);
    for (size_t i = 0; i < nvr; ++i) {
        if (nvr != nValues || vr[i] != only) {
            return refuse(m, "no variable of that type and value reference");
        }
        values[i] = value;
    }
    return fmi3OK;
}

} // namespace

FIXTURE_EXPORT const char* fmi3GetVersion(void) {
    return "3.0";
}

FIXTURE_EXPORT fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean, size_t,
                                              const fmi3String[]) {
    takeBack(model(instance));
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Instance fmi3InstantiateCoSimulation(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String, fmi3Boolean, fmi3Boolean,
    fmi3Boolean eventModeUsed, fmi3Boolean, const fmi3ValueReference[],
    size_t nRequiredIntermediateVariables, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3IntermediateUpdateCallback) {
    if (instanceName == nullptr || instantiationToken == nullptr ||
        std::strcmp(instantiationToken, token) != 0 || eventModeUsed ||
        nRequiredIntermediateVariables != 0) {
        return nullptr;
    }
    Model* m = new Model{};
    m->environment = instanceEnvironment;
    m->logger = logMessage;
    return m;
}

FIXTURE_EXPORT void fmi3FreeInstance(fmi3Instance instance) {
    delete model(instance);
}

FIXTURE_EXPORT fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean,
                                                      fmi3Float64, fmi3Float64 startTime,
                                                      fmi3Boolean, fmi3Float64) {
    Model* m = model(instance);
    m->time = startTime;
    return advance(m, State::instantiated, State::initialization, "initialization entered twice");
}

FIXTURE_EXPORT fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
    return advance(model(instance), State::initialization, State::step,
                   "initialization left without being entered");
}

FIXTURE_EXPORT fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance) {
    return advance(model(instance), State::instantiated, State::configuration,
                   "Configuration Mode entered after instantiation");
}

FIXTURE_EXPORT fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance) {
    return advance(model(instance), State::configuration, State::instantiated,
                   "Configuration Mode left without being entered");
}

FIXTURE_EXPORT fmi3Status fmi3Terminate(fmi3Instance instance) {
    return advance(model(instance), State::step, State::terminated, "terminated outside step mode");
}

FIXTURE_EXPORT fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64, fmi3Float64 h, fmi3Boolean,
                                     fmi3Boolean* eventHandlingNeeded,
                                     fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn,
                                     fmi3Float64* lastSuccessfulTime) {
    Model* m = model(instance);
    takeBack(m);
    *eventHandlingNeeded = false;
    *terminateSimulation = false;
    *earlyReturn = false;
    if (m->state != State::step || !(h > 0.0)) {
        return refuse(m, "a step outside step mode, or of no length");
    }
    m->time += h;
    ++m->steps;
    *lastSuccessfulTime = m->time;
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference vr[],
                                         size_t nvr, fmi3Float64 values[], size_t nValues) {
    return getScalar(model(instance), vr, nvr, values, nValues, vrTime, model(instance)->time);
}

FIXTURE_EXPORT fmi3Status fmi3GetUInt8(fmi3Instance instance, const fmi3ValueReference vr[],
                                       size_t nvr, fmi3UInt8 values[], size_t nValues) {
    return getScalar(model(instance), vr, nvr, values, nValues, vrSteps, model(instance)->steps);
}

FIXTURE_EXPORT fmi3Status fmi3GetBinary(fmi3Instance instance, const fmi3ValueReference vr[],
                                        size_t nvr, size_t valueSizes[], fmi3Binary values[],
                                        size_t nValues) {
    Model* m = model(instance);
    takeBack(m);
    if (nvr != nValues || valueSizes == nullptr || values == nullptr) {
        return refuse(m, "nValues differs from nValueReferences, or no arrays");
    }
    for (size_t i = 0; i < nvr; ++i) {
        bool known = false;
        const Bytes value = valueOf(m, vr[i], known);
        if (!known) {
            return refuse(m, "no Binary of that value reference");
        }
        // One more byte than the value, so that even an empty value has
        // storage of its own.
        m->handedOut.push_back(std::make_unique<fmi3Byte[]>(value.size() + 1));
        m->handedOutSizes.push_back(value.size() + 1);
        if (!value.empty()) {
            std::memcpy(m->handedOut.back().get(), value.data(), value.size());
        }
        valueSizes[i] = value.size();
        values[i] = m->handedOut.back().get();
    }
    return fmi3OK;
}

FIXTURE_EXPORT fmi3Status fmi3SetBinary(fmi3Instance instance, const fmi3ValueReference vr[],
                                        size_t nvr, const size_t valueSizes[],
                                        const fmi3Binary values[], size_t nValues) {
    Model* m = model(instance);
    takeBack(m);
    if (nvr != nValues) {
        return refuse(m, "nValues differs from nValueReferences");
    }
    for (size_t i = 0; i < nvr; ++i) {
        const bool seed =
            vr[i] == vrSeed && m->state != State::step && m->state != State::terminated;
        const bool chunk =
            vr[i] == vrChunk && m->state != State::terminated && m->state != State::configuration;
        if (!seed && !chunk) {
            return refuse(m, "a Binary that may not be set now");
        }
        if (valueSizes[i] > (seed ? seedMaxSize : chunkMaxSize)) {
            return refuse(m, "a value longer than its maxSize");
        }
        if (values[i] == nullptr && valueSizes[i] > 0) {
            return refuse(m, "bytes without a pointer");
        }
        // The caller's bytes are copied: they live only until the call
        // returns.
        Bytes value(values[i], values[i] + valueSizes[i]);
        (seed ? m->seed : m->chunk) = std::move(value);
    }
    return fmi3OK;
}
