/*
 * Takes one instance of an open FMU through setup, initialization, the stepping loop and
 * termination. At each grid point the inputs are set and the outputs read into a row for the sink,
 * before the step to the next point. A Failure on the way ends the run and reaches the caller
 * after `fatal` is filled in.
 */
#include "study_driver.h"

#include <optional>

#include "failure.h"
#include "numbers.h"

namespace cosim {

namespace {

void simulateWith(Instance& instance, const OpenedFmu& fmu, const Plan& plan, RowSink& sink,
                  const std::atomic<bool>& stop) {
    const ModelDescription& description = fmu.description;
    const VariableSet startBefore(plan.startBefore);
    const VariableSet startInInitialization(plan.startInInitialization);
    const VariableSet inputs(plan.inputs);
    const VariableSet outputs(plan.outputs);

    instance.checkPlatform();
    instance.instantiate(description.modelIdentifier, description.guid, fmu.resourceLocation);
    const TimeGrid& grid = plan.grid;
    instance.setupExperiment(plan.tolerance.has_value(), plan.tolerance.value_or(0.0), grid.start,
                             grid.stop);
    instance.set(startBefore, plan.startBeforeValues);
    instance.enterInitializationMode();
    instance.set(startInInitialization, plan.startInInitializationValues);

    // A row lying a billionth of an interval past a point counts at it.
    const double slack = grid.interval * 1e-9;
    // Without a table row at `time`, no input is set.
    auto applyInputs = [&](double time) {
        if (const std::optional<std::size_t> row = rowAt(plan.inputTable, time, slack)) {
            instance.set(inputs, plan.inputTable.rows[*row]);
        }
    };
    applyInputs(grid.start);
    instance.exitInitializationMode();

    sink.header(plan.outputs);
    std::vector<double> values;
    for (std::uint64_t n = 0;; ++n) {
        const double time = grid.point(n);
        applyInputs(time);
        instance.get(outputs, values);
        sink.row(time, values);
        // Tested between row and step, so the last point gets a row but no step: 2 steps give rows
        // at points 0, 1 and 2.
        if (n == grid.steps) {
            break;
        }
        // Looked at once per step, so a doStep under way finishes first.
        if (stop.load(std::memory_order_relaxed)) {
            throw Failure("stopped at time " + formatReal(time));
        }
        instance.doStep(time, grid.step(n));
    }
    instance.terminate();
}

} // namespace

void driveRun(FmuBinary& binary, const OpenedFmu& fmu, const Plan& plan, bool logCalls,
              RowSink& sink, const std::atomic<bool>& stop, bool& fatal) {
    // Declared outside the try block so that the handler can still ask it for `fatal`.
    Instance instance(binary, logCalls);
    try {
        simulateWith(instance, fmu, plan, sink, stop);
    } catch (const Failure&) {
        fatal = instance.fatal();
        throw;
    }
}

} // namespace cosim
