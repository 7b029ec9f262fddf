// The record behind every fmi3Instance handle. It holds the room model's own
// record, on which the routines of src/model run unchanged, and around it
// what FMI 3.0 asks of an instance on top: the state of the calling
// sequence, the importer's logger and which categories it enabled, and the
// copies of the name and the resource path.
#ifndef HALLBLOCK_FMI3_INSTANCE_H
#define HALLBLOCK_FMI3_INSTANCE_H

#include <type_traits>

#include "fmi3/fmi3_types.h"
#include "shared/model_instance.h"

namespace hallblock::fmi3 {

// The states of the co-simulation calling sequence this model takes part in:
// it has no event mode and no configuration mode. An fmi3Error leaves the
// instance terminated; it is told apart from fmi3Terminate only in messages.
enum class State { instantiated, initializationMode, stepMode, terminated, error };

// The log categories the model description declares, in its order.
enum class Category { logStatusWarning, logStatusError };
constexpr int categoryCount = 2;

struct Logger {
    fmi3LogMessageCallback callback; // null: the importer takes no messages
    fmi3InstanceEnvironment environment;
    bool enabled[categoryCount];
};

struct Instance {
    ModelInstance model;
    State state;
    // A value was set in StepMode since the last communication step: until
    // the next one, nothing may be read.
    bool setSinceStep;
    Logger logger;
    char* instanceName; // owned
    char* resourcePath; // owned, the native path as given; may be null
};

// Created and freed as raw memory: it must stay plain data.
static_assert(std::is_trivially_copyable<Instance>::value, "plain record");
static_assert(std::is_standard_layout<Instance>::value, "plain record");

inline Instance* asInstance(fmi3Instance instance) {
    return static_cast<Instance*>(instance);
}

const char* stateName(State state);

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_INSTANCE_H
