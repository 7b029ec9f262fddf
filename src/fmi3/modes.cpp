// The way of the room through initialization. The calls that touch the
// session alone are in session_calls.cpp.
#include "fmi3/fmi3_functions.h"
#include "fmi3/instance.h"
#include "model/room_model.h"

using hallblock::fmi3::enter;
using hallblock::fmi3::in;
using hallblock::fmi3::Instance;
using hallblock::fmi3::State;

// The start time is where the independent variable starts, so the clock is
// set to it. A stop time is recorded only when defined; the tolerance is of
// no use to a fixed-step method.
fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean /*toleranceDefined*/,
                                       fmi3Float64 /*tolerance*/, fmi3Float64 startTime,
                                       fmi3Boolean stopTimeDefined, fmi3Float64 stopTime) {
    if (hallblock::fmi3::enterInitialization(instance, startTime) == nullptr) {
        return fmi3Error;
    }
    Instance* m = hallblock::fmi3::asInstance(instance);
    if (stopTimeDefined) {
        m->model.stopTime = stopTime;
        m->model.stopTimeDefined = 1;
    }
    m->model.time = startTime;
    return fmi3OK;
}

fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
    Instance* m = enter(instance, "fmi3ExitInitializationMode", in(State::initializationMode));
    if (m == nullptr) {
        return fmi3Error;
    }
    hallblock::initializeModel(&m->model);
    m->session.state = State::stepMode;
    m->session.setSinceStep = false;
    return fmi3OK;
}
