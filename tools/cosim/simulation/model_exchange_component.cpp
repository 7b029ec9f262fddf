/*
 * Picks the integration method for the component template and prepares the interpolated inputs it
 * sets at every evaluation, apart from the full rows set at events.
 */
#include "simulation/model_exchange_component.h"

namespace cosim::model_exchange {

const SolverFunctions& chooseSolver(const IntegrationSettings& integration) {
    if (!integration.solver) {
        return cvodeSolver != nullptr ? *cvodeSolver : eulerSolver;
    }
    if (*integration.solver == "euler") {
        return eulerSolver;
    }
    // CVODE asked for explicitly fails when it is not built in, while the default above falls back
    // to Euler.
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

// Keeps the order of `columns`, so variable k belongs to columns[k]; setContinuousInputs() fills
// its values by the same k.
std::vector<Variable> columnsOf(const std::vector<Variable>& inputs,
                                const std::vector<std::size_t>& columns) {
    std::vector<Variable> chosen;
    for (std::size_t c : columns) {
        chosen.push_back(inputs[c]);
    }
    return chosen;
}

void unsettled(double time, const char* function) {
    throw Failure("the event iteration at time " + formatReal(time) +
                  " does not settle: the FMU still needs new discrete states after " +
                  std::to_string(eventIterationLimit) + " calls of " + function);
}

} // namespace cosim::model_exchange
