// An FMI 2.0 co-simulation FMU as a component.
#ifndef COSIM_FMI_FMI2_CS_COMPONENT_H
#define COSIM_FMI_FMI2_CS_COMPONENT_H

#include <memory>

#include "fmi/component.h"
#include "fmi/opened_fmu.h"

namespace cosim {

// The FMU's binary must be loaded. Instantiates nothing yet.
std::unique_ptr<Component> makeFmi2CoSimulation(const OpenedFmu& fmu, ComponentSettings settings);

} // namespace cosim

#endif // COSIM_FMI_FMI2_CS_COMPONENT_H
