#include "plan/time_grid.h"

#include <cmath>
#include <limits>

#include "base/numbers.h"

namespace cosim {

double TimeGrid::step(std::uint64_t n) const {
    // The difference of the two points, not the interval: point n plus this
    // size is point n + 1 exactly, so the FMU ends each step where the next
    // begins. The last point is the stop time itself, which an FMU may hold
    // against the stop time given to fmi2SetupExperiment.
    return point(n + 1) - point(n);
}

Result<TimeGrid> makeTimeGrid(double start, double stop, double interval) {
    if (!std::isfinite(start) || !std::isfinite(stop)) {
        return fail("the start and stop times must be finite numbers");
    }
    if (stop < start) {
        return fail("the stop time " + formatReal(stop) + " is before the start time " +
                    formatReal(start));
    }
    if (!std::isfinite(interval) || !(interval > 0.0)) {
        return fail("the output interval must be a positive number, not " + formatReal(interval));
    }
    TimeGrid grid;
    grid.start = start;
    grid.stop = stop;
    grid.interval = interval;
    const double ratio = (stop - start) / interval;
    // 2^53: beyond it n no longer counts one by one in a double.
    if (!(ratio <= 9007199254740992.0)) {
        return fail("from " + formatReal(start) + " to " + formatReal(stop) + " in steps of " +
                    formatReal(interval) + " are too many communication points");
    }
    // The ratio carries the rounding of one subtraction and one division; a
    // span meant as a whole number of intervals is taken as one.
    const double whole = std::round(ratio);
    const double slack = 1e-9 + 16.0 * std::numeric_limits<double>::epsilon() * whole;
    if (std::fabs(ratio - whole) <= slack) {
        grid.steps = static_cast<std::uint64_t>(whole);
    } else {
        grid.steps = static_cast<std::uint64_t>(std::ceil(ratio));
        grid.uniform = false;
    }
    // A span far shorter than the interval is still one step.
    if (grid.steps == 0 && stop > start) {
        grid.steps = 1;
        grid.uniform = false;
    }
    return grid;
}

Result<std::uint64_t> stepsPerInterval(double outputInterval, double communicationStep) {
    if (!std::isfinite(communicationStep) || !(communicationStep > 0.0)) {
        return fail("the communication step must be a positive number, not " +
                    formatReal(communicationStep));
    }
    const double ratio = outputInterval / communicationStep;
    const double whole = std::round(ratio);
    if (!(whole >= 1.0) || !(whole <= 9007199254740992.0) ||
        std::fabs(ratio - whole) > 1e-9 * whole) {
        return fail("the output interval " + formatReal(outputInterval) +
                    " is not a whole multiple of the communication step " +
                    formatReal(communicationStep));
    }
    return static_cast<std::uint64_t>(whole);
}

} // namespace cosim
