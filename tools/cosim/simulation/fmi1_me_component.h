// An FMI 1.0 Model Exchange FMU as a component, with the solvers and event
// handling of the FMI 2.0 one.
#ifndef COSIM_SIMULATION_FMI1_ME_COMPONENT_H
#define COSIM_SIMULATION_FMI1_ME_COMPONENT_H

#include <memory>

#include "fmi/component.h"
#include "fmi/opened_fmu.h"
#include "simulation/model_exchange_component.h"

namespace cosim {

// Initializes (fmiInitialize does the first event iteration itself), then
// integrates from communication point to communication point as the FMI 2.0
// component does, with fmiEventUpdate at each event. Throws Failure when the
// FMU is no Model Exchange FMU, its description lacks its counts, or the
// solver is not there.
std::unique_ptr<Component> makeFmi1ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration);

} // namespace cosim

#endif // COSIM_SIMULATION_FMI1_ME_COMPONENT_H
