// Forward Euler with a fixed step: x(t + h) = x(t) + h x'(t). State events
// are found by the signs of the event indicators at the step ends, so an
// event is seen up to one step late.
//
// The model is a template argument with
//   void derivatives(double time, const double x[], double dx[]);
//   void indicators(double time, const double x[], double z[]);
// so that a Model Exchange component that chose Euler calls its FMU without
// a function table in between; eulerSolver, the table entry, wraps the
// problem's function pointers in one.
#ifndef COSIM_SIMULATION_EULER_H
#define COSIM_SIMULATION_EULER_H

#include <cmath>
#include <cstddef>
#include <vector>

#include "simulation/solver.h"

namespace cosim {

// Throws Failure unless Euler's step is a positive number.
void checkEulerStep(double stepSize);

// Out of the way of the step itself, which runs millions of times.
[[noreturn]] __attribute__((noinline, cold)) void eulerNotFinite(std::size_t state, double end,
                                                                 double time, double derivative);

template <class Model> class Euler {
  public:
    // At the problem's start time and states. Throws Failure.
    Euler(Model model, const SolverProblem& problem)
        : model_(model), states_(problem.stateCount), indicators_(problem.indicatorCount),
          stepSize_(problem.stepSize), closeToStop_(1e-6 * problem.stepSize),
          dx_(problem.stateCount), z_(problem.indicatorCount), zBefore_(problem.indicatorCount) {
        checkEulerStep(stepSize_);
        reset(problem.startTime, problem.startStates.data());
    }

    // Starts afresh at `time` from the states `x`.
    void reset(double time, const double x[]) {
        time_ = time;
        segmentStart_ = time;
        step_ = 1.0;
        if (indicators_ > 0) {
            model_.indicators(time, x, zBefore_.data());
        }
    }

    // One step toward `stopTime`, never past it; `x` holds the states and
    // receives those at the step's end.
    SolverStep step(double stopTime, double x[]) { return step(model_, stopTime, x); }

    // The same with `model` in place of the one given at the start, equal
    // to it: a caller that holds what the model refers to lets the compiler
    // see that.
    SolverStep step(Model model, double stopTime, double x[]) {
        // The derivatives first, so that nothing of the step's end has to
        // be kept across the model's calls.
        double* const dx = dx_.data();
        model.derivatives(time_, x, dx);
        // A step that would end within a millionth of a step of the stop
        // time ends on it, and none leaves a sliver of a step before it.
        double end = segmentStart_ + step_ * stepSize_;
        const bool last = end >= stopTime - closeToStop_;
        if (last) {
            end = stopTime;
        }
        const double h = end - time_;
        for (std::size_t i = 0; i < states_; ++i) {
            x[i] += h * dx[i];
            // x - x is 0 for a finite x and NaN otherwise; unlike
            // std::isfinite, it needs no constant that every call of the
            // model would make the compiler load again.
            if (std::isnan(x[i] - x[i])) {
                eulerNotFinite(i, end, time_, dx[i]);
            }
        }
        time_ = end;
        // Steps are counted from the last stop or event, so that their ends
        // do not drift by the rounding of repeated additions.
        if (last) {
            segmentStart_ = end;
            step_ = 1.0;
        } else {
            step_ += 1.0;
        }
        SolverStep result;
        result.time = end;
        if (indicators_ > 0) {
            double* const z = z_.data();
            double* const before = zBefore_.data();
            model.indicators(time_, x, z);
            for (std::size_t i = 0; i < indicators_; ++i) {
                result.stateEvent |= indicatorCrossed(before[i], z[i]);
                before[i] = z[i];
            }
        }
        return result;
    }

  private:
    Model model_;
    const std::size_t states_;
    const std::size_t indicators_;
    const double stepSize_;
    const double closeToStop_; // a millionth of a step
    double segmentStart_ = 0.0;
    double step_ = 1.0; // the number of the next step since the segment's start
    double time_ = 0.0;
    std::vector<double> dx_, z_, zBefore_;
};

} // namespace cosim

#endif // COSIM_SIMULATION_EULER_H
