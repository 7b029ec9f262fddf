// The communication points of a run: start + n x interval, each computed
// afresh from n so that no rounding accumulates, with the stop time as the
// last point.
#ifndef COSIM_PLAN_TIME_GRID_H
#define COSIM_PLAN_TIME_GRID_H

#include <cstdint>

#include "base/result.h"

namespace cosim {

struct TimeGrid {
    double start = 0.0;
    double stop = 0.0;
    double interval = 1.0;
    std::uint64_t steps = 0; // communication steps; there are steps + 1 points
    // Whether the last step is as long as the others (up to rounding).
    bool uniform = true;

    // Communication point n, 0 <= n <= steps; inline, as the loops ask
    // for one every step.
    double point(std::uint64_t n) const {
        return n >= steps ? stop : start + static_cast<double>(n) * interval;
    }
    // The step size from point n to point n + 1: their difference, which
    // differs from the interval by a rounding error.
    double step(std::uint64_t n) const;
};

// Checks the times and lays out the points. When the span is not a whole
// number of intervals, the last step is shorter and ends at the stop time.
Result<TimeGrid> makeTimeGrid(double start, double stop, double interval);

// How many communication steps make one output interval: a whole number,
// up to rounding; refused otherwise.
Result<std::uint64_t> stepsPerInterval(double outputInterval, double communicationStep);

} // namespace cosim

#endif // COSIM_PLAN_TIME_GRID_H
