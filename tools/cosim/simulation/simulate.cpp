#include "simulation/simulate.h"

#include <string_view>

#include "description/fmi3_reader.h"
#include "simulation/fmi2_cs_driver.h"
#include "simulation/fmi2_me_driver.h"
#include "simulation/fmi3_cs_driver.h"

namespace cosim {

namespace {

bool isFmi2Version(std::string_view version) {
    return version == "2.0";
}

const struct {
    bool (*fmiVersion)(std::string_view version);
    FmuInterface interface;
    Driver driver;
} drivers[] = {
    {isFmi2Version, FmuInterface::coSimulation, runCoSimulation2},
    {isFmi2Version, FmuInterface::modelExchange, runModelExchange2},
    {isFmi3Version, FmuInterface::coSimulation, runCoSimulation3},
};

const char* interfaceName(FmuInterface interface) {
    return interface == FmuInterface::coSimulation ? "co-simulation" : "Model Exchange";
}

} // namespace

Driver findDriver(const std::string& fmiVersion, FmuInterface interface) {
    for (const auto& entry : drivers) {
        if (entry.fmiVersion(fmiVersion) && entry.interface == interface) {
            return entry.driver;
        }
    }
    return nullptr;
}

RunOutcome simulate(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                    const RunControl& control) {
    const std::string& version = fmu.description().fmiVersion;
    if (const Driver driver = findDriver(version, plan.interface)) {
        return driver(fmu, plan, sink, control);
    }
    RunOutcome outcome;
    outcome.message = std::string("cosim cannot run FMI ") + version + " FMUs for " +
                      interfaceName(plan.interface);
    return outcome;
}

} // namespace cosim
