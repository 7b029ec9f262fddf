// Built in place of solver_cvode.cpp when SUNDIALS is not installed: cosim
// then offers Euler alone.
#include "simulation/solver.h"

namespace cosim {

const SolverFunctions* const cvodeSolver = nullptr;

} // namespace cosim
