// A run of one opened FMU by a plan: the component for the FMU's FMI
// version and the plan's interface, driven by the co-simulation loop.
#ifndef COSIM_SIMULATION_SIMULATE_H
#define COSIM_SIMULATION_SIMULATE_H

#include <memory>
#include <string>

#include "fmi/component.h"
#include "fmi/opened_fmu.h"
#include "plan/plan.h"
#include "plan/sink.h"
#include "simulation/run_control.h"

namespace cosim {

// The component that runs the FMU by the plan; nullptr when cosim cannot run
// the FMU's FMI version for the plan's interface. The FMU's binary must be
// loaded. A component of a system is given its element's name, which its
// messages carry, and steps without early returns. Throws Failure.
std::unique_ptr<Component> makeComponent(const OpenedFmu& fmu, const Plan& plan,
                                         const RunControl& control,
                                         const std::string& systemName = {});

// "co-simulation" or "Model Exchange".
const char* interfaceName(FmuInterface interface);

// Runs the plan with the component for the FMU; every failure comes back as
// the outcome.
RunOutcome simulate(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                    const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_SIMULATE_H
