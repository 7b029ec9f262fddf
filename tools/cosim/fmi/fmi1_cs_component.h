// An FMI 1.0 Co-Simulation FMU (a stand-alone slave or a Tool's) as a
// component.
#ifndef COSIM_FMI_FMI1_CS_COMPONENT_H
#define COSIM_FMI_FMI1_CS_COMPONENT_H

#include <memory>

#include "fmi/component.h"
#include "fmi/opened_fmu.h"

namespace cosim {

// The FMU's binary must be loaded. Instantiates nothing yet.
std::unique_ptr<Component> makeFmi1CoSimulation(const OpenedFmu& fmu, ComponentSettings settings);

// The fmuLocation of FMI 1.0: a file:/// URI of the folder the FMU was
// unpacked into, its root, without a '/' at the end.
std::string fmuLocationOf(const OpenedFmu& fmu);

} // namespace cosim

#endif // COSIM_FMI_FMI1_CS_COMPONENT_H
