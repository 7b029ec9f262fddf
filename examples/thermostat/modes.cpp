// The thermostat's way through initialization and its communication step.
// The calls that touch the session alone are shared (src/fmi3).
#include <math.h>

#include "fmi3/fmi3_functions.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"
#include "fmi3/step_arguments.h"
#include "instance.h"

using hallblock::fmi3::in;
using hallblock::fmi3::refuse;
using hallblock::fmi3::State;
using hallblock::thermostat::enter;
using hallblock::thermostat::Instance;
namespace messages = hallblock::fmi3::messages;
namespace thermostat = hallblock::thermostat;

namespace {

// A band with a negative width would have the signal on and off at once.
constexpr char badHysteresis[] =
    "fmi3ExitInitializationMode: The hysteresis %g K is negative or not a number.";

} // namespace

// The clock starts at the start time. The thermostat has no end of its own:
// the stop time and the tolerance are not needed.
fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean /*toleranceDefined*/,
                                       fmi3Float64 /*tolerance*/, fmi3Float64 startTime,
                                       fmi3Boolean /*stopTimeDefined*/, fmi3Float64 /*stopTime*/) {
    if (hallblock::fmi3::enterInitialization(instance, startTime) == nullptr) {
        return fmi3Error;
    }
    thermostat::asInstance(instance)->model.values[thermostat::timeVariable] = startTime;
    return fmi3OK;
}

fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
    Instance* m = enter(instance, "fmi3ExitInitializationMode", in(State::initializationMode));
    if (m == nullptr) {
        return fmi3Error;
    }
    double* v = m->model.values;
    if (!(v[thermostat::hysteresis] >= 0.0)) {
        return refuse(m, badHysteresis, v[thermostat::hysteresis]);
    }
    v[thermostat::controlSignal] =
        thermostat::initialSignal(v[thermostat::temperature], v[thermostat::setpoint]);
    m->session.state = State::stepMode;
    m->session.setSinceStep = false;
    return fmi3OK;
}

// The signal follows the inputs as they were set before the step, so it has
// no direct feedthrough: what is set at t shows in the signal at t + h. The
// clock lands on the end of the interval exactly.
fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                      fmi3Float64 communicationStepSize,
                      fmi3Boolean /*noSetFMUStatePriorToCurrentPoint*/,
                      fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation,
                      fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime) {
    Instance* m = enter(instance, "fmi3DoStep", in(State::stepMode));
    if (m == nullptr) {
        return fmi3Error;
    }
    double* v = m->model.values;
    if (!hallblock::fmi3::stepArgumentsAccepted(
            &m->session, v[thermostat::timeVariable], communicationStepSize, eventHandlingNeeded,
            terminateSimulation, earlyReturn, lastSuccessfulTime)) {
        return fmi3Error;
    }
    const double tEnd = currentCommunicationPoint + communicationStepSize;
    if (!isfinite(tEnd)) {
        return refuse(m, messages::unreachable, tEnd, v[thermostat::timeVariable]);
    }
    v[thermostat::controlSignal] =
        thermostat::nextSignal(v[thermostat::controlSignal], v[thermostat::temperature],
                               v[thermostat::setpoint], v[thermostat::hysteresis]);
    v[thermostat::timeVariable] = tEnd;
    *lastSuccessfulTime = tEnd;
    m->session.setSinceStep = false;
    return fmi3OK;
}
