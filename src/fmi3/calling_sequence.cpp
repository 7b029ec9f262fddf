/*
 * Gates calls by the session's state: an admitted call gets its session back, any other goes
 * through refuse.
 */
#include "fmi3/calling_sequence.h"

#include <math.h>

#include "fmi3/logging.h"
#include "fmi3/messages.h"

namespace hallblock::fmi3 {

Session* enterSession(fmi3Instance handle, const char* function, States allowed) {
    if (handle == nullptr) {
        return nullptr;
    }
    Session* session = sessionOf(handle);
    // Each state is one bit, so one AND tests the whole allowed set.
    if ((allowed & in(session->state)) == 0) {
        refuse(session, messages::notAllowed, function, stateName(session->state));
        return nullptr;
    }
    return session;
}

Session* enterInitialization(fmi3Instance handle, fmi3Float64 startTime) {
    Session* session = enterSession(handle, "fmi3EnterInitializationMode", in(State::instantiated));
    if (session == nullptr) {
        return nullptr;
    }
    // Checked before the state changes, so a NaN or infinite start never enters
    // InitializationMode.
    if (!isfinite(startTime)) {
        refuse(session, messages::startTime, startTime);
        return nullptr;
    }
    session->state = State::initializationMode;
    return session;
}

// Refuses whatever the state; format receives function as its only argument.
fmi3Status refuseCall(fmi3Instance handle, const char* format, const char* function) {
    if (handle == nullptr) {
        return fmi3Error;
    }
    return refuse(sessionOf(handle), format, function);
}

} // namespace hallblock::fmi3
