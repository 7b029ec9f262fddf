// The record behind every fmi3Instance handle of the room. It holds the room
// model's own record, on which the routines of src/model run unchanged, and
// beside it the session FMI 3.0 asks of an instance on top.
#ifndef HALLBLOCK_FMI3_INSTANCE_H
#define HALLBLOCK_FMI3_INSTANCE_H

#include <type_traits>

#include "fmi3/calling_sequence.h"
#include "fmi3/session.h"
#include "shared/model_instance.h"

namespace hallblock::fmi3 {

struct Instance {
    ModelInstance model;
    Session session;
};

// Created and freed as raw memory: it must stay plain data.
static_assert(std::is_trivially_copyable<Instance>::value, "plain record");
static_assert(std::is_standard_layout<Instance>::value, "plain record");

inline Instance* asInstance(fmi3Instance instance) {
    return static_cast<Instance*>(instance);
}

inline Instance* enter(fmi3Instance handle, const char* function, States allowed) {
    return enterAs<Instance>(handle, function, allowed);
}

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_INSTANCE_H
