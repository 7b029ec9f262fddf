#include "simulation/fmi3_cs_driver.h"

#include <cmath>
#include <optional>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/fmi3_binary.h"
#include "plan/input_table.h"
#include "simulation/driver_parts.h"
#include "simulation/progress.h"

namespace cosim {

namespace {

// The categories that carry the FMU's warnings and errors. Without debug
// logging only they are switched on, when the FMU declares them, so that the
// FMU spends no time on messages that would not be printed.
constexpr const char* statusCategories[] = {"logStatusWarning", "logStatusDiscard",
                                            "logStatusError", "logStatusFatal"};

void chooseLogging(Instance3& instance, const ModelDescription& description,
                   const RunControl& control) {
    if (control.debugLogging) {
        if (!control.logCategories.empty()) {
            instance.setDebugLogging(control.logCategories);
        }
        return;
    }
    std::vector<std::string> declared;
    for (const char* category : statusCategories) {
        for (const std::string& name : description.fmi3->logCategories) {
            if (name == category) {
                declared.push_back(name);
            }
        }
    }
    if (!declared.empty()) {
        instance.setDebugLogging(declared);
    }
}

// The run itself; throws Failure, which the driver turns into its outcome.
void coSimulate(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink, const RunControl& control,
                RunOutcome& outcome) {
    const ModelDescription& description = fmu.description();
    const VariableSet3 startBefore(variablesOf(plan.startBefore));
    const VariableSet3 startInInitialization(variablesOf(plan.startInInitialization));
    const std::vector<Value> valuesBefore = valuesOf(plan.startBefore);
    const std::vector<Value> valuesInInitialization = valuesOf(plan.startInInitialization);
    const std::vector<std::string> textsBefore = textsOf(plan.startBefore);
    const std::vector<std::string> textsInInitialization = textsOf(plan.startInInitialization);
    RowRecorder<VariableSet3> rows(plan, sink, outcome);
    const TimeGrid& grid = plan.grid;
    // A row lying a billionth of an interval past a point counts at it.
    const double slack = grid.interval * 1e-9;
    InputFeed<VariableSet3> inputs(plan, slack);

    MessageContext messages = messagesOf(control);
    messages.description = &description;
    Instance3 instance(fmu.fmi3(), control.logFmiCalls, messages);
    instance.checkVersion();
    const bool earlyReturnAllowed = description.mightReturnEarlyFromDoStep;
    instance.instantiate(description.modelIdentifier, description.guid, fmu.resourcePath(),
                         earlyReturnAllowed);
    chooseLogging(instance, description, control);
    instance.set(startBefore, valuesBefore, &textsBefore);
    instance.enterInitializationMode(plan.tolerance.has_value(), plan.tolerance.value_or(0.0),
                                     grid.start, grid.stop);
    instance.set(startInInitialization, valuesInInitialization, &textsInInitialization);
    inputs.apply(instance, grid.start);
    instance.exitInitializationMode();

    sink.header(plan.outputs);
    bool eventsIgnored = false;
    // One communication step from `from`: the time the FMU reached, or
    // nullopt when it has ended the simulation, after its last row and
    // fmi3Terminate.
    auto step = [&](double from, double size) -> std::optional<double> {
        const Instance3::StepResult result = instance.doStep(from, size);
        if (result.terminateSimulation) {
            const double end = result.lastSuccessfulTime;
            if (std::isfinite(end) && end != rows.last()) {
                rows.write(instance, end);
            }
            instance.terminate();
            sink.finish();
            outcome.end = RunEnd::endedByFmu;
            outcome.message = "the FMU ended the simulation at " + formatReal(end);
            return std::nullopt;
        }
        if (result.status == fmi3Discard) {
            throw Failure("fmi3DoStep returned fmi3Discard for the step from " + formatReal(from) +
                          " to " + formatReal(from + size) +
                          ", and the FMU did not say that it ended the simulation");
        }
        if (result.eventHandlingNeeded && !eventsIgnored) {
            eventsIgnored = true;
            say(control, "warning: ",
                "fmi3DoStep asked for event handling at " + formatReal(result.lastSuccessfulTime) +
                    ", which cosim did not ask for (eventModeUsed=false); ignored");
        }
        if (!result.earlyReturn) {
            return from + size;
        }
        const double reached = result.lastSuccessfulTime;
        if (!earlyReturnAllowed) {
            throw Failure("fmi3DoStep returned early at " + formatReal(reached) +
                          ", which cosim did not allow (earlyReturnAllowed=false)");
        }
        // An FMU that returns early without getting anywhere would be
        // stepped from the same time for ever.
        if (!std::isfinite(reached) || !(reached > from) || reached > from + size) {
            throw Failure("fmi3DoStep returned early from the step from " + formatReal(from) +
                          " to " + formatReal(from + size) + " at " + formatReal(reached) +
                          ", which is not within it");
        }
        return reached;
    };

    InputChanges changes(plan, description.canHandleVariableCommunicationStepSize, control, slack);
    std::optional<Progress> progress;
    if (control.progress) {
        progress.emplace(grid.start, grid.stop);
    }
    // `time` is point n, or lies between it and the next after an early
    // return, which gets a row of its own.
    double time = grid.start;
    for (std::uint64_t n = 0;;) {
        // Outputs first: FMI 3.0 lets no one read a value after setting one
        // before the next step.
        rows.write(instance, time);
        if (n == grid.steps) {
            break;
        }
        checkInterruption(control, time);
        inputs.apply(instance, time);
        const double next = grid.point(n + 1);
        // Jumps of the inputs between this point and the next end a step
        // there when the FMU can take steps of any size.
        double reached = time;
        bool early = false;
        while (!early) {
            const std::optional<double> at = changes.between(time, next);
            if (!at) {
                break;
            }
            const std::optional<double> end = step(reached, *at - reached);
            if (!end) {
                return;
            }
            early = *end < *at - slack;
            reached = early ? *end : *at;
            if (!early) {
                changes.take();
                inputs.apply(instance, *at);
            }
        }
        if (!early) {
            const double size = reached == grid.point(n) ? grid.step(n) : next - reached;
            const std::optional<double> end = step(reached, size);
            if (!end) {
                return;
            }
            early = *end < next - slack;
            reached = early ? *end : next;
        }
        if (!early) {
            ++n;
        }
        time = reached;
        if (progress) {
            progress->update(time);
        }
    }
    instance.terminate();
    sink.finish();
    outcome.end = RunEnd::stopTime;
}

} // namespace

RunOutcome runCoSimulation3(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                            const RunControl& control) {
    return runGuarded(plan,
                      [&](RunOutcome& outcome) { coSimulate(fmu, plan, sink, control, outcome); });
}

} // namespace cosim
