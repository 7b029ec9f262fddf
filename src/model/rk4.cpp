#include "model/rk4.h"

#include "model/room_model.h"
#include "model/variables.h"

namespace hallblock {

namespace {
// The double nearest to 1/6: the weighted sum is multiplied by it, not divided
// by 6, and the weights 1, 2, 2, 1 come from adding the middle increments twice.
constexpr fmi2Real oneSixth = 0.16666666666666666;
} // namespace

void rk4Step(ModelInstance* instance) {
    fmi2Real* v = instance->values;
    const fmi2Real h = instance->stepSize;
    const fmi2Real t0 = instance->time;

    instance->rk4Start = v[storedHeat];
    // The first slope is the derivative of the last evaluation (the end of the
    // previous step, or initialization): an input written since then first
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
    // From the clock at entry, not a multiple of the step: the clock carries the
    // rounding of its additions.
    instance->time = h + t0;
    evaluateEquations(instance);

    instance->rk4K4 = h * v[storedHeatRate];
    v[storedHeat] = (((((instance->rk4K2 + instance->rk4K1) + instance->rk4K2) + instance->rk4K3) +
                      instance->rk4K3) +
                     instance->rk4K4) *
                        oneSixth +
                    instance->rk4Start;
    evaluateEquations(instance);
}

} // namespace hallblock
