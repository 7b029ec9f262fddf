// The thermostat's record and variables behind the FMI 3.0 calls it shares
// with the room (src/fmi3: instantiation, logging, variable access, the
// refusals).
#include "fmi3/float64_variables.h"
#include "fmi3/instantiation.h"
#include "instance.h"

namespace hallblock::fmi3 {

using thermostat::asInstance;
using thermostat::Causality;
using thermostat::Instance;

const char* expectedToken() {
    return thermostat::instantiationToken;
}

fmi3Instance newInstance(const Logger& logger, fmi3String instanceName, fmi3String resourcePath) {
    return newRecord<Instance>(logger, instanceName, resourcePath);
}

Session* sessionOf(fmi3Instance handle) {
    return &asInstance(handle)->session;
}

void startAfresh(fmi3Instance handle) {
    Instance* instance = asInstance(handle);
    thermostat::applyDefaults(&instance->model);
}

bool declared(fmi3ValueReference vr) {
    return vr < thermostat::variableCount;
}

// Before and during initialization the parameter and the inputs may be set;
// in StepMode the inputs alone. The clock and the signal are never set.
bool settable(fmi3ValueReference vr, State state) {
    if (vr >= thermostat::variableCount) {
        return false;
    }
    const Causality causality = thermostat::variables[vr].causality;
    switch (state) {
    case State::instantiated:
    case State::initializationMode:
        return causality == Causality::parameter || causality == Causality::input;
    case State::stepMode:
        return causality == Causality::input;
    case State::terminated:
    case State::error:
        break;
    }
    return false;
}

const char* variableName(fmi3ValueReference vr) {
    return thermostat::variables[vr].name;
}

fmi3Float64* float64Entry(fmi3Instance handle, fmi3ValueReference vr) {
    return &asInstance(handle)->model.values[vr];
}

} // namespace hallblock::fmi3
