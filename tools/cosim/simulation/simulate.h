// A run of one opened FMU by a plan: the component for the FMU's FMI
// version and the plan's interface, driven by the co-simulation loop.
#ifndef COSIM_SIMULATION_SIMULATE_H
#define COSIM_SIMULATION_SIMULATE_H

#include <memory>

#include "fmi/component.h"
#include "fmi/opened_fmu.h"
#include "plan/plan.h"
#include "plan/sink.h"
#include "simulation/run_control.h"

namespace cosim {

// The component that runs the FMU by the plan; nullptr when cosim cannot run
// the FMU's FMI version for the plan's interface. The FMU's binary must be
// loaded. Throws Failure.
std::unique_ptr<Component> makeComponent(const OpenedFmu& fmu, const Plan& plan,
                                         const RunControl& control);

// Runs the plan with the component for the FMU; every failure comes back as
// the outcome.
RunOutcome simulate(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                    const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_SIMULATE_H
