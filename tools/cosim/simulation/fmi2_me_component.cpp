#include "simulation/fmi2_me_component.h"

#include "fmi/fmi2_binary.h"
#include "simulation/me_component.h"

namespace cosim {

namespace me {

struct Fmi2 {
    using Instance = Fmi2Instance;
    using Set = Fmi2VariableSet;
    static const Fmi2Binary& binaryOf(const OpenedFmu& fmu) { return fmu.fmi2(); }
    static constexpr const char* updateFunction = "fmi2NewDiscreteStates";
};

template <> void MeComponent<Fmi2>::instantiate() {
    instance_.checkPlatform();
    instance_.instantiate(me_.modelIdentifier, fmu_.description().guid, fmu_.resourceUri(),
                          fmi2ModelExchange, settings_.debugLogging);
    if (settings_.debugLogging) {
        instance_.setDebugLogging(settings_.logCategories);
    }
}

template <> void MeComponent<Fmi2>::setupFmu() {
    instance_.setupExperiment(toleranceDefined_, relativeTolerance_, startTime_, stopTime_);
}

template <> void MeComponent<Fmi2>::enterInitializationMode() {
    instance_.enterInitializationMode();
}

// FMI 2.0 gives the counts in the description only.
template <> void MeComponent<Fmi2>::countStatesAndIndicators() {
    states_ = me_.states.size();
    indicators_ = me_.numberOfEventIndicators;
}

template <> DiscreteUpdate MeComponent<Fmi2>::updateDiscreteStates() {
    fmi2EventInfo info;
    instance_.newDiscreteStates(info);
    return {info.newDiscreteStatesNeeded != fmi2False,
            info.terminateSimulation != fmi2False,
            info.nominalsOfContinuousStatesChanged != fmi2False,
            info.valuesOfContinuousStatesChanged != fmi2False,
            info.nextEventTimeDefined != fmi2False,
            info.nextEventTime};
}

} // namespace me

std::unique_ptr<Component> makeFmi2ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration) {
    return me::makeComponent<me::Fmi2>(fmu, std::move(settings), integration);
}

} // namespace cosim
