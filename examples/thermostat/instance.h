// The record behind every fmi3Instance handle of the thermostat: the model's
// values and the session the shared FMI 3.0 calls of src/fmi3 work on.
#ifndef HALLBLOCK_THERMOSTAT_INSTANCE_H
#define HALLBLOCK_THERMOSTAT_INSTANCE_H

#include <type_traits>

#include "fmi3/calling_sequence.h"
#include "fmi3/session.h"
#include "thermostat.h"

namespace hallblock::thermostat {

struct Instance {
    Thermostat model;
    fmi3::Session session;
};

// Created and freed as raw memory: it must stay plain data.
static_assert(std::is_trivially_copyable<Instance>::value, "plain record");
static_assert(std::is_standard_layout<Instance>::value, "plain record");

inline Instance* asInstance(fmi3Instance handle) {
    return static_cast<Instance*>(handle);
}

inline Instance* enter(fmi3Instance handle, const char* function, fmi3::States allowed) {
    return fmi3::enterAs<Instance>(handle, function, allowed);
}

} // namespace hallblock::thermostat

#endif // HALLBLOCK_THERMOSTAT_INSTANCE_H
