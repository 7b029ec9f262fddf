/*
 * Drives a stand-alone FMI 1.0 slave through the phases of the common component interface.
 * Instantiation checks the platform before it creates the slave; the experiment's times are only
 * stored, and leaving initialization mode hands them over in the one initializing call. Each step
 * goes to the instance and comes back as complete or, after a discard, as ended by the FMU, with
 * the time of that step kept for the closing message.
 */
#include "fmi/fmi1_cs_component.h"

#include <cmath>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/file_uri.h"
#include "fmi/fmi1_binary.h"

namespace cosim {

namespace {

// FMI 1.0 has no initialization mode: everything set before
// fmiInitializeSlave is a start value, and that one call initializes.
class Fmi1CoSimulation final : public InstanceComponent<Fmi1Instance, Fmi1VariableSet> {
  public:
    // The base is built before fmu_, so its arguments come from the parameter, not the member.
    Fmi1CoSimulation(const OpenedFmu& fmu, ComponentSettings settings)
        : InstanceComponent(fmu.fmi1(), std::move(settings), fmu.description().modelIdentifier,
                            &fmu.description()),
          fmu_(fmu) {}

    bool variableStepSize() const override {
        return fmu_.description().canHandleVariableCommunicationStepSize;
    }
    bool initializesOnExit() const override { return true; }

    void instantiate() override {
        const ModelDescription& description = fmu_.description();
        instance_.checkPlatform();
        instance_.instantiateSlave(name(), description.guid, fmuLocationOf(fmu_),
                                   description.fmi1->mimeType, settings_.debugLogging);
        if (settings_.debugLogging) {
            instance_.setDebugLogging();
        }
    }

    void setupExperiment(const Experiment& experiment) override { experiment_ = experiment; }
    void enterInitializationMode() override {}
    // Needs setupExperiment first, as the start and stop times come from experiment_.
    void exitInitializationMode() override {
        instance_.initializeSlave(experiment_.start, experiment_.stop);
    }

    // A discard is the slave's end of the simulation: it says how far it
    // got, as FMI 1.0 has no other way to end a run.
    StepResult step(const StepRequest& request) override {
        // Errors have thrown by now, so what is left is OK or a warning. Returning request.to, not
        // from + size, keeps rounding out of the run's time.
        if (instance_.doStep(request.from, request.size) != fmi1Discard) {
            return {StepEnd::complete, request.to};
        }
        // NaN when the slave cannot tell; endedMessage then leaves the " at ..." part out.
        const double reached = instance_.lastSuccessfulTime();
        discardedAt_ = request.from;
        return {StepEnd::endedByFmu, reached};
    }
    std::string endedMessage(double time) const override {
        return "fmiDoStep returned fmiDiscard at time " + formatReal(discardedAt_) +
               ": the FMU ended the simulation" +
               (std::isfinite(time) ? " at " + formatReal(time) : std::string());
    }

    void terminate() override { instance_.terminate(); }
    StepResult stepWith(const StepExchange& exchange, const StepRequest& request,
                        OutputValues& read) override {
        return stepWithExchange(*this, exchange, request, read);
    }

  private:
    // A reference: the opened FMU must outlive the component.
    const OpenedFmu& fmu_;
    Experiment experiment_;
    double discardedAt_ = 0.0;
};

} // namespace

std::string fmuLocationOf(const OpenedFmu& fmu) {
    std::string uri = fileUri(fmu.folder().string());
    if (uri.size() > 1 && uri.back() == '/') {
        uri.pop_back();
    }
    return uri;
}

std::unique_ptr<Component> makeFmi1CoSimulation(const OpenedFmu& fmu, ComponentSettings settings) {
    return std::make_unique<Fmi1CoSimulation>(fmu, std::move(settings));
}

} // namespace cosim
