/*
 * Matches an FMU's version and the plan's interface against a table of makers and runs the
 * component that results. makeComponent walks the table, fills the settings from the run control
 * and lets the matching entry build the component. simulate does this under runGuarded, turns a
 * failure or an unmatched pair into an outcome, and otherwise hands the component to coSimulate.
 * The FMU's binary has to be loaded before either is called.
 */
#include "simulation/simulate.h"

#include <string_view>

#include "description/fmi3_reader.h"
#include "fmi/fmi1_cs_component.h"
#include "fmi/fmi2_cs_component.h"
#include "fmi/fmi3_cs_component.h"
#include "simulation/cosimulation.h"
#include "simulation/fmi1_me_component.h"
#include "simulation/fmi2_me_component.h"
#include "simulation/fmi3_me_component.h"
#include "simulation/run_parts.h"

namespace cosim {

namespace {

// Compares the whole string: "1.0" matches, "1.0.1" does not.
bool isFmi1Version(std::string_view version) {
    return version == "1.0";
}

bool isFmi2Version(std::string_view version) {
    return version == "2.0";
}

// The plan stays unnamed because this maker takes nothing from it; the parameter is there so that
// the function fits the make pointer in kinds.
std::unique_ptr<Component> fmi1CoSimulation(const OpenedFmu& fmu, const Plan&,
                                            ComponentSettings settings) {
    return makeFmi1CoSimulation(fmu, std::move(settings));
}

// A Model Exchange component has its states integrated by a solver, so it also gets the plan's
// solver, step size and event recording, which the co-simulation makers do without.
std::unique_ptr<Component> fmi1ModelExchange(const OpenedFmu& fmu, const Plan& plan,
                                             ComponentSettings settings) {
    return makeFmi1ModelExchange(fmu, std::move(settings),
                                 {plan.solver, plan.stepSize, plan.recordEvents});
}

std::unique_ptr<Component> fmi2CoSimulation(const OpenedFmu& fmu, const Plan&,
                                            ComponentSettings settings) {
    return makeFmi2CoSimulation(fmu, std::move(settings));
}

std::unique_ptr<Component> fmi2ModelExchange(const OpenedFmu& fmu, const Plan& plan,
                                             ComponentSettings settings) {
    return makeFmi2ModelExchange(fmu, std::move(settings),
                                 {plan.solver, plan.stepSize, plan.recordEvents});
}

std::unique_ptr<Component> fmi3CoSimulation(const OpenedFmu& fmu, const Plan&,
                                            ComponentSettings settings) {
    return makeFmi3CoSimulation(fmu, std::move(settings));
}

std::unique_ptr<Component> fmi3ModelExchange(const OpenedFmu& fmu, const Plan& plan,
                                             ComponentSettings settings) {
    return makeFmi3ModelExchange(fmu, std::move(settings),
                                 {plan.solver, plan.stepSize, plan.recordEvents});
}

// The kinds of FMU cosim runs: a new one is a line here and its component.
const struct {
    // A predicate rather than a string, so that an entry decides for itself which spellings of a
    // version it accepts.
    bool (*fmiVersion)(std::string_view version);
    FmuInterface interface;
    std::unique_ptr<Component> (*make)(const OpenedFmu& fmu, const Plan& plan,
                                       ComponentSettings settings);
} kinds[] = {
    {isFmi1Version, FmuInterface::coSimulation, fmi1CoSimulation},
    {isFmi1Version, FmuInterface::modelExchange, fmi1ModelExchange},
    {isFmi2Version, FmuInterface::coSimulation, fmi2CoSimulation},
    {isFmi2Version, FmuInterface::modelExchange, fmi2ModelExchange},
    {isFmi3Version, FmuInterface::coSimulation, fmi3CoSimulation},
    {isFmi3Version, FmuInterface::modelExchange, fmi3ModelExchange},
};

} // namespace

const char* interfaceName(FmuInterface interface) {
    return interface == FmuInterface::coSimulation ? "co-simulation" : "Model Exchange";
}

std::unique_ptr<Component> makeComponent(const OpenedFmu& fmu, const Plan& plan,
                                         const RunControl& control, const std::string& systemName) {
    for (const auto& kind : kinds) {
        // Both have to match. A pair without an entry leaves the loop and gives nullptr, which is
        // no Failure: the callers word that message themselves.
        if (kind.fmiVersion(fmu.description().fmiVersion) && kind.interface == plan.interface) {
            ComponentSettings settings;
            settings.logFmiCalls = control.logFmiCalls;
            settings.debugLogging = control.debugLogging;
            settings.logCategories = control.logCategories;
            settings.messages = messagesOf(control);
            settings.instanceName = systemName;
            // Alone, a component has the empty default name and gets true; one named "tank" in a
            // system gets false.
            settings.earlyReturn = systemName.empty();
            return kind.make(fmu, plan, std::move(settings));
        }
    }
    return nullptr;
}

RunOutcome simulate(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                    const RunControl& control) {
    std::unique_ptr<Component> component;
    RunOutcome outcome =
        runGuarded(plan, [&](RunOutcome&) { component = makeComponent(fmu, plan, control); });
    // The lambda leaves the outcome alone, so a message here comes from a failure that runGuarded
    // caught, with timeReached still at the grid's start.
    if (!outcome.message.empty()) {
        return outcome;
    }
    if (!component) {
        const std::string& version = fmu.description().fmiVersion;
        outcome.message = std::string("cosim cannot run FMI ") + version + " FMUs for " +
                          interfaceName(plan.interface);
        return outcome;
    }
    // The loop gets a plain pointer; this function keeps the ownership until the run is over.
    return coSimulate({{component.get()}}, plan, sink, control);
}

} // namespace cosim
