#include "cs2_driver.h"

#include <cstring>
#include <new>
#include <optional>

#include "failure.h"
#include "fmu_binary.h"
#include "numbers.h"
#include "progress.h"

namespace cosim {

namespace {

// The run itself; throws Failure, which the driver turns into its outcome.
void coSimulate(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink, const RunControl& control,
                RunOutcome& outcome) {
    const ModelDescription& description = fmu.description();
    const VariableSet startBefore(plan.startBefore);
    const VariableSet startInInitialization(plan.startInInitialization);
    const VariableSet inputs(plan.inputs);
    const VariableSet outputs(plan.outputs);

    MessageContext messages;
    messages.run = control.run;
    messages.debugLogging = control.debugLogging;
    const CurrentRun current(messages);
    Instance instance(fmu.fmi2(), control.logFmiCalls, messages);
    instance.checkPlatform();
    instance.instantiate(description.modelIdentifier, description.guid, fmu.resourceUri());
    const TimeGrid& grid = plan.grid;
    instance.setupExperiment(plan.tolerance.has_value(), plan.tolerance.value_or(0.0), grid.start,
                             grid.stop);
    instance.set(startBefore, plan.startBeforeValues);
    instance.enterInitializationMode();
    instance.set(startInInitialization, plan.startInInitializationValues);

    // A row lying a billionth of an interval past a point counts at it.
    const double slack = grid.interval * 1e-9;
    auto applyInputs = [&](double time) {
        if (const std::optional<std::size_t> row = rowAt(plan.inputTable, time, slack)) {
            instance.set(inputs, plan.inputTable.rows[*row]);
        }
    };
    applyInputs(grid.start);
    instance.exitInitializationMode();

    sink.header(plan.outputs);
    OutputValues values;
    std::optional<Progress> progress;
    if (control.progress) {
        progress.emplace(grid.start, grid.stop);
    }
    for (std::uint64_t n = 0;; ++n) {
        const double time = grid.point(n);
        applyInputs(time);
        instance.get(outputs, values.numbers);
        sink.row(time, values);
        outcome.timeReached = time;
        if (n == grid.steps) {
            break;
        }
        if (control.interruption != nullptr) {
            if (const int signal = control.interruption->load(std::memory_order_relaxed)) {
                throw Failure(std::string("interrupted by ") + strsignal(signal) + " at time " +
                              formatReal(time));
            }
        }
        instance.doStep(time, grid.step(n));
        if (progress) {
            progress->update(grid.point(n + 1));
        }
    }
    instance.terminate();
    sink.finish();
    outcome.end = RunEnd::stopTime;
}

} // namespace

RunOutcome runCoSimulation2(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                            const RunControl& control) {
    RunOutcome outcome;
    outcome.timeReached = plan.grid.start;
    try {
        coSimulate(fmu, plan, sink, control, outcome);
    } catch (const Failure& failure) {
        outcome.end = RunEnd::failed;
        outcome.message = failure.what();
    } catch (const std::bad_alloc&) {
        outcome.end = RunEnd::failed;
        outcome.message = "out of memory";
    }
    return outcome;
}

} // namespace cosim
