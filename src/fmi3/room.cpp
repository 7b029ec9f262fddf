// The room's record and variables behind the calls shared with other models
// (instantiation.cpp, variable_access.cpp): every variable a Float64, entries
// 0 to 26 of the value table, and the clock as the independent variable.
#include <string.h>

#include "fmi3/float64_variables.h"
#include "fmi3/independent_variable.h"
#include "fmi3/instance.h"
#include "fmi3/instantiation.h"
#include "model/room_model.h"
#include "model/variables.h"
#include "shared/model_identity.h"

namespace hallblock::fmi3 {

const char* expectedToken() {
    return modelGuid;
}

fmi3Instance newInstance(const Logger& logger, fmi3String instanceName, fmi3String resourcePath) {
    return newRecord<Instance>(logger, instanceName, resourcePath);
}

Session* sessionOf(fmi3Instance handle) {
    return &asInstance(handle)->session;
}

void startAfresh(fmi3Instance handle) {
    // The model's record as a new one has it: every entry 0, the clock at 0,
    // the integrator's scratch cleared, no stop time; then the defaults, so
    // that values the importer sets before initialization are kept.
    Instance* instance = asInstance(handle);
    memset(static_cast<void*>(&instance->model), 0, sizeof instance->model);
    instance->model.stepSize = integrationStep;
    applyParameterDefaults(&instance->model);
}

bool declared(fmi3ValueReference vr) {
    return vr < variableCount || vr == timeReference;
}

// Before and during initialization the start values (initial exact) may be
// set; in StepMode the inputs and the tunable parameters. The independent
// variable is never set.
bool settable(fmi3ValueReference vr, State state) {
    if (vr >= variableCount) {
        return false;
    }
    const Variable& v = variables[vr];
    switch (state) {
    case State::instantiated:
    case State::initializationMode:
        return v.initial == Initial::exact;
    case State::stepMode:
        return v.causality == Causality::input ||
               (v.causality == Causality::parameter && v.variability == Variability::tunable);
    case State::terminated:
    case State::error:
        break;
    }
    return false;
}

const char* variableName(fmi3ValueReference vr) {
    return vr < variableCount ? variables[vr].name : timeName;
}

fmi3Float64* float64Entry(fmi3Instance handle, fmi3ValueReference vr) {
    ModelInstance& model = asInstance(handle)->model;
    return vr == timeReference ? &model.time : &model.values[vr];
}

} // namespace hallblock::fmi3
