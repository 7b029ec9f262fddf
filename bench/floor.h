// The floor of a communication interval: the same RK4 steps and room
// equations that fmi2DoStep runs, on local variables, with the parameter
// quotients taken once per interval. It is what a step cannot go below, and
// it must give the library's bits.
#ifndef HALLBLOCK_BENCH_FLOOR_H
#define HALLBLOCK_BENCH_FLOOR_H

#include "shared/model_instance.h"

namespace bench {

// Steps `record` from its clock until the clock is no longer below `tEnd`,
// and leaves the table, the integrator's scratch and the clock as the
// library leaves them. No stop time. Returns the number of steps taken.
long floorInterval(hallblock::ModelInstance& record, double tEnd);

} // namespace bench

#endif // HALLBLOCK_BENCH_FLOOR_H
