// The communication step: whole integration steps from the clock to the end
// of the interval the importer names, as in the FMI 2.0 library.
#include <math.h>

#include "fmi/step_loop.h"
#include "fmi3/calling_sequence.h"
#include "fmi3/fmi3_functions.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"
#include "model/rk4.h"
#include "model/room_model.h"

using hallblock::fmi3::Instance;
using hallblock::fmi3::refuse;
namespace messages = hallblock::fmi3::messages;

fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                      fmi3Float64 communicationStepSize,
                      fmi3Boolean /*noSetFMUStatePriorToCurrentPoint*/,
                      fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation,
                      fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime) {
    Instance* m = hallblock::fmi3::enter(instance, "fmi3DoStep",
                                         hallblock::fmi3::in(hallblock::fmi3::State::stepMode));
    if (m == nullptr) {
        return fmi3Error;
    }
    if (eventHandlingNeeded == nullptr || terminateSimulation == nullptr ||
        earlyReturn == nullptr || lastSuccessfulTime == nullptr) {
        return refuse(m, messages::missingArray, "fmi3DoStep");
    }
    hallblock::ModelInstance* model = &m->model;
    // The model never needs an event, never asks to stop and always covers
    // the whole interval.
    *eventHandlingNeeded = false;
    *terminateSimulation = false;
    *earlyReturn = false;
    *lastSuccessfulTime = model->time;
    if (!(communicationStepSize > 0.0)) {
        return refuse(m, messages::stepSize, communicationStepSize);
    }
    // The communication point serves only to find the interval end: the clock
    // is never set from it, so the loop starts wherever the clock stands. An
    // end the clock never reaches, with no stop time to end the loop first,
    // would keep the call running forever: refused before any step.
    const double tEnd = currentCommunicationPoint + communicationStepSize;
    if (isnan(tEnd) || !hallblock::loopEnds(model, tEnd)) {
        return refuse(m, messages::unreachable, tEnd, model->time);
    }
    m->setSinceStep = false;
    // The stop time is tested on the clock before each step, not on the
    // interval end, so a step may end past the stop time without a refusal.
    // Steps already taken stay taken. As in the FMI 2.0 library, the test is
    // made as soon as the clock has moved, so that every pass of the loop
    // runs a whole step.
    bool past = hallblock::pastStopTime(model);
    while (tEnd > model->time) {
        if (past) {
            *lastSuccessfulTime = model->time;
            return refuse(m, messages::stopTime, model->time, model->stopTime);
        }
        hallblock::rk4Step(model);
        hallblock::updateOutputs(model);
        past = hallblock::pastStopTime(model);
    }
    *lastSuccessfulTime = model->time;
    return fmi3OK;
}
