// SUNDIALS CVODE: variable-order, variable-step BDF with Newton iterations
// and a dense linear solver, for stiff and non-stiff models alike, with its
// root finding on the event indicators. Written against the C API of
// SUNDIALS 6.4.
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/numbers.h"
#include "simulation/solver.h"

namespace cosim {

namespace {

struct Cvode {
    SolverProblem problem;
    SUNContext context = nullptr;
    N_Vector y = nullptr;
    N_Vector absoluteTolerances = nullptr;
    SUNMatrix matrix = nullptr;
    SUNLinearSolver linearSolver = nullptr;
    void* memory = nullptr;
    double stopTime = NAN; // the one CVODE holds, NaN when it holds none
    double time = 0.0;     // where the last step ended
    int stalledSteps = 0;  // steps in a row that left the time where it was
    bool fresh = true;     // no step since the start or the last reset
    // What went wrong inside a call into CVODE: the FMU's failure, thrown
    // in a callback and carried across the C code, or CVODE's own message.
    std::exception_ptr pending;
    std::string message;

    ~Cvode() {
        CVodeFree(&memory);
        SUNLinSolFree(linearSolver);
        SUNMatDestroy(matrix);
        N_VDestroy(absoluteTolerances);
        N_VDestroy(y);
        SUNContext_Free(&context);
    }
};

Cvode& cvodeOf(void* data) {
    return *static_cast<Cvode*>(data);
}

// The callbacks must not let an exception into CVODE: they keep it and
// report an unrecoverable failure, and the call into CVODE throws it again.
int rightHandSide(realtype t, N_Vector y, N_Vector ydot, void* data) {
    Cvode& c = cvodeOf(data);
    try {
        double* dx = N_VGetArrayPointer_Serial(ydot);
        c.problem.derivatives(c.problem.model, t, N_VGetArrayPointer_Serial(y), dx);
        // A derivative that is no number (as an FMU may give for a trial
        // step too far) is an error CVODE can recover from with a shorter
        // step; it reports the failure when it cannot.
        for (std::size_t i = 0; i < c.problem.stateCount; ++i) {
            if (!std::isfinite(dx[i])) {
                return 1;
            }
        }
        return 0;
    } catch (...) {
        c.pending = std::current_exception();
        return -1;
    }
}

int rootFunction(realtype t, N_Vector y, realtype* gout, void* data) {
    Cvode& c = cvodeOf(data);
    try {
        c.problem.indicators(c.problem.model, t, N_VGetArrayPointer_Serial(y), gout);
        return 0;
    } catch (...) {
        c.pending = std::current_exception();
        return -1;
    }
}

// CVODE's messages: warnings go to standard error at once, an error is
// kept for the failure that ends the run.
void errorHandler(int code, const char* /*module*/, const char* /*function*/, char* message,
                  void* data) {
    if (code == CV_WARNING) {
        std::fprintf(stderr, "cosim: warning: CVODE: %s\n", message);
        return;
    }
    cvodeOf(data).message = message;
}

double currentTime(const Cvode& c) {
    realtype t = NAN;
    CVodeGetCurrentTime(c.memory, &t);
    return t;
}

// Throws the FMU's failure from a callback, or CVODE's message for `flag`.
void check(Cvode& c, int flag, const char* function) {
    if (c.pending) {
        std::exception_ptr pending = c.pending;
        c.pending = nullptr;
        std::rethrow_exception(pending);
    }
    if (flag >= 0) {
        return;
    }
    const std::string reason =
        c.message.empty() ? std::string(function) + " returned " + CVodeGetReturnFlagName(flag)
                          : c.message;
    c.message.clear();
    throw Failure("CVODE failed at time " + formatReal(currentTime(c)) + ": " + reason);
}

void checkCreated(const void* made, const char* what) {
    if (made == nullptr) {
        throw Failure(std::string("CVODE: cannot create ") + what);
    }
}

void* create(const SolverProblem& problem) {
    auto c = std::make_unique<Cvode>();
    c->problem = problem;
    c->time = problem.startTime;
    const auto n = static_cast<sunindextype>(problem.stateCount);
    if (SUNContext_Create(nullptr, &c->context) != 0) {
        throw Failure("CVODE: cannot create a SUNDIALS context");
    }
    c->y = N_VNew_Serial(n, c->context);
    checkCreated(c->y, "the state vector");
    std::copy(problem.startStates.begin(), problem.startStates.end(),
              N_VGetArrayPointer_Serial(c->y));
    c->absoluteTolerances = N_VNew_Serial(n, c->context);
    checkCreated(c->absoluteTolerances, "the tolerance vector");
    std::copy(problem.absoluteTolerances.begin(), problem.absoluteTolerances.end(),
              N_VGetArrayPointer_Serial(c->absoluteTolerances));

    c->memory = CVodeCreate(CV_BDF, c->context);
    checkCreated(c->memory, "the integrator");
    check(*c, CVodeSetErrHandlerFn(c->memory, errorHandler, c.get()), "CVodeSetErrHandlerFn");
    check(*c, CVodeSetUserData(c->memory, c.get()), "CVodeSetUserData");
    check(*c, CVodeInit(c->memory, rightHandSide, problem.startTime, c->y), "CVodeInit");
    check(*c, CVodeSVtolerances(c->memory, problem.relativeTolerance, c->absoluteTolerances),
          "CVodeSVtolerances");
    c->matrix = SUNDenseMatrix(n, n, c->context);
    checkCreated(c->matrix, "the dense matrix");
    c->linearSolver = SUNLinSol_Dense(c->y, c->matrix, c->context);
    checkCreated(c->linearSolver, "the dense linear solver");
    check(*c, CVodeSetLinearSolver(c->memory, c->linearSolver, c->matrix), "CVodeSetLinearSolver");
    // Once is enough to tell that steps have become too small to advance the
    // time; step() ends the run when they keep being so.
    check(*c, CVodeSetMaxHnilWarns(c->memory, 1), "CVodeSetMaxHnilWarns");
    if (problem.indicatorCount > 0) {
        check(*c, CVodeRootInit(c->memory, static_cast<int>(problem.indicatorCount), rootFunction),
              "CVodeRootInit");
        // An indicator that stays zero for a while is common in FMUs and no
        // fault: it only means no event of that indicator yet.
        check(*c, CVodeSetNoInactiveRootWarn(c->memory), "CVodeSetNoInactiveRootWarn");
    }
    return c.release();
}

// CVODE does not start on a span shorter than two rounding units of its
// ends (its own test for the first step). Such a span comes up after an
// event one rounding unit before an output point: a time event at 0.3 and
// the point 3 x 0.1 = 0.30000000000000004.
bool tooShortToStart(double time, double stopTime) {
    const double rounding = DBL_EPSILON * std::max(std::fabs(time), std::fabs(stopTime));
    return !(stopTime - time >= 2.0 * rounding);
}

void reset(void* solver, double time, const double x[]);

// Crosses a span too short for CVODE to start on in one explicit Euler step,
// exact to the rounding of the states over so short a time, and starts CVODE
// afresh at its end.
SolverStep crossShortSpan(Cvode& c, double stopTime, double x[]) {
    const SolverProblem& p = c.problem;
    const double* y = N_VGetArrayPointer_Serial(c.y);
    std::copy(y, y + p.stateCount, x);
    std::vector<double> dx(p.stateCount);
    std::vector<double> zBefore(p.indicatorCount);
    std::vector<double> z(p.indicatorCount);
    if (p.indicatorCount > 0) {
        p.indicators(p.model, c.time, x, zBefore.data());
    }
    p.derivatives(p.model, c.time, x, dx.data());
    const double h = stopTime - c.time;
    for (std::size_t i = 0; i < p.stateCount; ++i) {
        x[i] += h * dx[i];
        if (!std::isfinite(x[i])) {
            throw Failure("CVODE failed at time " + formatReal(c.time) + ": state " +
                          std::to_string(i + 1) + " has no finite derivative");
        }
    }
    SolverStep result;
    result.time = stopTime;
    if (p.indicatorCount > 0) {
        p.indicators(p.model, stopTime, x, z.data());
        result.stateEvent = indicatorSignChanged(zBefore, z);
    }
    reset(&c, stopTime, x);
    return result;
}

SolverStep step(void* solver, double stopTime, double x[]) {
    Cvode& c = cvodeOf(solver);
    if (c.fresh && tooShortToStart(c.time, stopTime)) {
        return crossShortSpan(c, stopTime, x);
    }
    if (!(stopTime == c.stopTime)) {
        check(c, CVodeSetStopTime(c.memory, stopTime), "CVodeSetStopTime");
        c.stopTime = stopTime;
    }
    realtype reached = NAN;
    // One internal step at a time, so that the component can tell the FMU of
    // each accepted step; the stop time keeps the step from passing the next
    // output point or time event.
    const int flag = CVode(c.memory, stopTime, c.y, &reached, CV_ONE_STEP);
    check(c, flag, "CVode");
    c.fresh = false;
    const double* y = N_VGetArrayPointer_Serial(c.y);
    std::copy(y, y + c.problem.stateCount, x);
    SolverStep result;
    result.time = flag == CV_TSTOP_RETURN ? stopTime : reached;
    result.stateEvent = flag == CV_ROOT_RETURN;
    // CVODE goes on with steps too small to move the time, warning of the
    // first; taken one at a time, such steps would never end.
    c.stalledSteps = result.time > c.time ? 0 : c.stalledSteps + 1;
    if (c.stalledSteps > 10) {
        realtype h = NAN;
        CVodeGetCurrentStep(c.memory, &h);
        throw Failure("CVODE failed at time " + formatReal(c.time) + ": its step size fell to " +
                      formatReal(h) + ", too small to advance the time");
    }
    c.time = result.time;
    if (result.time >= stopTime) {
        // The next step sets its own stop time afresh.
        c.stopTime = NAN;
    }
    return result;
}

void reset(void* solver, double time, const double x[]) {
    Cvode& c = cvodeOf(solver);
    std::copy(x, x + c.problem.stateCount, N_VGetArrayPointer_Serial(c.y));
    check(c, CVodeReInit(c.memory, time, c.y), "CVodeReInit");
    c.stopTime = NAN;
    c.time = time;
    c.stalledSteps = 0;
    c.fresh = true;
}

void free(void* solver) {
    delete static_cast<Cvode*>(solver);
}

const SolverFunctions cvode = {"cvode", create, step, reset, free};

} // namespace

const SolverFunctions* const cvodeSolver = &cvode;

} // namespace cosim
