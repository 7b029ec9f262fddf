// The communication step: whole integration steps from the clock to the end
// of the interval the importer names, as in the FMI 2.0 library.
#include <math.h>

#include "fmi3/calling_sequence.h"
#include "fmi3/fmi3_functions.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"
#include "model/rk4.h"
#include "model/room_model.h"

using hallblock::fmi3::Instance;
using hallblock::fmi3::refuse;
namespace messages = hallblock::fmi3::messages;

namespace {

// The clock only grows, by additions of the step. Once it is so large that an
// addition no longer moves it, it stands still for good; an interval end past
// that point, an infinite one or NaN would never be reached. The clock moves
// under every value below tEnd when it moves under the largest one.
bool reachable(double tEnd, double step) {
    if (!isfinite(tEnd)) {
        return false;
    }
    const double lastBelow = nextafter(tEnd, -INFINITY);
    return lastBelow + step > lastBelow;
}

// One integration step of the model and the output after it.
void integrationStep(hallblock::ModelInstance* model) {
    hallblock::Rk4Run run = hallblock::beginRk4Run(model);
    hallblock::rk4Step(run);
    hallblock::endRk4Run(model, run);
    hallblock::updateOutputs(model);
}

} // namespace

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
    // is never set from it, so the loop starts wherever the clock stands.
    const double tEnd = currentCommunicationPoint + communicationStepSize;
    if (!reachable(tEnd, model->stepSize)) {
        return refuse(m, messages::unreachable, tEnd, model->time);
    }
    m->setSinceStep = false;
    while (tEnd > model->time) {
        // Tested on the clock before each step, not on the interval end, so a
        // step may end past the stop time without a refusal. Steps already
        // taken stay taken.
        if (model->stopTimeDefined != 0 && model->time > model->stopTime) {
            *lastSuccessfulTime = model->time;
            return refuse(m, messages::stopTime, model->time, model->stopTime);
        }
        integrationStep(model);
    }
    *lastSuccessfulTime = model->time;
    return fmi3OK;
}
