// The communication step: whole integration steps from the clock to the end
// of the interval the importer names.
#include "fmi/messages.h"
#include "fmi/model_identity.h"
#include "fmi/model_instance.h"
#include "fmi/step_loop.h"
#include "fmi2/fmi2_functions.h"
#include "model/rk4.h"
#include "model/room_model.h"

using hallblock::loopEnds;
using hallblock::ModelInstance;
using hallblock::pastStopTime;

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
    // An end the clock never reaches, with no stop time to end the loop before
    // it, would keep the call running forever: refused before any step.
    if (tEnd > instance->time && !loopEnds(instance, tEnd)) {
        logRefusal(instance, hallblock::Refusal::unreachableIntervalEnd, tEnd, instance->time);
        return fmi2Error;
    }
    // The stop time is tested on the clock before each step, not on the
    // interval end, so a step may end past the stop time without a refusal.
    // The test is made as soon as the clock has moved: then every pass of the
    // loop runs a whole step, and the optimizer takes what the equations
    // compute from the parameters alone out of the loop.
    bool past = pastStopTime(instance);
    // A NaN on either side ends the loop at once.
    while (tEnd > instance->time) {
        if (past) {
            logRefusal(instance, hallblock::Refusal::stopTimeExceeded, instance->time,
                       instance->stopTime);
            return fmi2Error;
        }
        hallblock::rk4Step(instance);
        hallblock::updateOutputs(instance);
        past = pastStopTime(instance);
    }
    return fmi2OK;
}
