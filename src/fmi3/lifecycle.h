// Shared between instantiation and reset.
#ifndef HALLBLOCK_FMI3_LIFECYCLE_H
#define HALLBLOCK_FMI3_LIFECYCLE_H

#include "fmi3/instance.h"

namespace hallblock::fmi3 {

// Leaves the instance as fmi3InstantiateCoSimulation makes it, in the state
// Instantiated; the name, the path and the logger stay.
void startAfresh(Instance* instance);

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_LIFECYCLE_H
