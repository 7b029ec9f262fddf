// cosim on hallblock.fmu as the benchmark and its check run it: the FMU
// opened once, the plan of an hour at a 0.01 s output interval, and the same
// FMI calls driven by a plain loop that writes nothing, which is the work of
// the FMU alone.
#ifndef COSIM_BENCH_COSIM_RUNS_H
#define COSIM_BENCH_COSIM_RUNS_H

#include "fmi/opened_fmu.h"
#include "plan/plan.h"

namespace bench {

// hallblock.fmu unpacked and loaded, once per process.
const cosim::OpenedFmu& hallblockFmu();

// cosim --stop-time STOP --output-interval 0.01 with an input file that
// switches controlSignal from 0 to 1 at half the time; the default outputs.
cosim::Plan hourPlan(double stop);

// Instantiates, initializes and runs the plan's points with one fmi2SetReal,
// one fmi2DoStep and one fmi2GetReal each, as cosim does, and returns the
// last output read; NaN when a call fails.
double fmuOnly(const cosim::OpenedFmu& fmu, const cosim::Plan& plan);

} // namespace bench

#endif // COSIM_BENCH_COSIM_RUNS_H
