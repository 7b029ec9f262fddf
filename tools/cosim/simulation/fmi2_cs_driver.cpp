/*
 * Runs one FMI 2.0 co-simulation instance over the plan's time grid and hands its outputs to the
 * sink row by row. One function does the whole run and reports trouble by throwing; the public
 * entry wraps it in runGuarded, which turns a Failure into the outcome. The row recorder keeps the
 * outcome's reached time current, so a run that breaks off still tells how far its rows go. The
 * sink is finished only on the two good ends: the stop time, or the FMU ending the simulation
 * itself.
 */
#include "simulation/fmi2_cs_driver.h"

#include <cmath>
#include <optional>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/fmi2_binary.h"
#include "simulation/driver_parts.h"
#include "simulation/progress.h"

namespace cosim {

namespace {

// The run itself; throws Failure, which the driver turns into its outcome.
void coSimulate(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink, const RunControl& control,
                RunOutcome& outcome) {
    const ModelDescription& description = fmu.description();
    const VariableSet startBefore(variablesOf(plan.startBefore));
    const VariableSet startInInitialization(variablesOf(plan.startInInitialization));
    const std::vector<Value> valuesBefore = valuesOf(plan.startBefore);
    const std::vector<Value> valuesInInitialization = valuesOf(plan.startInInitialization);
    const std::vector<std::string> textsBefore = textsOf(plan.startBefore);
    const std::vector<std::string> textsInInitialization = textsOf(plan.startInInitialization);
    RowRecorder<VariableSet> rows(plan, sink, outcome);
    const TimeGrid& grid = plan.grid;
    // A row lying a billionth of an interval past a point counts at it.
    const double slack = grid.interval * 1e-9;
    InputFeed<VariableSet> inputs(plan, slack);

    const MessageContext messages = messagesOf(control);
    // Locals are destroyed in reverse order, so the message context and this object outlive the
    // instance, also when a Failure unwinds the function.
    const CurrentRun current(messages);
    Instance instance(fmu.fmi2(), control.logFmiCalls, messages);
    instance.checkPlatform();
    instance.instantiate(description.modelIdentifier, description.guid, fmu.resourceUri(),
                         fmi2CoSimulation, control.debugLogging);
    if (control.debugLogging) {
        instance.setDebugLogging(control.logCategories);
    }
    // Without a tolerance in the plan the flag is false, and the 0.0 is only a filler.
    instance.setupExperiment(plan.tolerance.has_value(), plan.tolerance.value_or(0.0), grid.start,
                             grid.stop);
    instance.set(startBefore, valuesBefore, &textsBefore);
    instance.enterInitializationMode();
    instance.set(startInInitialization, valuesInInitialization, &textsInInitialization);
    inputs.apply(instance, grid.start);
    instance.exitInitializationMode();
    // An FMU may overwrite its inputs while it initializes.
    inputs.apply(instance, grid.start);

    sink.header(plan.outputs);
    // One communication step; false when the FMU has ended the simulation,
    // after its last row and fmi2Terminate.
    auto step = [&](double from, double size) {
        if (instance.doStep(from, size) != fmi2Discard) {
            return true;
        }
        // A discarded step is not tried again with a smaller size: unless the FMU reports
        // termination, the run fails.
        if (!instance.terminated()) {
            throw Failure("fmi2DoStep returned fmi2Discard at time " + formatReal(from) +
                          ", and the FMU did not say that it ended the simulation");
        }
        const double end = instance.lastSuccessfulTime();
        // If the last row is at 0.1 and the FMU ended at 0.15, one more row is written; had it
        // ended at 0.1, that row would be a duplicate.
        if (std::isfinite(end) && end != rows.last()) {
            rows.write(instance, end);
        }
        instance.terminate();
        sink.finish();
        outcome.end = RunEnd::endedByFmu;
        outcome.message = "the FMU ended the simulation at " + formatReal(end);
        return false;
    };

    InputChanges changes(plan, description.canHandleVariableCommunicationStepSize, control, slack);
    std::optional<Progress> progress;
    if (control.progress) {
        progress.emplace(grid.start, grid.stop);
    }
    for (std::uint64_t n = 0;; ++n) {
        const double time = grid.point(n);
        rows.write(instance, time);
        if (n == grid.steps) {
            break;
        }
        // Checked after the row, so an interrupted run keeps the row of this point; the throw
        // skips finishing the sink.
        checkInterruption(control, time);
        // The row above was read before these inputs are set, so it shows the outputs as the
        // previous step left them.
        inputs.apply(instance, time);
        const double next = grid.point(n + 1);
        // Jumps of the inputs between this point and the next end a step
        // there when the FMU can take steps of any size.
        double reached = time;
        // Between points 0.1 and 0.2 with a jump at 0.13, this steps by 0.03 and sets the new
        // inputs; the step after the loop covers the remaining 0.07.
        while (const std::optional<double> at = changes.between(time, next)) {
            changes.take();
            if (!step(reached, *at - reached)) {
                return;
            }
            reached = *at;
            inputs.apply(instance, *at);
        }
        // The exact comparison holds because reached is a copy of time until a jump moves it.
        if (!step(reached, reached == time ? grid.step(n) : next - reached)) {
            return;
        }
        if (progress) {
            progress->update(next);
        }
    }
    instance.terminate();
    sink.finish();
    outcome.end = RunEnd::stopTime;
}

} // namespace

RunOutcome runCoSimulation2(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                            const RunControl& control) {
    return runGuarded(plan,
                      [&](RunOutcome& outcome) { coSimulate(fmu, plan, sink, control, outcome); });
}

} // namespace cosim
