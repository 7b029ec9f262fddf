#include "simulation/fmi1_me_component.h"

#include "base/failure.h"
#include "fmi/fmi1_binary.h"
#include "simulation/model_exchange_component.h"

namespace cosim {

namespace {

using model_exchange::Settled;

// FMI 1.0 has no modes: the start time goes in with fmiSetTime before the
// start values, fmiInitialize initializes and settles the first event, and
// fmiEventUpdate is the event.
class Fmi1ModelExchange final
    : public ModelExchangeComponent<Fmi1Instance, Fmi1VariableSet, Fmi1ModelExchange> {
  public:
    Fmi1ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                      const IntegrationSettings& integration)
        : ModelExchangeComponent(fmu.fmi1(), std::move(settings), integration,
                                 fmu.description().modelIdentifier,
                                 fmu.description().fmi1->numberOfContinuousStates,
                                 fmu.description().modelExchange->numberOfEventIndicators, true),
          fmu_(fmu) {}

    void instantiate() override {
        instance_.checkPlatform();
        instance_.instantiateModel(name(), fmu_.description().guid, settings_.debugLogging);
        if (settings_.debugLogging) {
            instance_.setDebugLogging();
        }
    }
    void setupExperiment(const Experiment& experiment) override {
        takeExperiment(experiment);
        instance_.setTime(experiment.start);
        toleranceControlled_ = usesCvode() || experiment.tolerance.has_value();
    }
    void enterInitializationMode() override {}
    bool initializesOnExit() const override { return true; }
    // fmiInitialize's iterationConverged is not looked at: FMUs are known
    // to fill it wrongly there, and the call iterates to the end itself.
    void exitInitializationMode() override {
        fmi1EventInfo info;
        instance_.initialize(toleranceControlled_, relativeTolerance(), info);
        startIntegration(settledBy(info, startTime()));
    }

    void enterEventMode() {}
    Settled settle(double time);
    void leaveEventMode() {}

  private:
    static Settled settledBy(const fmi1EventInfo& info, double time) {
        Settled settled;
        settled.terminate = info.terminateSimulation != fmi1False;
        settled.valuesChanged = info.stateValuesChanged != fmi1False;
        // New states are new nominal values too, and new tolerances.
        settled.nominalsChanged = info.stateValueReferencesChanged != fmi1False;
        // A time event now or in the past would stop the solver where it is.
        if (info.upcomingTimeEvent != fmi1False && info.nextEventTime > time) {
            settled.nextEventTime = info.nextEventTime;
        }
        return settled;
    }

    const OpenedFmu& fmu_;
    bool toleranceControlled_ = false;
};

// The event iteration: fmiEventUpdate until the FMU says it converged.
Settled Fmi1ModelExchange::settle(double time) {
    fmi1EventInfo info;
    return model_exchange::iterate(time, "fmiEventUpdate", [&] {
        instance_.eventUpdate(info);
        return model_exchange::DiscreteUpdate{
            info.iterationConverged == fmi1False,          info.terminateSimulation != fmi1False,
            info.stateValueReferencesChanged != fmi1False, info.stateValuesChanged != fmi1False,
            info.upcomingTimeEvent != fmi1False,           info.nextEventTime};
    });
}

} // namespace

std::unique_ptr<Component> makeFmi1ModelExchange(const OpenedFmu& fmu, ComponentSettings settings,
                                                 const IntegrationSettings& integration) {
    const ModelDescription& description = fmu.description();
    if (!description.modelExchange || !description.fmi1) {
        throw Failure(fmu.given() + ": the FMU does not offer Model Exchange");
    }
    if (!description.fmi1->statesDeclared || !description.fmi1->indicatorsDeclared) {
        throw Failure(fmu.given() + ": the model description does not give "
                                    "numberOfContinuousStates and numberOfEventIndicators");
    }
    return std::make_unique<Fmi1ModelExchange>(fmu, std::move(settings), integration);
}

} // namespace cosim
