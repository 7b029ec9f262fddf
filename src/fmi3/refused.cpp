// The functions of capabilities the model does not have: FMU state,
// derivatives, variable dependencies, clocks, and the Model Exchange and
// Scheduled Execution interfaces. The standard wants them all in the binary;
// each answers fmi3Error with the reason, writes nothing through its
// arguments and leaves the instance in the error state.
#include "fmi3/fmi3_functions.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"

using hallblock::fmi3::refuseCall;
namespace messages = hallblock::fmi3::messages;

// refuseCall does not look at the state, so the answer is the same in every state, Terminated
// included. A null instance gets fmi3Error without a message. The count is not set to zero, so the
// importer must not read it after the error.
fmi3Status fmi3GetNumberOfVariableDependencies(fmi3Instance instance,
                                               fmi3ValueReference /*valueReference*/,
                                               size_t* /*nDependencies*/) {
    return refuseCall(instance, messages::noDependencies, "fmi3GetNumberOfVariableDependencies");
}

// The arrays and nDependencies are not looked at, so asking for zero dependencies is refused as
// well. The parameter names stand in comments because an unnamed parameter draws no
// unused-parameter warning.
fmi3Status fmi3GetVariableDependencies(fmi3Instance instance, fmi3ValueReference /*dependent*/,
                                       size_t /*elementIndicesOfDependent*/[],
                                       fmi3ValueReference /*independents*/[],
                                       size_t /*elementIndicesOfIndependents*/[],
                                       fmi3DependencyKind /*dependencyKinds*/[],
                                       size_t /*nDependencies*/) {
    return refuseCall(instance, messages::noDependencies, "fmi3GetVariableDependencies");
}

// The literal fills the single %s of noFmuState, which gives "fmi3GetFMUState: The FMU cannot get
// or set its state." No state object is made and *FMUState keeps what it held, so there is nothing
// to pass on to the other state functions.
fmi3Status fmi3GetFMUState(fmi3Instance instance, fmi3FMUState* /*FMUState*/) {
    return refuseCall(instance, messages::noFmuState, "fmi3GetFMUState");
}

// Cannot serve to bring an instance back: the argument is ignored, and an instance that was in
// StepMode ends in State::error.
fmi3Status fmi3SetFMUState(fmi3Instance instance, fmi3FMUState /*FMUState*/) {
    return refuseCall(instance, messages::noFmuState, "fmi3SetFMUState");
}

// As fmi3GetFMUState hands out nothing, there is no memory to release here, and the pointer is
// neither followed nor nulled.
fmi3Status fmi3FreeFMUState(fmi3Instance instance, fmi3FMUState* /*FMUState*/) {
    return refuseCall(instance, messages::noFmuState, "fmi3FreeFMUState");
}

// *size keeps its earlier value, so it is no basis for allocating a buffer.
fmi3Status fmi3SerializedFMUStateSize(fmi3Instance instance, fmi3FMUState /*FMUState*/,
                                      size_t* /*size*/) {
    return refuseCall(instance, messages::noFmuState, "fmi3SerializedFMUStateSize");
}

fmi3Status fmi3SerializeFMUState(fmi3Instance instance, fmi3FMUState /*FMUState*/,
                                 fmi3Byte /*serializedState*/[], size_t /*size*/) {
    return refuseCall(instance, messages::noFmuState, "fmi3SerializeFMUState");
}

// The bytes are not parsed and no state is allocated; *FMUState is not even set to null.
fmi3Status fmi3DeserializeFMUState(fmi3Instance instance, const fmi3Byte /*serializedState*/[],
                                   size_t /*size*/, fmi3FMUState* /*FMUState*/) {
    return refuseCall(instance, messages::noFmuState, "fmi3DeserializeFMUState");
}

// The seed is not read and sensitivity is not zeroed, so after the error the array must not be
// taken for a zero derivative.
fmi3Status fmi3GetDirectionalDerivative(fmi3Instance instance,
                                        const fmi3ValueReference /*unknowns*/[],
                                        size_t /*nUnknowns*/, const fmi3ValueReference /*knowns*/[],
                                        size_t /*nKnowns*/, const fmi3Float64 /*seed*/[],
                                        size_t /*nSeed*/, fmi3Float64 /*sensitivity*/[],
                                        size_t /*nSensitivity*/) {
    return refuseCall(instance, messages::noDerivatives, "fmi3GetDirectionalDerivative");
}

