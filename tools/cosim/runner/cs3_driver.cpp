/*
 * Runs an FMI 3.0 co-simulation from start to stop time and reports how it ended. runCoSimulation3
 * wraps coSimulate, which throws on failure, and turns the exception into an outcome. coSimulate
 * brings the instance through instantiation, start values and initialization, then loops over the
 * time grid: record the outputs, set the inputs, do a step. The outcome is passed by reference and
 * updated with each row, so the time reached survives a throw.
 */
#include "cs3_driver.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "failure.h"
#include "fmu3_binary.h"
#include "numbers.h"
#include "progress.h"

namespace cosim {

namespace {

// The categories that carry the FMU's warnings and errors. Without debug
// logging only they are switched on, when the FMU declares them, so that the
// FMU spends no time on messages that would not be printed.
constexpr const char* statusCategories[] = {"logStatusWarning", "logStatusDiscard",
                                            "logStatusError", "logStatusFatal"};

void chooseLogging(Instance3& instance, const ModelDescription& description,
                   const RunControl& control) {
    // With debug logging on but no categories named, no call is made here and the choice stays
    // with what instantiation set up.
    if (control.debugLogging) {
        if (!control.logCategories.empty()) {
            instance.setDebugLogging(control.logCategories);
        }
        return;
    }
    // Keeps only the status categories the FMU declares: one declaring logEvents and
    // logStatusError gets just {logStatusError}. If none match, the FMU is not called at all.
    std::vector<std::string> declared;
    for (const char* category : statusCategories) {
        for (const std::string& name : description.logCategories) {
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
    const VariableSet3 startBefore(plan.startBefore);
    const VariableSet3 startInInitialization(plan.startInInitialization);
    const VariableSet3 inputs(plan.inputs);
    const VariableSet3 outputs(plan.outputs);

    MessageContext messages;
    messages.run = control.run;
    messages.debugLogging = control.debugLogging;
    messages.description = &description;
    Instance3 instance(fmu.fmi3(), control.logFmiCalls, messages);
    instance.checkVersion();
    const bool earlyReturnAllowed = description.mightReturnEarlyFromDoStep;
    instance.instantiate(description.modelIdentifier, description.guid, fmu.resourcePath(),
                         earlyReturnAllowed);
    chooseLogging(instance, description, control);
    // These values go in before initialization mode is entered, the other start values only inside
    // it. The plan has already split them, so the two calls must stay on either side of
    // enterInitializationMode.
    instance.set(startBefore, plan.startBeforeValues);
    const TimeGrid& grid = plan.grid;
    // Without a planned tolerance the flag is false and the 0.0 is only a filler.
    instance.enterInitializationMode(plan.tolerance.has_value(), plan.tolerance.value_or(0.0),
                                     grid.start, grid.stop);
    instance.set(startInInitialization, plan.startInInitializationValues);

    // A row lying a billionth of an interval past a point counts at it.
    const double slack = grid.interval * 1e-9;
    // When the table has no row for this time nothing is set, so the FMU keeps the inputs it was
    // given last.
    auto applyInputs = [&](double time) {
        if (const std::optional<std::size_t> row = rowAt(plan.inputTable, time, slack)) {
            instance.set(inputs, plan.inputTable.rows[*row]);
        }
    };
    // The first inputs are set while still initializing, so that the initial state and the first
    // recorded row can depend on them. The loop sets them again before the first step.
    applyInputs(grid.start);
    instance.exitInitializationMode();

    sink.header(plan.outputs);
    OutputValues values;
    // The time is stored last: if reading the outputs or writing the row throws, timeReached still
    // names the last row written.
    auto record = [&](double time) {
        instance.get(outputs, values.numbers);
        sink.row(time, values);
        outcome.timeReached = time;
    };
    std::optional<Progress> progress;
    if (control.progress) {
        progress.emplace(grid.start, grid.stop);
    }
    bool eventsIgnored = false;
    // `time` is grid point n, or lies between it and the next after an early
    // return.
    double time = grid.start;
    // n counts grid points and stands still on an early return, while time moves on. Each pass
    // writes a row, so an early stop adds a row of its own between two grid points. With zero
    // steps the loop writes the start row and ends.
    for (std::uint64_t n = 0;;) {
        // Outputs first: FMI 3.0 lets no one read after setting an input
        // before the next step.
        record(time);
        if (n == grid.steps) {
            break;
        }
        // Looked at between steps, after the row for this time is written, so that row is kept. A
        // signal arriving after the last row no longer fails the run, since the loop has already
        // ended.
        if (control.interruption != nullptr) {
            if (const int signal = control.interruption->load(std::memory_order_relaxed)) {
                throw Failure(std::string("interrupted by ") + strsignal(signal) + " at time " +
                              formatReal(time));
            }
        }
        applyInputs(time);
        const double next = grid.point(n + 1);
        // After an early return only the rest of the interval is left: with grid points 0.2 and
        // 0.3 and a return at 0.25, the next step is 0.05.
        const double step = time == grid.point(n) ? grid.step(n) : next - time;
        const Instance3::StepResult result = instance.doStep(time, step);

        // Comes before the discard and early return checks, so a request to end the simulation
        // wins over both.
        if (result.terminateSimulation) {
            const double last = result.lastSuccessfulTime;
            // The row for the step's start was written at the top of the loop, so an FMU that got
            // no further adds none.
            if (std::isfinite(last) && last != time) {
                record(last);
            }
            outcome.message = "the FMU ended the simulation at time " + formatReal(last);
            instance.terminate();
            sink.finish();
            outcome.end = RunEnd::endedByFmu;
            return;
        }
        if (result.status == fmi3Discard) {
            throw Failure("fmi3DoStep returned fmi3Discard for the step from time " +
                          formatReal(time) + " to " + formatReal(time + step));
        }
        if (result.eventHandlingNeeded && !eventsIgnored) {
            // The flag limits the warning to one for the whole run, however many steps ask.
            eventsIgnored = true;
            std::fprintf(stderr,
                         "cosim: warning: fmi3DoStep asked for event handling at time %s, "
                         "which cosim did not ask for (eventModeUsed=false); ignored\n",
                         formatReal(result.lastSuccessfulTime).c_str());
        }
        if (result.earlyReturn) {
            const double reached = result.lastSuccessfulTime;
            if (!earlyReturnAllowed) {
                throw Failure("fmi3DoStep returned early at time " + formatReal(reached) +
                              ", which cosim did not allow (earlyReturnAllowed=false)");
            }
            // An FMU that returns early without getting anywhere would be
            // stepped from the same time for ever.
            if (!std::isfinite(reached) || !(reached > time) || reached > next) {
                throw Failure("fmi3DoStep returned early from the step from time " +
                              formatReal(time) + " to " + formatReal(time + step) + " at time " +
                              formatReal(reached) + ", which is not within it");
            }
            // A return within slack of the next grid point counts as reaching it. Time then
            // becomes exactly that point, which avoids a tiny extra step and a nearly duplicate
            // row.
            if (next - reached > slack) {
                time = reached;
                if (progress) {
                    progress->update(time);
                }
                continue;
            }
        }
        ++n;
        time = next;
        if (progress) {
            progress->update(time);
        }
    }
    instance.terminate();
    sink.finish();
    // Set last, because terminate or finish may still throw and the run then counts as failed.
    outcome.end = RunEnd::stopTime;
}

} // namespace

RunOutcome runCoSimulation3(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                            const RunControl& control) {
    RunOutcome outcome;
    // A run that fails before its first row reports the start time.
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
