// One cosim run from a parsed command line to the written results.
#ifndef COSIM_APP_RUN_H
#define COSIM_APP_RUN_H

#include "plan/options.h"
#include "simulation/run_control.h"

namespace cosim {

// Opens the FMU, simulates under `control` and writes the results, or with
// --validate only prints the FMU's problems; reports any failure on standard
// error. Returns the exit status: 0 on success, 1 on failure or with a
// problem.
int run(const Options& options, const RunControl& control);

} // namespace cosim

#endif // COSIM_APP_RUN_H
