// One fixed step of the classical fourth-order Runge-Kutta method.
#ifndef HALLBLOCK_MODEL_RK4_H
#define HALLBLOCK_MODEL_RK4_H

#include "fmi/model_instance.h"

namespace hallblock {

// Advances the stored heat and the clock by one stepSize and leaves the value
// table evaluated at the new state.
void rk4Step(ModelInstance* instance);

} // namespace hallblock

#endif // HALLBLOCK_MODEL_RK4_H
