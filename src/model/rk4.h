// One fixed step of the classical fourth-order Runge-Kutta method.
#ifndef HALLBLOCK_MODEL_RK4_H
#define HALLBLOCK_MODEL_RK4_H

#include "fmi/model_instance.h"
#include "model/room_model.h"
#include "model/variables.h"

namespace hallblock {

// A run of steps on local values: the state, the clock, the inputs and the
// integrator's scratch stay in registers from step to step, and the record is
// read once before the first step and written once after the last. Between
// the two nobody may read or write the record. After endRk4Run the record
// holds, to the bit, what evaluating the table after every step would leave.
struct Rk4Run {
    RoomInputs inputs;
    fmi2Real stepSize;
    fmi2Real time;
    fmi2Real storedHeat;
    // The derivative of the latest evaluation, the next step's first slope.
    fmi2Real storedHeatRate;
    RoomEvaluation latest; // valid once a step is taken
    fmi2Real rk4Start;
    fmi2Real rk4K1;
    fmi2Real rk4K2;
    fmi2Real rk4K3;
    fmi2Real rk4K4;
    long steps;
};

namespace detail {
// The double nearest to 1/6: the weighted sum is multiplied by it, not divided
// by 6, and the weights 1, 2, 2, 1 come from adding the middle increments twice.
constexpr fmi2Real oneSixth = 0.16666666666666666;
} // namespace detail

inline Rk4Run beginRk4Run(const ModelInstance* instance) {
    Rk4Run run;
    run.inputs = readRoomInputs(instance);
    run.stepSize = instance->stepSize;
    run.time = instance->time;
    run.storedHeat = instance->values[storedHeat];
    run.storedHeatRate = instance->values[storedHeatRate];
    run.latest = RoomEvaluation{};
    run.rk4Start = instance->rk4Start;
    run.rk4K1 = instance->rk4K1;
    run.rk4K2 = instance->rk4K2;
    run.rk4K3 = instance->rk4K3;
    run.rk4K4 = instance->rk4K4;
    run.steps = 0;
    return run;
}

// Advances the stored heat and the clock by one stepSize and evaluates the
// equations at the new state.
inline void rk4Step(Rk4Run& run) {
    const fmi2Real h = run.stepSize;
    const fmi2Real t0 = run.time;

    run.rk4Start = run.storedHeat;
    // The first slope is the derivative of the last evaluation (the end of the
    // previous step, or initialization): an input written since then first
    // acts on the second slope.
    run.rk4K1 = run.storedHeatRate * h;

    // The clock stands at h * 0.5 + t0 for the two middle evaluations; the
    // equations do not read it.
    fmi2Real heat = run.rk4K1 * 0.5 + run.rk4Start;
    RoomEvaluation e = evaluateRoom(run.inputs, heat);

    run.rk4K2 = h * e.storedHeatRate;
    heat = run.rk4K2 * 0.5 + run.rk4Start;
    e = evaluateRoom(run.inputs, heat);

    run.rk4K3 = h * e.storedHeatRate;
    heat = run.rk4K3 + run.rk4Start;
    e = evaluateRoom(run.inputs, heat);

    run.rk4K4 = h * e.storedHeatRate;
    run.storedHeat =
        (((((run.rk4K2 + run.rk4K1) + run.rk4K2) + run.rk4K3) + run.rk4K3) + run.rk4K4) *
            detail::oneSixth +
        run.rk4Start;
    run.latest = evaluateRoom(run.inputs, run.storedHeat);
    run.storedHeatRate = run.latest.storedHeatRate;
    // From the clock at entry, not a multiple of the step: the clock carries the
    // rounding of its additions.
    run.time = h + t0;
    ++run.steps;
}

// Leaves the record as the run's last step leaves it; a run without a step
// leaves it untouched.
inline void endRk4Run(ModelInstance* instance, const Rk4Run& run) {
    if (run.steps == 0) {
        return;
    }
    instance->values[storedHeat] = run.storedHeat;
    writeRoomEvaluation(instance, run.inputs, run.latest);
    instance->rk4Start = run.rk4Start;
    instance->rk4K1 = run.rk4K1;
    instance->rk4K2 = run.rk4K2;
    instance->rk4K3 = run.rk4K3;
    instance->rk4K4 = run.rk4K4;
    instance->time = run.time;
}

} // namespace hallblock

#endif // HALLBLOCK_MODEL_RK4_H
