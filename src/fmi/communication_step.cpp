// The communication step: whole integration steps from the clock to the end
// of the interval the importer names.
#include <math.h>

#include "fmi/model_identity.h"
#include "fmi/model_instance.h"
#include "fmi2/fmi2_functions.h"
#include "model/rk4.h"
#include "model/room_model.h"

using hallblock::ModelInstance;

namespace {

void logError(const ModelInstance* instance, const char* format, fmi2Real a, fmi2Real b) {
    const fmi2CallbackFunctions* functions = instance->functions;
    if (functions != nullptr && functions->logger != nullptr) {
        functions->logger(nullptr, hallblock::modelIdentifier, fmi2Error, "error", format, a, b);
    }
}

// The clock only grows, by additions of the step. Once it is so large that an
// addition no longer moves it, it stands still for good; an interval end past
// that point, or an infinite one, would keep the loop running forever. The
// clock moves under every value below tEnd when it moves under the largest one.
bool reachable(fmi2Real tEnd, fmi2Real step) {
    if (isinf(tEnd)) {
        return false;
    }
    const fmi2Real lastBelow = nextafter(tEnd, -INFINITY);
    return lastBelow + step > lastBelow;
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
    if (tEnd > instance->time && !reachable(tEnd, instance->stepSize)) {
        logError(instance, "Unreachable communication interval end: %g from model time %g\n", tEnd,
                 instance->time);
        return fmi2Error;
    }
    // The steps run on local values and the table is written once, after the
    // last of them: nobody reads or writes the instance during the call, and
    // the table ends as evaluating it and updating the output after every step
    // would leave it.
    hallblock::Rk4Run run = hallblock::beginRk4Run(instance);
    bool pastStopTime = false;
    // A NaN on either side ends the loop at once.
    while (tEnd > run.time) {
        // Tested on the clock before each step, not on the interval end, so a
        // step may end past the stop time without a refusal.
        if (instance->stopTimeDefined != 0 && run.time > instance->stopTime) {
            pastStopTime = true;
            break;
        }
        hallblock::rk4Step(run);
    }
    if (run.steps > 0) {
        hallblock::endRk4Run(instance, run);
        hallblock::updateOutputs(instance);
    }
    if (pastStopTime) {
        logError(instance, "Exceeded model finish time: %g > %g\n", instance->time,
                 instance->stopTime);
        return fmi2Error;
    }
    return fmi2OK;
}
