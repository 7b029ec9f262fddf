// The FMI 2.0 co-simulation driver.
#ifndef COSIM_SIMULATION_FMI2_CS_DRIVER_H
#define COSIM_SIMULATION_FMI2_CS_DRIVER_H

#include "simulation/driver.h"

namespace cosim {

// Instantiates the FMU for co-simulation, sets the start values, initializes
// with the inputs of the start time, then at every communication point writes
// a row, sets the inputs and steps, and finally terminates and frees it.
RunOutcome runCoSimulation2(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                            const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_FMI2_CS_DRIVER_H
