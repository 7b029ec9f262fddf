// A run of a system of connected FMUs by its plan: each FMU's binary loaded
// once, a component per element, driven by the co-simulation loop with the
// system's master algorithm.
#ifndef COSIM_SIMULATION_SIMULATE_SYSTEM_H
#define COSIM_SIMULATION_SIMULATE_SYSTEM_H

#include <vector>

#include "fmi/opened_fmu.h"
#include "plan/sink.h"
#include "plan/system_plan.h"
#include "simulation/cosimulation.h"
#include "simulation/run_control.h"

namespace cosim {

// Runs the plan; `fmus[i]` is the opened (not yet loaded) FMU of
// plan.fmus[i]. Every failure comes back as the outcome.
RunOutcome simulateSystem(const SystemPlan& plan, const std::vector<OpenedFmu*>& fmus,
                          OutputSink& sink, const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_SIMULATE_SYSTEM_H
