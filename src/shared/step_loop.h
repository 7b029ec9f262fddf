// The communication step's loop, shared by the FMI 2.0 and FMI 3.0
// functions: whole integration steps from the clock to the end of the
// interval the importer names. The clock only grows by additions of the step,
// and a defined stop time ends the loop with a refusal; each library checks
// its own arguments first and words the refusals in its own way.
#ifndef HALLBLOCK_SHARED_STEP_LOOP_H
#define HALLBLOCK_SHARED_STEP_LOOP_H

#include <math.h>

#include "model/rk4.h"
#include "model/room_model.h"
#include "shared/model_instance.h"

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
// more than an addition. A clock that an addition does not move at all (one
// started far below zero, -1e20 say, which FMI 3.0's start time allows)
// stands still for good: only a stop time it is already past ends the loop.
// A clock that moves at its own value and at the bound moves at every value
// between them, whose magnitudes are no larger.
inline bool loopEnds(const ModelInstance* instance, fmi2Real tEnd) {
    const fmi2Real step = instance->stepSize;
    if (instance->time + step >= tEnd) {
        return true;
    }
    if (!clockPasses(instance->time, step)) {
        return pastStopTime(instance);
    }
    if (!isinf(tEnd) && clockPasses(nextafter(tEnd, -INFINITY), step)) {
        return true;
    }
    return pastStopTime(instance) ||
           (instance->stopTimeDefined != 0 && clockPasses(instance->stopTime, step));
}

// How the loop ended.
enum class StepEnd {
    reached,      // the clock is at or past the interval end
    unreachable,  // refused before any step: the loop would never end
    pastStopTime, // refused with the clock past the stop time; steps taken stay
};

// Steps the clock to `tEnd`. An end the clock never reaches, with no stop time
// to end the loop before it, would keep the call running forever: it is
// refused before any step. The stop time is tested on the clock before each
// step, not on the interval end, so a step may end past the stop time without
// a refusal. The test is made as soon as the clock has moved: then every pass
// of the loop runs a whole step, and the optimizer takes what the equations
// compute from the parameters alone out of the loop. A NaN on either side ends
// the loop at once.
inline StepEnd stepTo(ModelInstance* instance, fmi2Real tEnd) {
    if (tEnd > instance->time && !loopEnds(instance, tEnd)) {
        return StepEnd::unreachable;
    }
    bool past = pastStopTime(instance);
    while (tEnd > instance->time) {
        if (past) {
            return StepEnd::pastStopTime;
        }
        rk4Step(instance);
        updateOutputs(instance);
        past = pastStopTime(instance);
    }
    return StepEnd::reached;
}

} // namespace hallblock

#endif // HALLBLOCK_SHARED_STEP_LOOP_H
