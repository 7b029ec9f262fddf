// Which calls each state allows. FMI 3.0 has a call that the state does not
// allow answered with fmi3Error, and the instance is then in the error state.
#ifndef HALLBLOCK_FMI3_CALLING_SEQUENCE_H
#define HALLBLOCK_FMI3_CALLING_SEQUENCE_H

#include "fmi3/session.h"

namespace hallblock::fmi3 {

using States = unsigned;

constexpr States in(State state) {
    return 1u << static_cast<unsigned>(state);
}

constexpr States anyState = in(State::instantiated) | in(State::initializationMode) |
                            in(State::stepMode) | in(State::terminated) | in(State::error);
// Where values may be read: from initialization on, and after the end for
// diagnosis.
constexpr States readable =
    in(State::initializationMode) | in(State::stepMode) | in(State::terminated) | in(State::error);
// Where values may be written, each according to its causality and
// variability.
constexpr States writable =
    in(State::instantiated) | in(State::initializationMode) | in(State::stepMode);

// The session of the instance behind the handle if its state allows the
// call; otherwise null, after the refusal has been reported and the instance
// left in the error state. A null handle is refused without a message.
Session* enterSession(fmi3Instance handle, const char* function, States allowed);

// What fmi3EnterInitializationMode does for every model: from the state
// Instantiated, with a finite start time, into InitializationMode. Otherwise
// null after the refusal.
Session* enterInitialization(fmi3Instance handle, fmi3Float64 startTime);

// The instance behind the handle, as enterSession admits it: a record of the
// library's own type, holding its session as `session`.
template <typename Record>
Record* enterAs(fmi3Instance handle, const char* function, States allowed) {
    return enterSession(handle, function, allowed) != nullptr ? static_cast<Record*>(handle)
                                                              : nullptr;
}

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_CALLING_SEQUENCE_H
