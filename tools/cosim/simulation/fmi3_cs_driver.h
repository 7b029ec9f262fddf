// The FMI 3.0 co-simulation driver.
#ifndef COSIM_SIMULATION_FMI3_CS_DRIVER_H
#define COSIM_SIMULATION_FMI3_CS_DRIVER_H

#include "simulation/driver.h"

namespace cosim {

// Instantiates the FMU for co-simulation (without event mode, allowing early
// returns when it says it might return early), sets the start values,
// initializes with the inputs of the start time, then at every communication
// point writes a row, sets the inputs and steps, and finally terminates and
// frees it. An FMU that asks to terminate ends the run there with a row of
// its last time; after an early return the run goes on from where the FMU
// stopped, with a row there.
RunOutcome runCoSimulation3(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                            const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_FMI3_CS_DRIVER_H
