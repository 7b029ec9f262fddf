/*
 * Drives an FMI 2.0 co-simulation FMU through the Component interface by passing each request on
 * to one Fmi2Instance. The instance has to be instantiated first, then given the experiment and
 * taken through initialization mode before it can step. A step comes back either as complete at
 * the requested end or as ended early by the FMU, and a discarded step that is neither becomes a
 * Failure.
 */
#include "fmi/fmi2_cs_component.h"

#include <vector>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/fmi2_binary.h"

namespace cosim {

namespace {

class Fmi2CoSimulation final : public InstanceComponent<Fmi2Instance, Fmi2VariableSet> {
  public:
    // The component keeps a reference to the FMU, not a copy, and reads its description and
    // resources later on, so the OpenedFmu must outlive the component.
    Fmi2CoSimulation(const OpenedFmu& fmu, ComponentSettings settings)
        : InstanceComponent(fmu.fmi2(FmuInterface::coSimulation), std::move(settings),
                            fmu.description().modelIdentifier),
          fmu_(fmu) {}

    bool variableStepSize() const override {
        return fmu_.description().canHandleVariableCommunicationStepSize;
    }
    // An FMU may overwrite its inputs while it initializes.
    bool inputsAgainAfterInitialization() const override { return true; }

    void instantiate() override {
        const ModelDescription& description = fmu_.description();
        instance_.checkPlatform();
        instance_.instantiate(name(), description.guid, fmu_.resourceUri(), fmi2CoSimulation,
                              settings_.debugLogging);
        if (settings_.debugLogging) {
            // Categories can only be set on an instance that exists, so this follows the
            // instantiation.
            instance_.setDebugLogging(settings_.logCategories);
        }
    }

    void setupExperiment(const Experiment& experiment) override {
        instance_.setupExperiment(experiment.tolerance.has_value(),
                                  experiment.tolerance.value_or(0.0), experiment.start,
                                  experiment.stop);
    }
    void enterInitializationMode() override { instance_.enterInitializationMode(); }
    void exitInitializationMode() override { instance_.exitInitializationMode(); }

    // A step from 1.0 of size 0.5 that is not discarded ends at request.to. The end is taken from
    // the request and not summed from start and size, so no rounding gets into it.
    StepResult step(const StepRequest& request) override {
        if (instance_.doStep(request.from, request.size) != fmi2Discard) {
            return {StepEnd::complete, request.to};
        }
        if (!instance_.terminated()) {
            throw Failure("fmi2DoStep returned fmi2Discard at time " + formatReal(request.from) +
                          ", and the FMU did not say that it ended the simulation");
        }
        // The time reached may lie before request.to: an FMU asked to step from 2.0 to 2.5 may
        // have stopped at 2.2.
        return {StepEnd::endedByFmu, instance_.lastSuccessfulTime()};
    }

    void terminate() override { instance_.terminate(); }
    StepResult stepWith(const StepExchange& exchange, const StepRequest& request,
                        OutputValues& read) override {
        return stepWithExchange(*this, exchange, request, read);
    }

  private:
    const OpenedFmu& fmu_;
};

} // namespace

std::unique_ptr<Component> makeFmi2CoSimulation(const OpenedFmu& fmu, ComponentSettings settings) {
    return std::make_unique<Fmi2CoSimulation>(fmu, std::move(settings));
}

} // namespace cosim
