/*
 * Runs one FMI 3.0 co-simulation instance behind the general component interface and decides what
 * each outcome of fmi3DoStep means for the run. Most calls pass straight to the Fmi3Instance held
 * by the base class. The experiment is kept when it is set up and reaches the FMU only on entering
 * initialization, so setupExperiment must come first. A step ends as complete, returned early or
 * ended by the FMU; outcomes that fit none of these throw Failure.
 */
#include "fmi/fmi3_cs_component.h"

#include <cmath>
#include <vector>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/fmi3_binary.h"

namespace cosim {

namespace {

class Fmi3CoSimulation final : public InstanceComponent<Fmi3Instance, Fmi3VariableSet> {
  public:
    Fmi3CoSimulation(const OpenedFmu& fmu, ComponentSettings settings)
        : InstanceComponent(fmu.fmi3(), std::move(settings), fmu.description().modelIdentifier,
                            &fmu.description()),
          fmu_(fmu) {}

    bool variableStepSize() const override {
        return fmu_.description().canHandleVariableCommunicationStepSize;
    }

    // The version is checked first, so that a binary other than 3.x is refused before an instance
    // of it exists. Logging is narrowed last, because instantiate has to switch it on to catch
    // messages sent during instantiation.
    void instantiate() override {
        const ModelDescription& description = fmu_.description();
        instance_.checkVersion();
        instance_.instantiate(name(), description.guid, fmu_.resourcePath(), earlyReturnAllowed());
        instance_.chooseLogging(settings_.debugLogging, settings_.logCategories,
                                description.fmi3->logCategories);
    }

    // FMI 3.0 has Binary values beside the texts.
    void set(ValueSet set, ValuesIn values) override {
        instance_.set(prepared(set), values.numbers, values.texts, values.bytes);
    }

    void enterConfigurationMode() override { instance_.enterConfigurationMode(); }
    void exitConfigurationMode() override { instance_.exitConfigurationMode(); }

    // FMI 3.0 gives the experiment with the entry into initialization.
    void setupExperiment(const Experiment& experiment) override { experiment_ = experiment; }
    // Without a tolerance the FMU gets toleranceDefined=false, and the 0.0 beside it is only a
    // filler.
    void enterInitializationMode() override {
        instance_.enterInitializationMode(experiment_.tolerance.has_value(),
                                          experiment_.tolerance.value_or(0.0), experiment_.start,
                                          experiment_.stop);
    }
    void exitInitializationMode() override { instance_.exitInitializationMode(); }

    StepResult step(const StepRequest& request) override;
    StepResult stepWith(const StepExchange& exchange, const StepRequest& request,
                        OutputValues& read) override {
        return stepWithExchange(*this, exchange, request, read);
    }

    void terminate() override { instance_.terminate(); }

  private:
    // Needs both the run's setting and the FMU's declared ability. The same answer is given to the
    // FMU at instantiation and used by step to judge an early return, so the two must not diverge.
    bool earlyReturnAllowed() const {
        return settings_.earlyReturn && fmu_.description().mightReturnEarlyFromDoStep;
    }

    // Held by reference, so the OpenedFmu must outlive the component.
    const OpenedFmu& fmu_;
    Experiment experiment_;
    // Set at the first unrequested event, so that the warning appears once per component rather
    // than at every step.
    bool eventsIgnored_ = false;
};

// The order of the tests matters: terminateSimulation is looked at before fmi3Discard, since a
// discard that comes with it is a regular end of the simulation and not a failure.
StepResult Fmi3CoSimulation::step(const StepRequest& request) {
    const double from = request.from;
    const double size = request.size;
    const Fmi3Instance::StepResult result = instance_.doStep(from, size);
    if (result.terminateSimulation) {
        return {StepEnd::endedByFmu, result.lastSuccessfulTime};
    }
    if (result.status == fmi3Discard) {
        throw Failure("fmi3DoStep returned fmi3Discard for the step from " + formatReal(from) +
                      " to " + formatReal(from + size) +
                      ", and the FMU did not say that it ended the simulation");
    }
    if (result.eventHandlingNeeded && !eventsIgnored_) {
        eventsIgnored_ = true;
        say(settings_.messages.run, "warning: ",
            "fmi3DoStep asked for event handling at " + formatReal(result.lastSuccessfulTime) +
                ", which cosim did not ask for (eventModeUsed=false); ignored");
    }
    if (!result.earlyReturn) {
        // Gives back request.to and not from + size, whose rounding can differ: 0.1 + 0.2 is
        // 0.30000000000000004 in doubles, not 0.3.
        return {StepEnd::complete, request.to};
    }
    // For a step from 1.0 of size 0.5, 1.2 is accepted and so is 1.5, which is also the preset
    // doStep leaves when the FMU writes no time; 1.0, 1.6 and NaN are refused.
    const double reached = result.lastSuccessfulTime;
    if (!earlyReturnAllowed()) {
        throw Failure("fmi3DoStep returned early at " + formatReal(reached) +
                      ", which cosim did not allow (earlyReturnAllowed=false)");
    }
    // An FMU that returns early without getting anywhere would be stepped
    // from the same time for ever.
    if (!std::isfinite(reached) || !(reached > from) || reached > from + size) {
        throw Failure("fmi3DoStep returned early from the step from " + formatReal(from) + " to " +
                      formatReal(from + size) + " at " + formatReal(reached) +
                      ", which is not within it");
    }
    return {StepEnd::returnedEarly, reached};
}

} // namespace

std::unique_ptr<Component> makeFmi3CoSimulation(const OpenedFmu& fmu, ComponentSettings settings) {
    return std::make_unique<Fmi3CoSimulation>(fmu, std::move(settings));
}

} // namespace cosim
