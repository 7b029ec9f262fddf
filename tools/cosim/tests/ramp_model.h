// The ramp fixture's model, whatever the FMI version that wraps it: one state
// x with x' = rate + push, where the rate is piecewise constant, so that
// forward Euler is exact between events. From x = 0 at rate 1; when x rises
// to `level` (a state event, indicator x - level while the rate is
// positive, -1 otherwise) the rate changes its sign and `bounces` counts
// one; at `switchTime` (a time event) x drops by 0.5 and the rate becomes 2,
// a change of the continuous state. With the defaults (level 1.25,
// switchTime 2, push 0):
//     t in [0, 1.25]:     x = t                     rate  1
//     t in [1.25, 2):     x = 2.5 - t               rate -1
//     t in [2, 2.625]:    x = 2 (t - 2)             rate  2
//     t >= 2.625:         x = 1.25 - 2 (t - 2.625)  rate -2
// At the first completed integrator step at or after `stepEventTime` the
// FMU asks for an event (a step event) and stops x there: the rate becomes
// 0. `restless` makes every event iteration ask for one more, without end;
// from `failureTime` on the derivative is no number; at `endTime` the FMU
// ends the simulation.
#ifndef HALLBLOCK_COSIM_TESTS_RAMP_MODEL_H
#define HALLBLOCK_COSIM_TESTS_RAMP_MODEL_H

#include <cmath>

namespace fixture {

// The value references of the ramp's variables, in both versions.
namespace ramp_references {
enum : unsigned {
    vrX,
    vrDerX,
    vrRate,
    vrLevel,
    vrSwitchTime,
    vrBounces,
    vrRestless,
    vrFailureTime,
    vrEndTime,
    vrPush,
    vrStepEventTime
};
} // namespace ramp_references
inline constexpr unsigned rampReferences = ramp_references::vrStepEventTime + 1;

struct Ramp {
    double time = 0.0;
    double x = 0.0;
    double rate = 1.0;
    double level = 1.25;
    double switchTime = 2.0;
    int bounces = 0;
    bool switched = false;
    bool restless = false;
    double failureTime = 1e300;
    double endTime = 1e300;
    double push = 0.0;
    double stepEventTime = 1e300;
    bool stepEventAsked = false;

    double derivative() const { return time >= failureTime ? std::nan("") : rate + push; }

    // Only a rising x can reach the level; while it falls the indicator
    // stays negative, so that leaving the level is no event.
    double indicator() const { return rate > 0.0 ? x - level : -1.0; }

    // The next time event from `time` on, if any.
    bool nextEvent(double& at) const {
        at = switched ? endTime : std::fmin(switchTime, endTime);
        return at < 1e300;
    }

    // After a completed integrator step: whether the FMU asks for an event.
    bool completedStep() {
        stepEventAsked = time >= stepEventTime;
        return stepEventAsked;
    }

    // One update of the discrete states at an event.
    struct Update {
        bool needsAnother = false;
        bool terminate = false;
        bool valuesChanged = false;
    };
    Update update() {
        Update done;
        done.needsAnother = restless;
        done.terminate = time >= endTime;
        if (!switched && time >= switchTime) {
            switched = true;
            x -= 0.5;
            rate = 2.0;
            done.valuesChanged = true;
        }
        if (stepEventAsked) {
            stepEventAsked = false;
            stepEventTime = 1e300;
            rate = 0.0;
        }
        // Reaching the level counts: a solver's root lies where x - level
        // is zero, to the last bit, as often as just past it.
        if (rate > 0.0 && x >= level) {
            rate = -rate;
            ++bounces;
        }
        return done;
    }
};

} // namespace fixture

#endif // HALLBLOCK_COSIM_TESTS_RAMP_MODEL_H
