#include "simulation/fmi3_me_component.h"

#include <climits>
#include <string>

#include "base/failure.h"
#include "fmi/fmi3_binary.h"
#include "simulation/model_exchange_component.h"

namespace cosim {

namespace {

using model_exchange::Settled;

// The solvers count their states and roots in an int.
std::size_t solverCount(std::size_t n, const char* function) {
    if (n > INT_MAX) {
        throw Failure(std::string(function) + " gave " + std::to_string(n) +
                      ", more than cosim's solvers take (" + std::to_string(INT_MAX) + ")");
    }
    return n;
}

// FMI 3.0 leaves initialization in event mode, and the FMU tells its
// numbers of states and event indicators there, as they may follow its
// structural parameters.
class Fmi3ModelExchange final
    : public ModelExchangeComponent<Fmi3Instance, Fmi3VariableSet, Fmi3ModelExchange> {
  public:
    Fmi3ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                      const IntegrationSettings& integration)
        : ModelExchangeComponent(fmu.fmi3(), std::move(settings), integration,
                                 fmu.description().modelExchange->modelIdentifier, 0, 0,
                                 !fmu.description().modelExchange->completedIntegratorStepNotNeeded,
                                 &fmu.description()),
          fmu_(fmu) {}

    void instantiate() override {
        const ModelDescription& description = fmu_.description();
        instance_.checkVersion();
        instance_.instantiateModelExchange(name(), description.guid, fmu_.resourcePath());
        instance_.chooseLogging(settings_.debugLogging, settings_.logCategories,
                                description.fmi3->logCategories);
    }

    // FMI 3.0 has Binary values beside the texts.
    void setRow(const Fmi3VariableSet& set, ValuesIn values) {
        instance_.set(set, values.numbers, values.texts, values.bytes);
    }

    void enterConfigurationMode() override { instance_.enterConfigurationMode(); }
    void exitConfigurationMode() override { instance_.exitConfigurationMode(); }

    // The experiment goes in with the entry into initialization; CVODE is
    // always given its tolerance, as it integrates by it.
    void setupExperiment(const Experiment& experiment) override {
        takeExperiment(experiment);
        toleranceDefined_ = usesCvode() || experiment.tolerance.has_value();
        stopTime_ = experiment.stop;
    }
    void enterInitializationMode() override {
        instance_.enterInitializationMode(toleranceDefined_, relativeTolerance(), startTime(),
                                          stopTime_);
    }
    // The counts, the initial event iteration, then continuous-time mode
    // with the solver at the start, unless the FMU ends the simulation here.
    void exitInitializationMode() override {
        instance_.exitInitializationMode();
        const std::size_t states =
            solverCount(instance_.numberOfContinuousStates(), "fmi3GetNumberOfContinuousStates");
        const std::size_t indicators =
            solverCount(instance_.numberOfEventIndicators(), "fmi3GetNumberOfEventIndicators");
        countStates(states, indicators);
        startIntegration(settle(startTime()));
    }

    void enterEventMode() { instance_.enterEventMode(); }
    Settled settle(double time);
    void leaveEventMode() { instance_.enterContinuousTimeMode(); }

  private:
    const OpenedFmu& fmu_;
    bool toleranceDefined_ = false;
    double stopTime_ = 0.0;
};

// The event iteration: fmi3UpdateDiscreteStates until the FMU needs no more.
Settled Fmi3ModelExchange::settle(double time) {
    return model_exchange::iterate(time, "fmi3UpdateDiscreteStates", [this] {
        const Fmi3Instance::DiscreteStates update = instance_.updateDiscreteStates();
        return model_exchange::DiscreteUpdate{update.discreteStatesNeedUpdate,
                                              update.terminateSimulation,
                                              update.nominalsOfContinuousStatesChanged,
                                              update.valuesOfContinuousStatesChanged,
                                              update.nextEventTimeDefined,
                                              update.nextEventTime};
    });
}

} // namespace

std::unique_ptr<Component> makeFmi3ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration) {
    return model_exchange::make<Fmi3ModelExchange>(fmu, std::move(settings), integration);
}

} // namespace cosim
