// The integrator of a Model Exchange run. A solver sits behind a small table
// of functions (create, step, reset, free), so that the Model Exchange component knows it only
// through them; forward Euler and SUNDIALS CVODE are the two implementations.
#ifndef COSIM_SIMULATION_SOLVER_H
#define COSIM_SIMULATION_SOLVER_H

#include <cstddef>
#include <vector>

namespace cosim {

// The system a solver integrates: x' = f(t, x), with event indicators
// z = g(t, x) whose changes of sign are state events. The component evaluates
// both on the FMU; the functions throw Failure when the FMU fails.
struct SolverProblem {
    std::size_t stateCount = 0; // at least 1
    std::size_t indicatorCount = 0;
    void* model = nullptr;
    void (*derivatives)(void* model, double time, const double x[], double dx[]) = nullptr;
    void (*indicators)(void* model, double time, const double x[], double z[]) = nullptr;

    double startTime = 0.0;
    std::vector<double> startStates;
    double relativeTolerance = 1e-6;
    std::vector<double> absoluteTolerances; // one per state
    double stepSize = 0.0;                  // Euler's fixed step
};

struct SolverStep {
    double time = 0.0; // where the step ended
    // An event indicator changed its sign within the step. CVODE ends the
    // step at the located root; Euler at the step's end, where it looks.
    bool stateEvent = false;
};

struct SolverFunctions {
    const char* name;
    // A solver at the problem's start time and states. Throws Failure.
    void* (*create)(const SolverProblem& problem);
    // One accepted step toward `stopTime`, never past it (ending on it
    // exactly when it gets there). `x` holds the states where the last step
    // or reset left them, and receives those at the step's end; Euler steps
    // in it. Throws Failure, naming the time reached.
    SolverStep (*step)(void* solver, double stopTime, double x[]);
    // Starts afresh after an event at `time`, from the states `x`, which the
    // event may have changed. Throws Failure.
    void (*reset)(void* solver, double time, const double x[]);
    void (*free)(void* solver);
};

// Whether an event indicator changed its domain, z > 0 or z <= 0, between
// two evaluations: a state event for a solver that looks at step ends.
inline bool indicatorCrossed(double before, double after) {
    return (before > 0.0) != (after > 0.0);
}

inline bool indicatorSignChanged(const std::vector<double>& before,
                                 const std::vector<double>& after) {
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (indicatorCrossed(before[i], after[i])) {
            return true;
        }
    }
    return false;
}

extern const SolverFunctions eulerSolver;
// nullptr when cosim is built without SUNDIALS.
extern const SolverFunctions* const cvodeSolver;

// A solver of either kind, freed when it goes.
class Solver {
  public:
    Solver(const SolverFunctions& functions, const SolverProblem& problem)
        : functions_(functions), solver_(functions.create(problem)) {}
    ~Solver() { functions_.free(solver_); }
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    SolverStep step(double stopTime, double x[]) { return functions_.step(solver_, stopTime, x); }
    void reset(double time, const double x[]) { functions_.reset(solver_, time, x); }

  private:
    const SolverFunctions& functions_;
    void* solver_;
};

} // namespace cosim

#endif // COSIM_SIMULATION_SOLVER_H
