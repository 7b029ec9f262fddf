/*
 * Prepares a system of FMUs for the co-simulation loop and starts it. Under runGuarded,
 * loadBinaries checks the FMUs and loads them, and then each component gets its own copy of its
 * plan; a failure in either ends the run before the loop. The loop receives a callback that builds
 * a component by its index, using those plans and the loaded binaries.
 */
#include "simulation/simulate_system.h"

#include <memory>
#include <string>

#include "base/failure.h"
#include "simulation/run_parts.h"
#include "simulation/simulate.h"

namespace cosim {

namespace {

// Loads each FMU's binary once for each interface its components use,
// after the check that the FMUs allow what the system asks of them.
void loadBinaries(const SystemPlan& plan, const std::vector<OpenedFmu*>& fmus) {
    if (fmus.size() != plan.fmus.size()) {
        throw Failure("the system names " + std::to_string(plan.fmus.size()) + " FMUs, and " +
                      std::to_string(fmus.size()) + " are open");
    }
    // The first component of each FMU.
    std::vector<const SystemComponent*> first(fmus.size(), nullptr);
    // Checks all components before the loading below, so that a refused system has loaded nothing.
    // Only FMUs that a component uses are looked at.
    for (const SystemComponent& component : plan.components) {
        if (component.fmu >= fmus.size() || fmus[component.fmu] == nullptr) {
            throw Failure(component.name + ": its FMU is not open");
        }
        OpenedFmu& fmu = *fmus[component.fmu];
        const SystemComponent* earlier = first[component.fmu];
        if (earlier != nullptr && fmu.description().canBeInstantiatedOnlyOncePerProcess) {
            throw Failure(fmu.given() +
                          " can be instantiated only once per process "
                          "(canBeInstantiatedOnlyOncePerProcess), and the components " +
                          earlier->name + " and " + component.name + " both instantiate it");
        }
        // Keeps the first user for the message: if A and B share a once-only FMU, A is recorded
        // here and B throws, naming both.
        if (earlier == nullptr) {
            first[component.fmu] = &component;
        }
    }
    for (const SystemComponent& component : plan.components) {
        fmus[component.fmu]->loadBinary(component.interface);
    }
}

} // namespace

RunOutcome simulateSystem(const SystemPlan& plan, const std::vector<OpenedFmu*>& fmus,
                          OutputSink& sink, const RunControl& control) {
    std::vector<Plan> plans;
    RunOutcome outcome = runGuarded(plan.run, [&](RunOutcome&) {
        loadBinaries(plan, fmus);
        for (const SystemComponent& component : plan.components) {
            plans.push_back(component.plan);
            // makeComponent chooses by the plan's interface, so the copy takes the component's.
            // plans[i] belongs to plan.components[i].
            plans.back().interface = component.interface;
        }
    });
    if (!outcome.message.empty()) {
        return outcome;
    }
    const MakeComponent make = [&](std::size_t index) {
        const SystemComponent& component = plan.components[index];
        const OpenedFmu& fmu = *fmus[component.fmu];
        std::unique_ptr<Component> made = makeComponent(fmu, plans[index], control, component.name);
        // The callback can only return a component, so an unsupported pair has to be thrown, where
        // simulate writes it to its outcome.
        if (!made) {
            throw Failure(std::string("cosim cannot run FMI ") + fmu.description().fmiVersion +
                          " FMUs for " + interfaceName(component.interface));
        }
        return made;
    };
    return coSimulateSystem(plan, make, sink, control);
}

} // namespace cosim
