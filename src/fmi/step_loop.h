// When the communication step's loop runs, shared by the FMI 2.0 and FMI 3.0
// functions: the clock only grows by additions of the step, and a defined
// stop time ends the loop with a refusal.
#ifndef HALLBLOCK_FMI_STEP_LOOP_H
#define HALLBLOCK_FMI_STEP_LOOP_H

#include <math.h>

#include "fmi/model_instance.h"

namespace hallblock {

// Whether a step is due past the stop time.
inline bool pastStopTime(const ModelInstance* instance) {
    return instance->stopTimeDefined != 0 && instance->time > instance->stopTime;
}

// Whether the clock, which only grows by additions of the step, gets past
// `bound` at all: once it is so large that an addition no longer moves it, it
// stands still for good. It moves at every value below a bound when it moves
// at the largest one, and a value past `bound` is reached exactly when the
// clock still moves at `bound` itself.
inline bool clockPasses(fmi2Real bound, fmi2Real step) {
    return bound + step > bound;
}

// Whether the loop ends: the clock reaches the interval end, or it gets past
// a defined stop time first and the loop refuses there. One step that reaches
// the end, the case of a master stepping at the integration step, needs no
// more than an addition.
inline bool loopEnds(const ModelInstance* instance, fmi2Real tEnd) {
    const fmi2Real step = instance->stepSize;
    if (instance->time + step >= tEnd) {
        return true;
    }
    if (!isinf(tEnd) && clockPasses(nextafter(tEnd, -INFINITY), step)) {
        return true;
    }
    return pastStopTime(instance) ||
           (instance->stopTimeDefined != 0 && clockPasses(instance->stopTime, step));
}

} // namespace hallblock

#endif // HALLBLOCK_FMI_STEP_LOOP_H
