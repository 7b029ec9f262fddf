// Reading and writing variables by value reference, for a model whose
// variables are all Float64 (float64_variables.h says what each library
// tells of its own). What may be written depends on the state and on the
// variable's causality and variability. A refused request reads or writes
// nothing.
#include "fmi3/calling_sequence.h"
#include "fmi3/float64_variables.h"
#include "fmi3/fmi3_functions.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"

using hallblock::fmi3::refuse;
using hallblock::fmi3::Session;
using hallblock::fmi3::State;
namespace messages = hallblock::fmi3::messages;

namespace {

// The checks common to reading and writing; on a refusal the instance is in
// the error state.
bool wellFormed(Session* m, const char* function, const fmi3ValueReference valueReferences[],
                size_t nValueReferences, const void* values, size_t nValues) {
    if (nValues != nValueReferences) {
        refuse(m, messages::countMismatch, function, nValues, nValueReferences);
        return false;
    }
    if (nValueReferences == 0) {
        return true;
    }
    if (valueReferences == nullptr || values == nullptr) {
        refuse(m, messages::missingArray, function);
        return false;
    }
    for (size_t i = 0; i < nValueReferences; ++i) {
        if (!hallblock::fmi3::declared(valueReferences[i])) {
            refuse(m, messages::unknownReference, function, valueReferences[i]);
            return false;
        }
    }
    return true;
}

// The typed access for the types the model has no variable of: no value
// is all there is to read or write.
fmi3Status noVariableOfType(fmi3Instance instance, const char* function,
                            hallblock::fmi3::States allowed, size_t nValueReferences,
                            size_t nValues) {
    Session* m = hallblock::fmi3::enterSession(instance, function, allowed);
    if (m == nullptr) {
        return fmi3Error;
    }
    if (nValueReferences == 0 && nValues == 0) {
        return fmi3OK;
    }
    return refuse(m, messages::noVariableOfType, function);
}

} // namespace

fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, fmi3Float64 values[], size_t nValues) {
    const char* function = "fmi3GetFloat64";
    Session* m = hallblock::fmi3::enterSession(instance, function, hallblock::fmi3::readable);
    if (m == nullptr) {
        return fmi3Error;
    }
    // In StepMode a read must not follow a write before the next step.
    if (m->state == State::stepMode && m->setSinceStep) {
        return refuse(m, messages::readAfterSet, function);
    }
    if (!wellFormed(m, function, valueReferences, nValueReferences, values, nValues)) {
        return fmi3Error;
    }
    for (size_t i = 0; i < nValueReferences; ++i) {
        values[i] = *hallblock::fmi3::float64Entry(instance, valueReferences[i]);
    }
    return fmi3OK;
}

// Walks the elements in order, so the later of two writes to one entry wins.
// A write changes the entry alone: derived entries follow at the next
// evaluation.
fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, const fmi3Float64 values[], size_t nValues) {
    const char* function = "fmi3SetFloat64";
    Session* m = hallblock::fmi3::enterSession(instance, function, hallblock::fmi3::writable);
    if (m == nullptr) {
        return fmi3Error;
    }
    if (!wellFormed(m, function, valueReferences, nValueReferences, values, nValues)) {
        return fmi3Error;
    }
    for (size_t i = 0; i < nValueReferences; ++i) {
        if (!hallblock::fmi3::settable(valueReferences[i], m->state)) {
            return refuse(m, messages::notSettable, function,
                          hallblock::fmi3::variableName(valueReferences[i]),
                          hallblock::fmi3::stateName(m->state));
        }
    }
    for (size_t i = 0; i < nValueReferences; ++i) {
        *hallblock::fmi3::float64Entry(instance, valueReferences[i]) = values[i];
    }
    if (m->state == State::stepMode && nValueReferences != 0) {
        m->setSinceStep = true;
    }
    return fmi3OK;
}

