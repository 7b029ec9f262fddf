// What the drivers share below their FMI calls: the messages' context of a
// run, the check for an interruption, warnings on stderr, the outcome that a
// failure becomes, the feed of the input file, the recorder of rows and the
// inputs' jumps between output points. The feed and the recorder take the
// FMI version's instance and set of variables as template arguments.
#ifndef COSIM_SIMULATION_DRIVER_PARTS_H
#define COSIM_SIMULATION_DRIVER_PARTS_H

#include <cmath>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fmi/fmu_log.h"
#include "plan/input_table.h"
#include "plan/plan.h"
#include "plan/sink.h"
#include "simulation/driver.h"

namespace cosim {

// How the FMU's messages of the run are printed and kept.
MessageContext messagesOf(const RunControl& control);

// Throws Failure when a signal has asked the run to end.
void checkInterruption(const RunControl& control, double time);

// A message of the run on stderr: "cosim: <run>: <kind><text>".
void say(const RunControl& control, const char* kind, const std::string& text);

// Calls `run(outcome)` and returns the outcome, a Failure or running out of
// memory turned into a failed one.
template <class Run> RunOutcome runGuarded(const Plan& plan, Run&& run) {
    RunOutcome outcome;
    outcome.timeReached = plan.grid.start;
    try {
        run(outcome);
    } catch (const Failure& failure) {
        outcome.end = RunEnd::failed;
        outcome.message = failure.what();
    } catch (const std::bad_alloc&) {
        outcome.end = RunEnd::failed;
        outcome.message = "out of memory";
    }
    return outcome;
}

// The inputs of the input file, set at the times the driver asks for. Its
// look-ups share one cursor, as a run's times only grow.
template <class Set> class InputFeed {
  public:
    InputFeed(const Plan& plan, double slack)
        : table_(plan.inputTable), variables_(plan.inputs), set_(plan.inputs), slack_(slack) {}

    bool empty() const { return table_.rows.empty(); }

    // Every input's value at `time` into the instance; nothing without rows.
    template <class Instance> void apply(Instance& instance, double time) {
        if (empty()) {
            return;
        }
        const std::size_t row = inputValuesAt(table_, variables_, time, slack_, values_, cursor_);
        instance.set(set_, values_, &table_.rows[row].texts);
    }

    // Every input's value at `time`, one per column; the feed must have rows.
    const std::vector<Value>& valuesAt(double time) {
        inputValuesAt(table_, variables_, time, slack_, values_, cursor_);
        return values_;
    }

  private:
    const InputTable& table_;
    const std::vector<Variable>& variables_;
    const Set set_;
    double slack_;
    std::vector<Value> values_;
    InputCursor cursor_;
};

// The rows of outputs that go into the sink; each is the time the run has
// reached.
template <class Set> class RowRecorder {
  public:
    RowRecorder(const Plan& plan, OutputSink& sink, RunOutcome& outcome)
        : outputs_(plan.outputs), sink_(sink), outcome_(outcome) {}

    template <class Instance> void write(Instance& instance, double time) {
        instance.get(outputs_, values_);
        sink_.row(time, values_);
        outcome_.timeReached = time;
        last_ = time;
    }

    // The time of the last row; NaN before the first.
    double last() const { return last_; }

  private:
    const Set outputs_;
    OutputSink& sink_;
    RunOutcome& outcome_;
    OutputValues values_;
    double last_ = std::nan("");
};

// The times at which the inputs jump (the plan's inputChanges), at which a
// step ends between two output points when the FMU can take steps of any
// size. When it cannot, they are passed over, with one warning for the run.
class InputChanges {
  public:
    InputChanges(const Plan& plan, bool variableSteps, const RunControl& control, double slack)
        : changes_(plan.inputChanges), variableSteps_(variableSteps), control_(control),
          slack_(slack) {}

    // The next change after `from` and before `to` (each with the slack), or
    // nullopt. It stays the next one until it is taken.
    std::optional<double> between(double from, double to);
    void take() { ++next_; }

  private:
    const std::vector<double>& changes_;
    const bool variableSteps_;
    const RunControl& control_;
    const double slack_;
    std::size_t next_ = 0;
    bool warned_ = false;
};

} // namespace cosim

#endif // COSIM_SIMULATION_DRIVER_PARTS_H
