// The communication step: whole integration steps from the clock to the end
// of the interval the importer names.
#include "fmi/messages.h"
#include "fmi2/fmi2_functions.h"
#include "shared/model_identity.h"
#include "shared/model_instance.h"
#include "shared/step_loop.h"

using hallblock::ModelInstance;
using hallblock::StepEnd;

namespace {

// Both refusals of a step are logged with the model identifier and a null
// environment.
void logRefusal(const ModelInstance* instance, hallblock::Refusal refusal, fmi2Real a, fmi2Real b) {
    const fmi2CallbackFunctions* functions = instance->functions;
    if (functions != nullptr && functions->logger != nullptr) {
        functions->logger(nullptr, hallblock::modelIdentifier, fmi2Error, "error",
                          hallblock::messageFormat(refusal), a, b);
    }
}

} // namespace

fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint,
                      fmi2Real communicationStepSize,
                      fmi2Boolean /*noSetFMUStatePriorToCurrentPoint*/) {
    if (c == nullptr) {
        return fmi2Error;
    }
    ModelInstance* instance = hallblock::asInstance(c);
    if (communicationStepSize == 0.0) {
        return fmi2OK;
    }
    // The communication point serves only to find the interval end: the clock
    // is never set from it, so the loop starts wherever the clock stands.
    const fmi2Real tEnd = currentCommunicationPoint + communicationStepSize;
    switch (hallblock::stepTo(instance, tEnd)) {
    case StepEnd::reached:
        return fmi2OK;
    case StepEnd::unreachable:
        logRefusal(instance, hallblock::Refusal::unreachableIntervalEnd, tEnd, instance->time);
        return fmi2Error;
    case StepEnd::pastStopTime:
        logRefusal(instance, hallblock::Refusal::stopTimeExceeded, instance->time,
                   instance->stopTime);
        return fmi2Error;
    }
    return fmi2Error;
}
