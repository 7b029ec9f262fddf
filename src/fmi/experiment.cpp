// Experiment setup, mode changes, and the functions offered only as fixed
// answers. No call is refused on account of the order of calls.
#include "fmi2/fmi2_functions.h"
#include "model/room_model.h"
#include "shared/model_instance.h"

using hallblock::asInstance;

const char* fmi2GetTypesPlatform(void) {
    return fmi2TypesPlatform;
}

const char* fmi2GetVersion(void) {
    return fmi2Version;
}

fmi2Status fmi2SetDebugLogging(fmi2Component c, fmi2Boolean /*loggingOn*/, size_t /*nCategories*/,
                               const fmi2String /*categories*/[]) {
    // The library logs only its refusals, whatever the importer asks for.
    return c == nullptr ? fmi2Error : fmi2OK;
}

fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean /*toleranceDefined*/,
                               fmi2Real /*tolerance*/, fmi2Real /*startTime*/,
                               fmi2Boolean stopTimeDefined, fmi2Real stopTime) {
    if (c == nullptr) {
        return fmi2Error;
    }
    hallblock::ModelInstance* instance = asInstance(c);
    // Only a defined stop time is recorded; a later call without one keeps it.
    // The start time does not move the clock, which is never set back.
    if (stopTimeDefined == fmi2True) {
        instance->stopTime = stopTime;
        instance->stopTimeDefined = 1;
    }
    hallblock::applyParameterDefaults(instance);
    return fmi2OK;
}

fmi2Status fmi2EnterInitializationMode(fmi2Component c) {
    return c == nullptr ? fmi2Error : fmi2OK;
}

fmi2Status fmi2ExitInitializationMode(fmi2Component c) {
    if (c == nullptr) {
        return fmi2Error;
    }
    hallblock::initializeModel(asInstance(c));
    return fmi2OK;
}

// Recomputes the derived values from the current parameters; the parameters,
// the state and the clock stay where they are.
fmi2Status fmi2Reset(fmi2Component c) {
    return fmi2ExitInitializationMode(c);
}

fmi2Status fmi2Terminate(fmi2Component c) {
    return c == nullptr ? fmi2Error : fmi2OK;
}

namespace {

// The fixed answers write nothing through their output arguments.
fmi2Status fixedAnswer(fmi2Component c, fmi2Status answer) {
    return c == nullptr ? fmi2Error : answer;
}

} // namespace

fmi2Status fmi2GetStatus(fmi2Component c, const fmi2StatusKind /*s*/, fmi2Status* /*value*/) {
    return fixedAnswer(c, fmi2OK);
}

fmi2Status fmi2GetRealStatus(fmi2Component c, const fmi2StatusKind /*s*/, fmi2Real* /*value*/) {
    return fixedAnswer(c, fmi2OK);
}

fmi2Status fmi2GetIntegerStatus(fmi2Component c, const fmi2StatusKind /*s*/,
                                fmi2Integer* /*value*/) {
    return fixedAnswer(c, fmi2OK);
}

fmi2Status fmi2GetBooleanStatus(fmi2Component c, const fmi2StatusKind /*s*/,
                                fmi2Boolean* /*value*/) {
    return fixedAnswer(c, fmi2OK);
}

fmi2Status fmi2GetStringStatus(fmi2Component c, const fmi2StatusKind /*s*/, fmi2String* /*value*/) {
    return fixedAnswer(c, fmi2Discard);
}

fmi2Status fmi2GetFMUstate(fmi2Component c, fmi2FMUstate* /*FMUstate*/) {
    return fixedAnswer(c, fmi2Discard);
}

fmi2Status fmi2SetFMUstate(fmi2Component c, fmi2FMUstate /*FMUstate*/) {
    return fixedAnswer(c, fmi2Discard);
}

fmi2Status fmi2FreeFMUstate(fmi2Component c, fmi2FMUstate* /*FMUstate*/) {
    return fixedAnswer(c, fmi2Discard);
}

fmi2Status fmi2SerializedFMUstateSize(fmi2Component c, fmi2FMUstate /*FMUstate*/,
                                      size_t* /*size*/) {
    return fixedAnswer(c, fmi2Discard);
}

fmi2Status fmi2SerializeFMUstate(fmi2Component c, fmi2FMUstate /*FMUstate*/,
                                 fmi2Byte /*serializedState*/[], size_t /*size*/) {
    return fixedAnswer(c, fmi2Discard);
}

fmi2Status fmi2DeSerializeFMUstate(fmi2Component c, const fmi2Byte /*serializedState*/[],
                                   size_t /*size*/, fmi2FMUstate* /*FMUstate*/) {
    return fixedAnswer(c, fmi2Discard);
}

fmi2Status fmi2GetDirectionalDerivative(fmi2Component c,
                                        const fmi2ValueReference /*vUnknown_ref*/[],
                                        size_t /*nUnknown*/,
                                        const fmi2ValueReference /*vKnown_ref*/[],
                                        size_t /*nKnown*/, const fmi2Real /*dvKnown*/[],
                                        fmi2Real /*dvUnknown*/[]) {
    return fixedAnswer(c, fmi2Discard);
}

fmi2Status fmi2SetRealInputDerivatives(fmi2Component c, const fmi2ValueReference /*vr*/[],
                                       size_t /*nvr*/, const fmi2Integer /*order*/[],
                                       const fmi2Real /*value*/[]) {
    return fixedAnswer(c, fmi2Error);
}

fmi2Status fmi2GetRealOutputDerivatives(fmi2Component c, const fmi2ValueReference /*vr*/[],
                                        size_t /*nvr*/, const fmi2Integer /*order*/[],
                                        fmi2Real /*value*/[]) {
    return fixedAnswer(c, fmi2Error);
}

fmi2Status fmi2CancelStep(fmi2Component c) {
    return fixedAnswer(c, fmi2Error);
}
