/*
 * Picks the integrator and singles out the interpolated inputs, which the Model Exchange component
 * sets whenever it moves the time, not just at events.
 */
#include "simulation/me_component.h"

#include "plan/input_table.h"

namespace cosim::me {

// Returns the solver objects themselves, as the component compares their addresses to tell Euler
// from CVODE.
const SolverFunctions& chooseSolver(const IntegrationSettings& integration) {
    if (!integration.solver) {
        return cvodeSolver != nullptr ? *cvodeSolver : eulerSolver;
    }
    if (*integration.solver == "euler") {
        return eulerSolver;
    }
    // Any name but "euler" gets here.
    if (cvodeSolver == nullptr) {
        throw Failure("--solver cvode: this cosim is built without SUNDIALS CVODE "
                      "(libsundials-dev); use --solver euler");
    }
    return *cvodeSolver;
}

std::vector<std::size_t> interpolatedColumns(const std::vector<Variable>& inputs) {
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
        if (interpolated(inputs[c])) {
            columns.push_back(c);
        }
    }
    return columns;
}

// Keeps the order of `columns`: the component pairs variable k with the row's value at columns[k],
// so {0, 2} gives inputs 0 and 2.
std::vector<Variable> columnsOf(const std::vector<Variable>& inputs,
                                const std::vector<std::size_t>& columns) {
    std::vector<Variable> chosen;
    for (std::size_t c : columns) {
        chosen.push_back(inputs[c]);
    }
    return chosen;
}

} // namespace cosim::me
