/*
 * Takes one integration step through a run begun from the instance, advanced, then ended on it.
 */
#include "model/rk4.h"

namespace hallblock {

void rk4Step(ModelInstance* instance) {
    Rk4Run run = beginRk4Run(instance);
    rk4Advance(run);
    endRk4Run(instance, run);
}

} // namespace hallblock
