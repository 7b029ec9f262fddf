#include "simulation/fmi3_me_component.h"

#include <climits>

#include "fmi/fmi3_binary.h"
#include "simulation/me_component.h"

namespace cosim {

namespace me {

struct Fmi3 {
    using Instance = Fmi3Instance;
    using Set = Fmi3VariableSet;
    static const Fmi3Binary& binaryOf(const OpenedFmu& fmu) { return fmu.fmi3(); }
    static constexpr const char* updateFunction = "fmi3UpdateDiscreteStates";
};

template <> void MeComponent<Fmi3>::instantiate() {
    const ModelDescription& description = fmu_.description();
    instance_.checkVersion();
    instance_.instantiateModelExchange(me_.modelIdentifier, description.guid, fmu_.resourcePath());
    instance_.chooseLogging(settings_.debugLogging, settings_.logCategories,
                            description.fmi3->logCategories);
}

// FMI 3.0 gives the experiment with the entry into initialization.
template <> void MeComponent<Fmi3>::setupFmu() {}

template <> void MeComponent<Fmi3>::enterInitializationMode() {
    instance_.enterInitializationMode(toleranceDefined_, relativeTolerance_, startTime_, stopTime_);
}

namespace {

// The solvers count their states and roots in an int.
std::size_t solverCount(std::size_t n, const char* function) {
    if (n > INT_MAX) {
        throw Failure(std::string(function) + " gave " + std::to_string(n) +
                      ", more than cosim's solvers take (" + std::to_string(INT_MAX) + ")");
    }
    return n;
}

} // namespace

// The FMU's own counts, which may follow its structural parameters, rather
// than the description's.
template <> void MeComponent<Fmi3>::countStatesAndIndicators() {
    states_ = solverCount(instance_.numberOfContinuousStates(), "fmi3GetNumberOfContinuousStates");
    indicators_ =
        solverCount(instance_.numberOfEventIndicators(), "fmi3GetNumberOfEventIndicators");
}

template <> DiscreteUpdate MeComponent<Fmi3>::updateDiscreteStates() {
    const Fmi3Instance::DiscreteStates update = instance_.updateDiscreteStates();
    return {update.discreteStatesNeedUpdate,
            update.terminateSimulation,
            update.nominalsOfContinuousStatesChanged,
            update.valuesOfContinuousStatesChanged,
            update.nextEventTimeDefined,
            update.nextEventTime};
}

} // namespace me

std::unique_ptr<Component> makeFmi3ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration) {
    return me::makeComponent<me::Fmi3>(fmu, std::move(settings), integration);
}

} // namespace cosim