#define HALLBLOCK_FMI3_NO_VARIABLES(T, E)                                                          \
    fmi3Status fmi3Get##T(fmi3Instance instance, const fmi3ValueReference /*valueReferences*/[],   \
                          size_t nValueReferences, E /*values*/[], size_t nValues) {               \
        return noVariableOfType(instance, "fmi3Get" #T, hallblock::fmi3::readable,                 \
                                nValueReferences, nValues);                                        \
    }                                                                                              \
    fmi3Status fmi3Set##T(fmi3Instance instance, const fmi3ValueReference /*valueReferences*/[],   \
                          size_t nValueReferences, const E /*values*/[], size_t nValues) {         \
        return noVariableOfType(instance, "fmi3Set" #T, hallblock::fmi3::writable,                 \
                                nValueReferences, nValues);                                        \
    }
HALLBLOCK_FMI3_NO_VARIABLES(Float32, fmi3Float32)
HALLBLOCK_FMI3_NO_VARIABLES(Int8, fmi3Int8)
HALLBLOCK_FMI3_NO_VARIABLES(UInt8, fmi3UInt8)
HALLBLOCK_FMI3_NO_VARIABLES(Int16, fmi3Int16)
HALLBLOCK_FMI3_NO_VARIABLES(UInt16, fmi3UInt16)
HALLBLOCK_FMI3_NO_VARIABLES(Int32, fmi3Int32)
HALLBLOCK_FMI3_NO_VARIABLES(UInt32, fmi3UInt32)
HALLBLOCK_FMI3_NO_VARIABLES(Int64, fmi3Int64)
HALLBLOCK_FMI3_NO_VARIABLES(UInt64, fmi3UInt64)
HALLBLOCK_FMI3_NO_VARIABLES(Boolean, fmi3Boolean)
#undef HALLBLOCK_FMI3_NO_VARIABLES

// Strings, binaries and clocks are not supported at all.
fmi3Status fmi3GetString(fmi3Instance instance, const fmi3ValueReference /*valueReferences*/[],
                         size_t /*nValueReferences*/, fmi3String /*values*/[], size_t /*nValues*/) {
    return hallblock::fmi3::refuseCall(instance, messages::noVariableOfType, "fmi3GetString");
}

fmi3Status fmi3SetString(fmi3Instance instance, const fmi3ValueReference /*valueReferences*/[],
                         size_t /*nValueReferences*/, const fmi3String /*values*/[],
                         size_t /*nValues*/) {
    return hallblock::fmi3::refuseCall(instance, messages::noVariableOfType, "fmi3SetString");
}

fmi3Status fmi3GetBinary(fmi3Instance instance, const fmi3ValueReference /*valueReferences*/[],
                         size_t /*nValueReferences*/, size_t /*valueSizes*/[],
                         fmi3Binary /*values*/[], size_t /*nValues*/) {
    return hallblock::fmi3::refuseCall(instance, messages::noVariableOfType, "fmi3GetBinary");
}

fmi3Status fmi3SetBinary(fmi3Instance instance, const fmi3ValueReference /*valueReferences*/[],
                         size_t /*nValueReferences*/, const size_t /*valueSizes*/[],
                         const fmi3Binary /*values*/[], size_t /*nValues*/) {
    return hallblock::fmi3::refuseCall(instance, messages::noVariableOfType, "fmi3SetBinary");
}

fmi3Status fmi3GetClock(fmi3Instance instance, const fmi3ValueReference /*valueReferences*/[],
                        size_t /*nValueReferences*/, fmi3Clock /*values*/[]) {
    return hallblock::fmi3::refuseCall(instance, messages::noClocks, "fmi3GetClock");
}

fmi3Status fmi3SetClock(fmi3Instance instance, const fmi3ValueReference /*valueReferences*/[],
                        size_t /*nValueReferences*/, const fmi3Clock /*values*/[]) {
    return hallblock::fmi3::refuseCall(instance, messages::noClocks, "fmi3SetClock");
}
