// What the command line asks of how a run talks to the user, for a single
// run and for each run of a study alike, and the signals that stop runs.
#ifndef COSIM_APP_COMMAND_LINE_CONTROL_H
#define COSIM_APP_COMMAND_LINE_CONTROL_H

#include <atomic>

#include "plan/options.h"
#include "simulation/run_control.h"

namespace cosim {

// Installs the handler of SIGINT and SIGTERM, and ignores SIGPIPE (a closed
// pipe then shows as a write error, which ends the run cleanly). Returns the
// flag that the first of the two signals sets to its number: the runs in
// flight end between two steps, so that instances are freed and temporary
// folders removed. A second signal ends the process.
const std::atomic<int>& catchInterruptions();

// The control of a run by `options`: the FMI call log, the FMU's debug
// logging and its categories, and the flag of catchInterruptions().
RunControl runControl(const Options& options);

} // namespace cosim

#endif // COSIM_APP_COMMAND_LINE_CONTROL_H
