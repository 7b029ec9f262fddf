// An FMI 2.0 Model Exchange FMU as a component: it owns its solver (CVODE or
// forward Euler) and its event handling, and steps like a co-simulation FMU
// from one communication point to the next.
#ifndef COSIM_SIMULATION_FMI2_ME_COMPONENT_H
#define COSIM_SIMULATION_FMI2_ME_COMPONENT_H

#include <memory>

#include "fmi/component.h"
#include "fmi/opened_fmu.h"
#include "simulation/model_exchange_component.h"

namespace cosim {

// Exits initialization with the discrete states settled, then integrates the
// continuous states from communication point to communication point,
// stopping at every time event and the inputs' jumps and handling the state
// and step events on the way. Throws Failure when the FMU offers no Model
// Exchange or the solver is not there.
std::unique_ptr<Component> makeFmi2ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration);

} // namespace cosim

#endif // COSIM_SIMULATION_FMI2_ME_COMPONENT_H
