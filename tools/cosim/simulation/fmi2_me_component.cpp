/*
 * Supplies the FMI 2.0 calls for the Model Exchange base template, which receives this class as a
 * template argument along with the FMU's state and indicator counts. The FMU must be instantiated,
 * given its experiment and taken through initialization in that order. Leaving initialization
 * settles the first event and passes the outcome to startIntegration; a later event is entering
 * event mode, settling, then returning to continuous-time mode.
 */
#include "simulation/fmi2_me_component.h"

#include "base/failure.h"
#include "fmi/fmi2_binary.h"
#include "simulation/model_exchange_component.h"

namespace cosim {

namespace {

using model_exchange::Settled;

class Fmi2ModelExchange final
    : public ModelExchangeComponent<Fmi2Instance, Fmi2VariableSet, Fmi2ModelExchange> {
  public:
    // Needs a description with a modelExchange part, as it is dereferenced here. The last argument
    // is the declared flag negated: completedIntegratorStepNotNeeded = true passes false.
    Fmi2ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                      const IntegrationSettings& integration)
        : ModelExchangeComponent(
              fmu.fmi2(FmuInterface::modelExchange), std::move(settings), integration,
              fmu.description().modelExchange->modelIdentifier,
              fmu.description().modelExchange->states.size(),
              fmu.description().modelExchange->numberOfEventIndicators,
              !fmu.description().modelExchange->completedIntegratorStepNotNeeded),
          fmu_(fmu) {}

    void instantiate() override {
        instance_.checkPlatform();
        instance_.instantiate(name(), fmu_.description().guid, fmu_.resourceUri(),
                              fmi2ModelExchange, settings_.debugLogging);
        if (settings_.debugLogging) {
            instance_.setDebugLogging(settings_.logCategories);
        }
    }
    // CVODE is always given its tolerance, as it integrates by it.
    void setupExperiment(const Experiment& experiment) override {
        takeExperiment(experiment);
        // With Euler and no tolerance in the experiment the first argument is false, which tells
        // the FMU to disregard the tolerance that follows.
        instance_.setupExperiment(usesCvode() || experiment.tolerance.has_value(),
                                  relativeTolerance(), experiment.start, experiment.stop);
    }
    void enterInitializationMode() override { instance_.enterInitializationMode(); }
    // The initial event iteration, then continuous-time mode with the solver
    // at the start, unless the FMU ends the simulation here.
    void exitInitializationMode() override {
        instance_.exitInitializationMode();
        // FMI 2.0 leaves the FMU in event mode after initialization, so settle runs without
        // enterEventMode before it.
        startIntegration(settle(startTime()));
    }

    void enterEventMode() { instance_.enterEventMode(); }
    Settled settle(double time);
    void leaveEventMode() { instance_.enterContinuousTimeMode(); }

  private:
    const OpenedFmu& fmu_;
};

// The event iteration: fmi2NewDiscreteStates until the FMU needs no more.
Settled Fmi2ModelExchange::settle(double time) {
    return model_exchange::iterate(time, "fmi2NewDiscreteStates", [this] {
        fmi2EventInfo info;
        instance_.newDiscreteStates(info);
        // Filled by position: the five flags would still compile if swapped. The time at the end
        // counts only when the flag before it is true.
        return model_exchange::DiscreteUpdate{info.newDiscreteStatesNeeded != fmi2False,
                                              info.terminateSimulation != fmi2False,
                                              info.nominalsOfContinuousStatesChanged != fmi2False,
                                              info.valuesOfContinuousStatesChanged != fmi2False,
                                              info.nextEventTimeDefined != fmi2False,
                                              info.nextEventTime};
    });
}

} // namespace

// The component keeps a reference to `fmu`, which must outlive it.
std::unique_ptr<Component> makeFmi2ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration) {
    return model_exchange::make<Fmi2ModelExchange>(fmu, std::move(settings), integration);
}

} // namespace cosim
