// Forward Euler with a fixed step: x(t + h) = x(t) + h x'(t). State events
// are found by the signs of the event indicators at the step ends, so an
// event is seen up to one step late.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "base/failure.h"
#include "base/numbers.h"
#include "simulation/solver.h"

namespace cosim {

namespace {

struct Euler {
    SolverProblem problem;
    // Steps are counted from the last stop or event, so that their ends do
    // not drift by the rounding of repeated additions.
    double segmentStart = 0.0;
    double steps = 0.0;
    double time = 0.0;
    std::vector<double> dx, z, zBefore;
};

// Out of the way of the step itself, which runs millions of times.
[[noreturn]] __attribute__((noinline, cold)) void notFinite(std::size_t state, double end,
                                                            double time, double derivative) {
    throw Failure("forward Euler: state " + std::to_string(state + 1) +
                  " is no longer a finite number at time " + formatReal(end) +
                  " (its derivative at " + formatReal(time) + " was " + formatReal(derivative) +
                  ")");
}

void reset(void* solver, double time, const double x[]) {
    Euler& e = *static_cast<Euler*>(solver);
    e.time = time;
    e.segmentStart = time;
    e.steps = 0.0;
    if (e.problem.indicatorCount > 0) {
        e.problem.indicators(e.problem.model, time, x, e.zBefore.data());
    }
}

void* create(const SolverProblem& problem) {
    if (!(problem.stepSize > 0.0) || !std::isfinite(problem.stepSize)) {
        throw Failure("--step-size must be a positive number, not " + formatReal(problem.stepSize));
    }
    auto euler = std::make_unique<Euler>();
    euler->problem = problem;
    euler->dx.resize(problem.stateCount);
    euler->z.resize(problem.indicatorCount);
    euler->zBefore.resize(problem.indicatorCount);
    reset(euler.get(), problem.startTime, problem.startStates.data());
    return euler.release();
}

SolverStep step(void* solver, double stopTime, double x[]) {
    Euler& e = *static_cast<Euler*>(solver);
    const SolverProblem& p = e.problem;
    // A step that would end within a millionth of a step of the stop time
    // ends on it, and none leaves a sliver of a step before it.
    double end = e.segmentStart + (e.steps + 1.0) * p.stepSize;
    const bool last = end >= stopTime - 1e-6 * p.stepSize;
    if (last) {
        end = stopTime;
    }
    p.derivatives(p.model, e.time, x, e.dx.data());
    const double h = end - e.time;
    for (std::size_t i = 0; i < p.stateCount; ++i) {
        x[i] += h * e.dx[i];
        if (!std::isfinite(x[i])) {
            notFinite(i, end, e.time, e.dx[i]);
        }
    }
    e.time = end;
    if (last) {
        e.segmentStart = end;
        e.steps = 0.0;
    } else {
        e.steps += 1.0;
    }
    SolverStep result;
    result.time = end;
    if (p.indicatorCount > 0) {
        p.indicators(p.model, e.time, x, e.z.data());
        result.stateEvent = indicatorSignChanged(e.zBefore, e.z);
        e.zBefore.swap(e.z);
    }
    return result;
}

void free(void* solver) {
    delete static_cast<Euler*>(solver);
}

} // namespace

const SolverFunctions eulerSolver = {"euler", create, step, reset, free};

} // namespace cosim
