// An FMI 3.0 Model Exchange FMU as a component, driven as FMI 2.0's is (see
// simulation/fmi2_me_component.h).
#ifndef COSIM_SIMULATION_FMI3_ME_COMPONENT_H
#define COSIM_SIMULATION_FMI3_ME_COMPONENT_H

#include <memory>

#include "fmi/component.h"
#include "fmi/opened_fmu.h"
#include "simulation/model_exchange_component.h"

namespace cosim {

// Exits initialization with the discrete states settled, asks the FMU for
// its numbers of continuous states and event indicators, then integrates as
// FMI 2.0's component does. Throws Failure when the FMU offers no Model
// Exchange or the solver is not there.
std::unique_ptr<Component> makeFmi3ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration);

} // namespace cosim

#endif // COSIM_SIMULATION_FMI3_ME_COMPONENT_H
