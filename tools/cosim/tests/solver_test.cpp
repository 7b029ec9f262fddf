// The two solvers on systems whose solutions are known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "simulation/solver.h"

namespace {

using cosim::SolverFunctions;
using cosim::SolverProblem;

using Function = std::function<void(double t, const double* x, double* out)>;

struct Model {
    Function derivatives;
    Function indicators;
};

void derivativesOf(void* model, double t, const double x[], double dx[]) {
    static_cast<Model*>(model)->derivatives(t, x, dx);
}

void indicatorsOf(void* model, double t, const double x[], double z[]) {
    static_cast<Model*>(model)->indicators(t, x, z);
}

SolverProblem problemFor(Model& model, double x0, std::size_t indicators, double tolerance,
                         double stepSize) {
    SolverProblem problem;
    problem.stateCount = 1;
    problem.indicatorCount = indicators;
    problem.model = &model;
    problem.derivatives = derivativesOf;
    problem.indicators = indicatorsOf;
    problem.startStates = {x0};
    problem.relativeTolerance = tolerance;
    problem.absoluteTolerances = {tolerance};
    problem.stepSize = stepSize;
    return problem;
}

const SolverFunctions* solverNamed(const std::string& name) {
    return name == "euler" ? &cosim::eulerSolver : cosim::cvodeSolver;
}

class SolverTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        solver = solverNamed(GetParam());
        if (solver == nullptr) {
            GTEST_SKIP() << "cosim is built without SUNDIALS";
        }
        euler = solver == &cosim::eulerSolver;
    }
    const SolverFunctions* solver = nullptr;
    bool euler = false;
};

// x' = 1 from x(0) = 0 crosses 0.55 at t = 0.55; the second indicator, 2 - x,
// never changes sign. CVODE locates the root; Euler sees it at the end of
// the step that passes it. Every step ends on or before the stop time, and
// the run ends on it exactly.
TEST_P(SolverTest, FindsAStateEventAndEndsOnTheStopTime) {
    const double tolerance = 1e-6;
    const double h = 0.1;
    Model model{[](double, const double*, double* dx) { dx[0] = 1.0; },
                [](double, const double* x, double* z) {
                    z[0] = x[0] - 0.55;
                    z[1] = 2.0 - x[0];
                }};
    cosim::Solver s(*solver, problemFor(model, 0.0, 2, tolerance, h));
    double x = 0.0;
    std::vector<double> events;
    double t = 0.0;
    while (t < 1.0) {
        const cosim::SolverStep step = s.step(1.0, &x);
        ASSERT_GT(step.time, t);
        ASSERT_LE(step.time, 1.0);
        t = step.time;
        if (step.stateEvent) {
            events.push_back(t);
            s.reset(t, &x);
        }
    }
    EXPECT_EQ(t, 1.0);
    ASSERT_EQ(events.size(), 1u);
    if (euler) {
        EXPECT_GT(events[0], 0.55);
        EXPECT_LE(events[0], 0.55 + h);
    } else {
        EXPECT_NEAR(events[0], 0.55, 100 * tolerance * 0.55);
    }
    EXPECT_NEAR(x, 1.0, 1e-12); // both are exact for a constant derivative
}

// x' = -x: CVODE within 100 x the relative tolerance of exp(-2), also after
// a reset halfway; Euler within its global error bound for the step.
TEST_P(SolverTest, DecaysAsTheExponential) {
    const double tolerance = 1e-6;
    const double h = 1e-3;
    Model model{[](double, const double* x, double* dx) { dx[0] = -x[0]; }, nullptr};
    cosim::Solver s(*solver, problemFor(model, 1.0, 0, tolerance, h));
    double x = 1.0;
    for (const double stop : {1.0, 2.0}) {
        double t = 0.0;
        while (t < stop) {
            t = s.step(stop, &x).time;
        }
        EXPECT_EQ(t, stop);
        s.reset(t, &x);
    }
    // Euler's global error for x' = -x stays below t/2 h e^0 max|x''| = h.
    const double bound = euler ? h : 100 * tolerance * std::exp(-2.0);
    EXPECT_NEAR(x, std::exp(-2.0), bound);
}

// A failure of the FMU inside an evaluation comes out of the step as it was
// thrown, through CVODE's C code too.
TEST_P(SolverTest, PassesOnTheModelsFailure) {
    Model model{[](double t, const double*, double* dx) {
                    if (t > 0.25) {
                        throw cosim::Failure("fmi2GetDerivatives returned fmi2Error");
                    }
                    dx[0] = 1.0;
                },
                nullptr};
    cosim::Solver s(*solver, problemFor(model, 0.0, 0, 1e-6, 0.1));
    double x = 0.0;
    try {
        for (int i = 0; i < 100000; ++i) {
            s.step(1.0, &x);
        }
        FAIL() << "no failure";
    } catch (const cosim::Failure& failure) {
        EXPECT_STREQ(failure.what(), "fmi2GetDerivatives returned fmi2Error");
    }
}

// A derivative that turns into NaN at t = 0.5 ends the run with the solver's
// message and the time it reached.
TEST_P(SolverTest, ReportsItsOwnFailureWithTheTimeReached) {
    Model model{[](double t, const double*, double* dx) { dx[0] = t < 0.5 ? 1.0 : NAN; }, nullptr};
    cosim::Solver s(*solver, problemFor(model, 0.0, 0, 1e-6, 0.1));
    double x = 0.0;
    std::string message;
    try {
        for (int i = 0; i < 100000; ++i) {
            s.step(1.0, &x);
        }
    } catch (const cosim::Failure& failure) {
        message = failure.what();
    }
    // Euler sees it at the end of the step that starts at 0.5.
    const std::string prefix =
        euler ? "forward Euler: state 1 is no longer a finite number" : "CVODE failed";
    EXPECT_EQ(message.rfind(prefix + " at time ", 0), 0u) << message;
    const double reached = std::strtod(message.c_str() + prefix.size() + 9, nullptr);
    EXPECT_NEAR(reached, euler ? 0.6 : 0.5, 1e-9) << message;
}

INSTANTIATE_TEST_SUITE_P(BothSolvers, SolverTest, ::testing::Values("euler", "cvode"),
                         [](const auto& solverName) { return std::string(solverName.param); });

} // namespace
