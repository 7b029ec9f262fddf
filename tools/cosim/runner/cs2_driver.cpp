/*
 * Runs an FMI 2.0 co-simulation from instantiation to termination and reports how it ended.
 * coSimulate initializes the instance, then at each grid point writes a row, sets the inputs and
 * steps to the next point, splitting the step where inputs jump if the FMU allows it. InputFeed
 * supplies the input values for a time, and rows go to the sink, which gets its header once and
 * finish only when the run completes. Failures travel as exceptions up to runCoSimulation2, which
 * turns them into the outcome.
 */
#include "cs2_driver.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "failure.h"
#include "fmu_binary.h"
#include "numbers.h"
#include "progress.h"

namespace cosim {

namespace {

// The inputs of the input file, set at the times the driver asks for.
class InputFeed {
  public:
    InputFeed(const Plan& plan, double slack)
        : table_(plan.inputTable), variables_(plan.inputs), set_(plan.inputs), slack_(slack) {}

    // Without rows nothing is set, and the inputs keep their start values. Otherwise the row that
    // inputValuesAt returns also supplies the texts that go with the values.
    void apply(Instance& instance, double time) {
        if (table_.rows.empty()) {
            return;
        }
        const std::size_t row = inputValuesAt(table_, variables_, time, slack_, values_, cursor_);
        instance.set(set_, values_, &table_.texts[row]);
    }

  private:
    // The table and the variables are references into the plan, which must therefore outlive the
    // feed.
    const InputTable& table_;
    const std::vector<Variable>& variables_;
    const VariableSet set_;
    double slack_;
    std::vector<double> values_;
    InputCursor cursor_;
};

void say(const RunControl& control, const char* kind, const std::string& text) {
    std::fprintf(stderr, "cosim: %s%s%s%s\n", control.run.c_str(), control.run.empty() ? "" : ": ",
                 kind, text.c_str());
}

// The run itself; throws Failure, which the driver turns into its outcome.
void coSimulate(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink, const RunControl& control,
                RunOutcome& outcome) {
    const ModelDescription& description = fmu.description();
    const VariableSet startBefore(plan.startBefore);
    const VariableSet startInInitialization(plan.startInInitialization);
    const VariableSet outputs(plan.outputs);
    const TimeGrid& grid = plan.grid;
    // A row lying a billionth of an interval past a point counts at it.
    const double slack = grid.interval * 1e-9;
    InputFeed inputs(plan, slack);

    MessageContext messages;
    messages.run = control.run;
    messages.debugLogging = control.debugLogging;
    messages.lastError = control.lastError;
    // Stands between messages and instance so that, destroyed in reverse order, it outlasts the
    // instance and messages outlasts both.
    const CurrentRun current(messages);
    Instance instance(fmu.fmi2(), control.logFmiCalls, messages);
    instance.checkPlatform();
    instance.instantiate(description.modelIdentifier, description.guid, fmu.resourceUri(),
                         control.debugLogging);
    if (control.debugLogging) {
        instance.setDebugLogging(control.logCategories);
    }
    // The 0.0 is only a filler: the first argument tells the FMU whether a tolerance is defined.
    instance.setupExperiment(plan.tolerance.has_value(), plan.tolerance.value_or(0.0), grid.start,
                             grid.stop);
    instance.set(startBefore, plan.startBeforeValues, &plan.startBeforeTexts);
    instance.enterInitializationMode();
    instance.set(startInInitialization, plan.startInInitializationValues,
                 &plan.startInInitializationTexts);
    // Set after the start values, so the input file's value at the start time stands when a
    // variable has both.
    inputs.apply(instance, grid.start);
    instance.exitInitializationMode();
    // An FMU may overwrite its inputs while it initializes.
    inputs.apply(instance, grid.start);

    sink.header(plan.outputs);
    OutputValues values;
    // NaN is unequal to every time, so no time counts as already written before the first row.
    double lastRow = std::nan("");
    // timeReached moves only after the sink has taken the row, so after a failure it names the
    // last row written.
    auto record = [&](double time) {
        instance.get(outputs, values);
        sink.row(time, values);
        lastRow = time;
        outcome.timeReached = time;
    };
    // One communication step; false when the FMU has ended the simulation,
    // after its last row and fmi2Terminate.
    auto step = [&](double from, double size) {
        if (instance.doStep(from, size) != fmi2Discard) {
            return true;
        }
        // fmi2Discard alone does not mean the end; the FMU must also report that it terminated, or
        // the run fails.
        if (!instance.terminated()) {
            throw Failure("fmi2DoStep returned fmi2Discard at time " + formatReal(from) +
                          ", and the FMU did not say that it ended the simulation");
        }
        const double end = instance.lastSuccessfulTime();
        // Adds the state the FMU stopped in, unless that row exists. If the last row is at 0.2 and
        // the FMU gave up at 0.25 on the way to 0.3, a row at 0.25 follows.
        if (std::isfinite(end) && end != lastRow) {
            record(end);
        }
        instance.terminate();
        sink.finish();
        outcome.end = RunEnd::endedByFmu;
        outcome.message = "the FMU ended the simulation at " + formatReal(end);
        return false;
    };

    const std::vector<double>& changes = plan.inputChanges;
    // Moves only forward through the whole run, which relies on the change times being in
    // ascending order.
    std::size_t nextChange = 0;
    bool warned = false;
    std::optional<Progress> progress;
    if (control.progress) {
        progress.emplace(grid.start, grid.stop);
    }
    // Leaves in the middle, after the row of the last point: a grid of 3 steps gives 4 rows and 3
    // steps.
    for (std::uint64_t n = 0;; ++n) {
        const double time = grid.point(n);
        record(time);
        if (n == grid.steps) {
            break;
        }
        if (control.interruption != nullptr) {
            // Looked at once per communication point, after its row is written, so a signal takes
            // effect when the current step is over. Zero means none arrived.
            if (const int signal = control.interruption->load(std::memory_order_relaxed)) {
                throw Failure(std::string("interrupted by ") + strsignal(signal) + " at time " +
                              formatReal(time));
            }
        }
        // Comes after the row, so a row shows the outputs as the step before it left them, not yet
        // the inputs that start to hold here.
        inputs.apply(instance, time);
        const double next = grid.point(n + 1);
        // Jumps of the inputs between this point and the next end a step
        // there when the FMU can take steps of any size.
        double reached = time;
        // Changes at this point, within the slack, were covered by the call above; keeping them
        // would ask for a step of almost no length.
        while (nextChange < changes.size() && changes[nextChange] <= time + slack) {
            ++nextChange;
        }
        while (nextChange < changes.size() && changes[nextChange] < next - slack) {
            const double at = changes[nextChange++];
            if (!description.canHandleVariableCommunicationStepSize) {
                if (!warned) {
                    say(control, "warning: ",
                        "the inputs change at " + formatReal(at) +
                            ", between two output points, and the FMU cannot vary its "
                            "communication step size: it sees such changes at the next point");
                    warned = true;
                }
                // The change is used up without a step; the next point's inputs.apply brings its
                // values in.
                continue;
            }
            // With points at 0.2 and 0.3 and a jump at 0.25, this steps to 0.25 and sets the new
            // inputs, and the step after the loop covers the rest. No row is written at 0.25.
            if (!step(reached, at - reached)) {
                return;
            }
            reached = at;
            inputs.apply(instance, at);
        }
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

// Only Failure and std::bad_alloc become a failed outcome; other exceptions pass through.
// timeReached begins at the start time, so it is meaningful even if initialization fails.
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
