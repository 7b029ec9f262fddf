// The communication step: whole integration steps from the clock to the end
// of the interval the importer names, in the loop of the FMI 2.0 library.
#include <math.h>

#include "fmi3/fmi3_functions.h"
#include "fmi3/instance.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"
#include "fmi3/step_arguments.h"
#include "shared/step_loop.h"

using hallblock::StepEnd;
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
    hallblock::ModelInstance* model = &m->model;
    if (!hallblock::fmi3::stepArgumentsAccepted(&m->session, model->time, communicationStepSize,
                                                eventHandlingNeeded, terminateSimulation,
                                                earlyReturn, lastSuccessfulTime)) {
        return fmi3Error;
    }
    // The communication point serves only to find the interval end: the clock
    // is never set from it, so the loop starts wherever the clock stands. A
    // NaN end, which would end the loop at once, is refused as an end the
    // clock never reaches.
    const double tEnd = currentCommunicationPoint + communicationStepSize;
    if (isnan(tEnd)) {
        return refuse(m, messages::unreachable, tEnd, model->time);
    }
    const StepEnd end = hallblock::stepTo(model, tEnd);
    // Steps already taken stay taken.
    *lastSuccessfulTime = model->time;
    switch (end) {
    case StepEnd::reached:
        m->session.setSinceStep = false;
        return fmi3OK;
    case StepEnd::unreachable:
        return refuse(m, messages::unreachable, tEnd, model->time);
    case StepEnd::pastStopTime:
        m->session.setSinceStep = false;
        return refuse(m, messages::stopTime, model->time, model->stopTime);
    }
    return fmi3Error;
}
