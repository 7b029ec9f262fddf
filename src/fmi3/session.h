// What every FMI 3.0 instance of our libraries holds beside its model: the
// state of the calling sequence, the importer's logger and which categories
// it enabled, and the copies of the name and the resource path. The room and
// the example thermostat each keep one in their record; the calls that are
// the same for both (logging, the calling sequence, the capabilities neither
// model has) work on it alone.
#ifndef HALLBLOCK_FMI3_SESSION_H
#define HALLBLOCK_FMI3_SESSION_H

#include <type_traits>

#include "fmi3/fmi3_types.h"

namespace hallblock::fmi3 {

// The states of the co-simulation calling sequence the models take part in:
// they have no event mode and no configuration mode. An fmi3Error leaves the
// instance terminated; it is told apart from fmi3Terminate only in messages.
enum class State { instantiated, initializationMode, stepMode, terminated, error };

// The log categories the model descriptions declare, in their order.
enum class Category { logStatusWarning, logStatusError };
constexpr int categoryCount = 2;

struct Logger {
    fmi3LogMessageCallback callback; // null: the importer takes no messages
    fmi3InstanceEnvironment environment;
    bool enabled[categoryCount];
};

struct Session {
    State state;
    // A value was set in StepMode since the last communication step: until
    // the next one, nothing may be read.
    bool setSinceStep;
    Logger logger;
    char* instanceName; // owned
    char* resourcePath; // owned, the native path as given; may be null
};

// Part of records created and freed as raw memory: it must stay plain data.
static_assert(std::is_trivially_copyable<Session>::value, "plain record");
static_assert(std::is_standard_layout<Session>::value, "plain record");

const char* stateName(State state);

// Defined by each library for its own record, for the calls the libraries
// share:
// - the token its model description publishes;
// - a new instance for arguments that passed the checks (newRecord of
//   instantiation.h makes it); null, after the message, without memory;
// - the session of the instance behind a handle that is not null;
// - the model of the instance as a new one has it (the session is the
//   shared calls' to restart).
const char* expectedToken();
fmi3Instance newInstance(const Logger& logger, fmi3String instanceName, fmi3String resourcePath);
Session* sessionOf(fmi3Instance handle);
void startAfresh(fmi3Instance handle);

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_SESSION_H
