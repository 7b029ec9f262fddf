/*
 * Checks a step's arguments and presets its results, leaving the session in the error state
 * whenever it answers false.
 */
#include "fmi3/step_arguments.h"

#include "fmi3/logging.h"
#include "fmi3/messages.h"

namespace hallblock::fmi3 {

bool stepArgumentsAccepted(Session* session, fmi3Float64 time, fmi3Float64 communicationStepSize,
                           fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation,
                           fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime) {
    // Checked before the first write, so one null pointer leaves the other results untouched.
    if (eventHandlingNeeded == nullptr || terminateSimulation == nullptr ||
        earlyReturn == nullptr || lastSuccessfulTime == nullptr) {
        refuse(session, messages::missingArray, "fmi3DoStep");
        return false;
    }
    *eventHandlingNeeded = false;
    *terminateSimulation = false;
    *earlyReturn = false;
    *lastSuccessfulTime = time;
    // The negated test also refuses NaN, for which the comparison is false; positive infinity
    // passes.
    if (!(communicationStepSize > 0.0)) {
        refuse(session, messages::stepSize, communicationStepSize);
        return false;
    }
    return true;
}

} // namespace hallblock::fmi3
