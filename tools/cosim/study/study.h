// A study: every row of a runs file run as an experiment of its own, on as
// many threads as --jobs gives and, under mpirun, on every rank.
#ifndef COSIM_STUDY_STUDY_H
#define COSIM_STUDY_STUDY_H

#include "plan/options.h"
#include "simulation/run_control.h"

namespace cosim {

// Runs the study that `options.runsFile` describes into `options.outputDir`,
// each run under `control` with the run's name; once `control.interruption`
// is set, the runs in flight stop between two steps and the study ends
// without its summary, for --resume to finish. Returns the exit status: 0
// when every run succeeded, 1 when any failed (or the study could not go
// on), 2 for bad study input.
int runStudy(const Options& options, const RunControl& control);

} // namespace cosim

#endif // COSIM_STUDY_STUDY_H
