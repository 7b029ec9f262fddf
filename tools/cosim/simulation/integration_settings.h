// How a Model Exchange component integrates, in either FMI version.
#ifndef COSIM_SIMULATION_INTEGRATION_SETTINGS_H
#define COSIM_SIMULATION_INTEGRATION_SETTINGS_H

#include <optional>
#include <string>

namespace cosim {

// The solver as given (CVODE when none is and cosim has it, else Euler),
// Euler's fixed step, and whether rows are written at events.
struct IntegrationSettings {
    std::optional<std::string> solver;
    double stepSize = 0.0;
    bool recordEvents = false;
};

} // namespace cosim

#endif // COSIM_SIMULATION_INTEGRATION_SETTINGS_H
