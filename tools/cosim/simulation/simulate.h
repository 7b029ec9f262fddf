// The drivers that run an opened FMU by a plan, one per FMI version and
// interface, and the entry point that picks one by the FMU's fmiVersion and
// the plan's interface.
#ifndef COSIM_SIMULATION_SIMULATE_H
#define COSIM_SIMULATION_SIMULATE_H

#include <string>

#include "fmi/opened_fmu.h"
#include "plan/plan.h"
#include "plan/sink.h"
#include "simulation/driver.h"

namespace cosim {

// The driver for an FMI version and interface, or nullptr.
Driver findDriver(const std::string& fmiVersion, FmuInterface interface);

// Runs the plan with the driver for the FMU's version and the plan's
// interface; the FMU's binary must be loaded.
RunOutcome simulate(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                    const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_SIMULATE_H