// noDerivatives is shared by this, the directional and the output form; a change to its wording
// shows in all three.
fmi3Status fmi3GetAdjointDerivative(fmi3Instance instance, const fmi3ValueReference /*unknowns*/[],
                                    size_t /*nUnknowns*/, const fmi3ValueReference /*knowns*/[],
                                    size_t /*nKnowns*/, const fmi3Float64 /*seed*/[],
                                    size_t /*nSeed*/, fmi3Float64 /*sensitivity*/[],
                                    size_t /*nSensitivity*/) {
    return refuseCall(instance, messages::noDerivatives, "fmi3GetAdjointDerivative");
}

// The orders are not examined, so order 1 is refused like any higher one.
fmi3Status fmi3GetOutputDerivatives(fmi3Instance instance,
                                    const fmi3ValueReference /*valueReferences*/[],
                                    size_t /*nValueReferences*/, const fmi3Int32 /*orders*/[],
                                    fmi3Float64 /*values*/[], size_t /*nValues*/) {
    return refuseCall(instance, messages::noDerivatives, "fmi3GetOutputDerivatives");
}

// The value references are not checked here: an unknown one gets the noClocks message and not
// unknownReference. A request for zero clocks is an error too, unlike fmi3GetInt32, which accepts
// zero references with zero values in a state that allows reading.
fmi3Status fmi3GetIntervalDecimal(fmi3Instance instance,
                                  const fmi3ValueReference /*valueReferences*/[],
                                  size_t /*nValueReferences*/, fmi3Float64 /*intervals*/[],
                                  fmi3IntervalQualifier /*qualifiers*/[]) {
    return refuseCall(instance, messages::noClocks, "fmi3GetIntervalDecimal");
}

// Neither counters nor resolutions is written, so a quotient formed from them after the error
// would use whatever the caller had there.
fmi3Status fmi3GetIntervalFraction(fmi3Instance instance,
                                   const fmi3ValueReference /*valueReferences*/[],
                                   size_t /*nValueReferences*/, fmi3UInt64 /*counters*/[],
                                   fmi3UInt64 /*resolutions*/[],
                                   fmi3IntervalQualifier /*qualifiers*/[]) {
    return refuseCall(instance, messages::noClocks, "fmi3GetIntervalFraction");
}

fmi3Status fmi3GetShiftDecimal(fmi3Instance instance,
                               const fmi3ValueReference /*valueReferences*/[],
                               size_t /*nValueReferences*/, fmi3Float64 /*shifts*/[]) {
    return refuseCall(instance, messages::noClocks, "fmi3GetShiftDecimal");
}

fmi3Status fmi3GetShiftFraction(fmi3Instance instance,
                                const fmi3ValueReference /*valueReferences*/[],
                                size_t /*nValueReferences*/, fmi3UInt64 /*counters*/[],
                                fmi3UInt64 /*resolutions*/[]) {
    return refuseCall(instance, messages::noClocks, "fmi3GetShiftFraction");
}

// Here intervals is input, and it is dropped: nothing of it is stored in the instance.
fmi3Status fmi3SetIntervalDecimal(fmi3Instance instance,
                                  const fmi3ValueReference /*valueReferences*/[],
                                  size_t /*nValueReferences*/, const fmi3Float64 /*intervals*/[]) {
    return refuseCall(instance, messages::noClocks, "fmi3SetIntervalDecimal");
}

fmi3Status fmi3SetIntervalFraction(fmi3Instance instance,
                                   const fmi3ValueReference /*valueReferences*/[],
                                   size_t /*nValueReferences*/, const fmi3UInt64 /*counters*/[],
                                   const fmi3UInt64 /*resolutions*/[]) {
    return refuseCall(instance, messages::noClocks, "fmi3SetIntervalFraction");
}

