// A build without the system loop: a system is checked and planned, and its
// run is refused rather than faked.
#include "simulation/simulate_system.h"

namespace cosim {

std::vector<Variable> systemColumns(const SystemPlan& plan) {
    std::vector<Variable> columns;
    for (const SystemComponent& component : plan.components) {
        for (Variable column : component.plan.outputs) {
            column.name = component.name + "." + column.name;
            columns.push_back(std::move(column));
        }
    }
    return columns;
}

RunOutcome simulateSystem(const SystemPlan& /*plan*/, const std::vector<OpenedFmu*>& /*fmus*/,
                          OutputSink& /*sink*/, const RunControl& /*control*/) {
    RunOutcome outcome;
    outcome.message = "this cosim cannot run systems yet: it checks and plans them only";
    return outcome;
}

} // namespace cosim
