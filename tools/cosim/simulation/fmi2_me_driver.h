// The FMI 2.0 Model Exchange driver.
#ifndef COSIM_SIMULATION_FMI2_ME_DRIVER_H
#define COSIM_SIMULATION_FMI2_ME_DRIVER_H

#include "simulation/driver.h"

namespace cosim {

// Instantiates the FMU for Model Exchange, initializes it with the start
// values and the inputs of the start time, settles its discrete states, and
// then integrates its continuous states with the plan's solver from output
// point to output point, stopping at every time event and handling the
// state and step events on the way. Terminates and frees it at the end.
RunOutcome runModelExchange2(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                             const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_FMI2_ME_DRIVER_H
