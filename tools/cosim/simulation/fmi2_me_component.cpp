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
        instance_.setupExperiment(usesCvode() || experiment.tolerance.has_value(),
                                  relativeTolerance(), experiment.start, experiment.stop);
    }
    void enterInitializationMode() override { instance_.enterInitializationMode(); }
    // The initial event iteration, then continuous-time mode with the solver
    // at the start, unless the FMU ends the simulation here.
    void exitInitializationMode() override {
        instance_.exitInitializationMode();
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
    Settled settled;
    fmi2EventInfo info;
    for (int call = 1;; ++call) {
        instance_.newDiscreteStates(info);
        settled.valuesChanged |= info.valuesOfContinuousStatesChanged != fmi2False;
        settled.nominalsChanged |= info.nominalsOfContinuousStatesChanged != fmi2False;
        if (info.terminateSimulation != fmi2False) {
            settled.terminate = true;
            return settled;
        }
        if (info.newDiscreteStatesNeeded == fmi2False) {
            break;
        }
        if (call == model_exchange::eventIterationLimit) {
            model_exchange::unsettled(time, "fmi2NewDiscreteStates");
        }
    }
    // A time event now or in the past would stop the solver where it is.
    if (info.nextEventTimeDefined != fmi2False && info.nextEventTime > time) {
        settled.nextEventTime = info.nextEventTime;
    }
    return settled;
}

} // namespace

std::unique_ptr<Component> makeFmi2ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration) {
    if (!fmu.description().modelExchange) {
        throw Failure(fmu.given() + ": the FMU does not offer Model Exchange");
    }
    return std::make_unique<Fmi2ModelExchange>(fmu, std::move(settings), integration);
}

} // namespace cosim