fmi3Status fmi3SetShiftDecimal(fmi3Instance instance,
                               const fmi3ValueReference /*valueReferences*/[],
                               size_t /*nValueReferences*/, const fmi3Float64 /*shifts*/[]) {
    return refuseCall(instance, messages::noClocks, "fmi3SetShiftDecimal");
}

fmi3Status fmi3SetShiftFraction(fmi3Instance instance,
                                const fmi3ValueReference /*valueReferences*/[],
                                size_t /*nValueReferences*/, const fmi3UInt64 /*counters*/[],
                                const fmi3UInt64 /*resolutions*/[]) {
    return refuseCall(instance, messages::noClocks, "fmi3SetShiftFraction");
}

// Refused for want of clocks, not of event mode: the log says "fmi3EvaluateDiscreteStates: The FMU
// has no clocks."
fmi3Status fmi3EvaluateDiscreteStates(fmi3Instance instance) {
    return refuseCall(instance, messages::noClocks, "fmi3EvaluateDiscreteStates");
}

// Sends the same message as fmi3EnterEventMode and fmi3EnterStepMode in modes.cpp. The six outputs
// stay unwritten, so a loop that repeats while discreteStatesNeedUpdate is true has to test the
// status first, or it would run on a stale flag.
fmi3Status fmi3UpdateDiscreteStates(fmi3Instance instance,
                                    fmi3Boolean* /*discreteStatesNeedUpdate*/,
                                    fmi3Boolean* /*terminateSimulation*/,
                                    fmi3Boolean* /*nominalsOfContinuousStatesChanged*/,
                                    fmi3Boolean* /*valuesOfContinuousStatesChanged*/,
                                    fmi3Boolean* /*nextEventTimeDefined*/,
                                    fmi3Float64* /*nextEventTime*/) {
    return refuseCall(instance, messages::noEventMode, "fmi3UpdateDiscreteStates");
}

// Model Exchange: never instantiated, so these see no instance of theirs.
fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance) {
    // A Co-Simulation instance passed here by mistake pays with its state: one in StepMode goes to
    // State::error, and fmi3Terminate admits StepMode alone.
    return refuseCall(instance, messages::coSimulationOnly, "fmi3EnterContinuousTimeMode");
}

fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance,
                                       fmi3Boolean /*noSetFMUStatePriorToCurrentPoint*/,
                                       fmi3Boolean* /*enterEventMode*/,
                                       fmi3Boolean* /*terminateSimulation*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3CompletedIntegratorStep");
}

// model.time is not touched. It is set from startTime in fmi3EnterInitializationMode, and even a
// time equal to the present one is refused here.
fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 /*time*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3SetTime");
}

fmi3Status fmi3SetContinuousStates(fmi3Instance instance, const fmi3Float64 /*continuousStates*/[],
                                   size_t /*nContinuousStates*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3SetContinuousStates");
}

fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance, fmi3Float64 /*derivatives*/[],
                                             size_t /*nContinuousStates*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3GetContinuousStateDerivatives");
}

fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64 /*eventIndicators*/[],
                                  size_t /*nEventIndicators*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3GetEventIndicators");
}

fmi3Status fmi3GetContinuousStates(fmi3Instance instance, fmi3Float64 /*continuousStates*/[],
                                   size_t /*nContinuousStates*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3GetContinuousStates");
}

fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance, fmi3Float64 /*nominals*/[],
                                             size_t /*nContinuousStates*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3GetNominalsOfContinuousStates");
}

// Answers with an error and not with a count of 0, so an importer cannot use the call to learn
// that there are no indicators.
fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance instance, size_t* /*nEventIndicators*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3GetNumberOfEventIndicators");
}

fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance, size_t* /*nContinuousStates*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3GetNumberOfContinuousStates");
}

// Belongs to Scheduled Execution, not to Model Exchange. The clock reference is not checked, and
// the message is coSimulationOnly and not noClocks, so the log names the interface type as the
// reason.
fmi3Status fmi3ActivateModelPartition(fmi3Instance instance, fmi3ValueReference /*clockReference*/,
                                      fmi3Float64 /*activationTime*/) {
    return refuseCall(instance, messages::coSimulationOnly, "fmi3ActivateModelPartition");
}
