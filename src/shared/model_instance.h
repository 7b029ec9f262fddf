// The record behind every fmi2Component handle. It holds all that one
// simulation needs, so instances never share mutable state.
#ifndef HALLBLOCK_SHARED_MODEL_INSTANCE_H
#define HALLBLOCK_SHARED_MODEL_INSTANCE_H

#include <type_traits>

#include "fmi2/fmi2_types.h"

namespace hallblock {

struct ModelInstance {
    // The importer's record, not a copy: it stays in place until fmi2FreeInstance.
    const fmi2CallbackFunctions* functions;
    char* instanceName; // owned, from the importer's allocator
    char* resourcePath; // owned, may be null
    fmi2Real stopTime;  // valid only when stopTimeDefined is 1
    fmi2Integer stopTimeDefined;
    fmi2Real stepSize; // the fixed integration step
    fmi2Real time;     // the model clock; only the integrator moves it
    fmi2Real values[28];
    // Scratch of the integrator: the state at the start of a step and its four
    // increments, each already multiplied by the step.
    fmi2Real rk4Start;
    fmi2Real rk4K1;
    fmi2Real rk4K2;
    fmi2Real rk4K3;
    fmi2Real rk4K4;
};

// Created by filling zero bytes and freed as raw memory: it must stay plain data.
static_assert(std::is_trivially_copyable<ModelInstance>::value, "plain record");
static_assert(std::is_standard_layout<ModelInstance>::value, "plain record");

constexpr fmi2Real integrationStep = 0.01;

inline ModelInstance* asInstance(fmi2Component c) {
    return static_cast<ModelInstance*>(c);
}

} // namespace hallblock

#endif // HALLBLOCK_SHARED_MODEL_INSTANCE_H
