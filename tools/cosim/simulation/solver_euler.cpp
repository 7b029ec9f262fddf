// Forward Euler as an entry of the solvers' table.
#include <memory>
#include <string>

#include "base/failure.h"
#include "base/numbers.h"
#include "simulation/euler.h"

namespace cosim {

void checkEulerStep(double stepSize) {
    // The negated comparison also catches NaN, for which every comparison is false; infinity
    // passes it and is stopped by isfinite.
    if (!(stepSize > 0.0) || !std::isfinite(stepSize)) {
        throw Failure("--step-size must be a positive number, not " + formatReal(stepSize));
    }
}

// `state` counts from 0 and is printed from 1, so index 0 reads "state 1". `end` is where the step
// would end, `time` where its derivative was taken.
void eulerNotFinite(std::size_t state, double end, double time, double derivative) {
    throw Failure("forward Euler: state " + std::to_string(state + 1) +
                  " is no longer a finite number at time " + formatReal(end) +
                  " (its derivative at " + formatReal(time) + " was " + formatReal(derivative) +
                  ")");
}

namespace {

// The problem's functions as Euler's model.
struct ProblemModel {
    void* model;
    void (*derivativesOf)(void* model, double time, const double x[], double dx[]);
    void (*indicatorsOf)(void* model, double time, const double x[], double z[]);

    void derivatives(double time, const double x[], double dx[]) {
        derivativesOf(model, time, x, dx);
    }
    void indicators(double time, const double x[], double z[]) { indicatorsOf(model, time, x, z); }
};

using TableEuler = Euler<ProblemModel>;

void* create(const SolverProblem& problem) {
    // The braces fill ProblemModel in the order of its fields. Both functions have the same type,
    // so the compiler would accept them swapped.
    return new TableEuler({problem.model, problem.derivatives, problem.indicators}, problem);
}

SolverStep step(void* solver, double stopTime, double x[]) {
    return static_cast<TableEuler*>(solver)->step(stopTime, x);
}

void reset(void* solver, double time, const double x[]) {
    static_cast<TableEuler*>(solver)->reset(time, x);
}

void free(void* solver) {
    // The cast must name the type that create() made, since deleting a void pointer would run no
    // destructor.
    delete static_cast<TableEuler*>(solver);
}

} // namespace

const SolverFunctions eulerSolver = {"euler", create, step, reset, free};

} // namespace cosim
