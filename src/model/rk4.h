// One fixed step of the classical fourth-order Runge-Kutta method.
#ifndef HALLBLOCK_MODEL_RK4_H
#define HALLBLOCK_MODEL_RK4_H

#include "model/room_model.h"
#include "model/variables.h"
#include "shared/model_instance.h"

namespace hallblock {

namespace detail {
// The double nearest to 1/6: the weighted sum is multiplied by it, not divided
// by 6, and the weights 1, 2, 2, 1 come from adding the middle increments twice.
constexpr fmi2Real oneSixth = 0.16666666666666666;
} // namespace detail

// Advances the stored heat and the clock by one stepSize, with the record's
// scratch fields, and leaves the table evaluated at the new state, so that its
// derivative is the first slope of the next step. Inline, like the equations,
// so that the communication step's loop is one piece for the optimizer.
inline void rk4Step(ModelInstance* instance) {
    fmi2Real* v = instance->values;
    const fmi2Real h = instance->stepSize;
    const fmi2Real t0 = instance->time;

    instance->rk4Start = v[storedHeat];
    // The derivative of the last evaluation (the end of the previous step, or
    // initialization), not a fresh one: an input written since then first
    // acts on the second slope.
    instance->rk4K1 = v[storedHeatRate] * h;

    v[storedHeat] = instance->rk4K1 * 0.5 + instance->rk4Start;
    instance->time = h * 0.5 + t0;
    evaluateEquations(instance);

    instance->rk4K2 = h * v[storedHeatRate];
    v[storedHeat] = instance->rk4K2 * 0.5 + instance->rk4Start;
    evaluateEquations(instance);

    instance->rk4K3 = h * v[storedHeatRate];
    v[storedHeat] = instance->rk4K3 + instance->rk4Start;
    // From the clock at entry, not a multiple of the step: the clock carries
    // the rounding of its additions.
    instance->time = h + t0;
    evaluateEquations(instance);

    instance->rk4K4 = h * v[storedHeatRate];
    v[storedHeat] = (((((instance->rk4K2 + instance->rk4K1) + instance->rk4K2) + instance->rk4K3) +
                      instance->rk4K3) +
                     instance->rk4K4) *
                        detail::oneSixth +
                    instance->rk4Start;
    evaluateEquations(instance);
}

} // namespace hallblock

#endif // HALLBLOCK_MODEL_RK4_H
