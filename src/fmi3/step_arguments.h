// The part of fmi3DoStep that is the same for every model of ours.
#ifndef HALLBLOCK_FMI3_STEP_ARGUMENTS_H
#define HALLBLOCK_FMI3_STEP_ARGUMENTS_H

#include "fmi3/logging.h"
#include "fmi3/messages.h"
#include "fmi3/session.h"

namespace hallblock::fmi3 {

// Checks the arguments of a step from the clock `time`: the four results are
// written (the models never need an event, never ask to stop and always cover
// the whole interval; the last successful time is the clock until the step
// is taken) and the step size must be positive. On a refusal, false with the
// instance in the error state. Inline, as every step makes it; the refusals
// go out of line.
inline bool stepArgumentsAccepted(Session* session, fmi3Float64 time,
                                  fmi3Float64 communicationStepSize,
                                  fmi3Boolean* eventHandlingNeeded,
                                  fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn,
                                  fmi3Float64* lastSuccessfulTime) {
    if (eventHandlingNeeded == nullptr || terminateSimulation == nullptr ||
        earlyReturn == nullptr || lastSuccessfulTime == nullptr) {
        refuse(session, messages::missingArray, "fmi3DoStep");
        return false;
    }
    *eventHandlingNeeded = false;
    *terminateSimulation = false;
    *earlyReturn = false;
    *lastSuccessfulTime = time;
    if (!(communicationStepSize > 0.0)) {
        refuse(session, messages::stepSize, communicationStepSize);
        return false;
    }
    return true;
}

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_STEP_ARGUMENTS_H
