// The independent variable FMI 3.0 wants declared: the model clock, readable
// by value reference like the table's entries. Reference 27 stays what it is
// in the value table, a spare entry, and is not declared.
#ifndef HALLBLOCK_FMI3_INDEPENDENT_VARIABLE_H
#define HALLBLOCK_FMI3_INDEPENDENT_VARIABLE_H

#include "fmi3/fmi3_types.h"
#include "model/variables.h"

namespace hallblock::fmi3 {

constexpr fmi3ValueReference timeReference = 28;
constexpr char timeName[] = "time";
constexpr char timeDescription[] = "Simulation time, the model clock";

static_assert(timeReference > spareEntry, "the clock lies outside the value table");

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_INDEPENDENT_VARIABLE_H
