// What a run shares besides the loop: the messages' context of a run, the
// check for an interruption, warnings on stderr, the outcome that a failure
// becomes and the inputs' jumps between output points.
#ifndef COSIM_SIMULATION_RUN_PARTS_H
#define COSIM_SIMULATION_RUN_PARTS_H

#include <atomic>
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
#include "simulation/run_control.h"

namespace cosim {

// How the FMU's messages of the run are printed and kept.
MessageContext messagesOf(const RunControl& control);

// Throws Failure: the run was interrupted by `signal` at `time`.
[[noreturn]] void interrupted(int signal, double time);

// Throws Failure when a signal has asked the run to end. Inline, as the
// loops look at every step.
inline void checkInterruption(const RunControl& control, double time) {
    if (control.interruption != nullptr) {
        if (const int signal = control.interruption->load(std::memory_order_relaxed)) {
            interrupted(signal, time);
        }
    }
}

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

// The times at which the inputs jump (the plan's inputChanges), at which a
// step ends between two output points when the FMU can take steps of any
// size. When it cannot, they are passed over, with one warning for the run.
class InputChanges {
  public:
    InputChanges(const std::vector<double>& changes, bool variableSteps, const RunControl& control,
                 double slack)
        : changes_(changes), variableSteps_(variableSteps), control_(control), slack_(slack) {}

    // The next change after `from` and before `to` (each with the slack), or
    // nullopt. It stays the next one until it is taken.
    std::optional<double> between(double from, double to) {
        // Most steps end before the next change: nothing to pass over then.
        if (next_ == changes_.size() || !(changes_[next_] < to - slack_)) {
            return std::nullopt;
        }
        return changeBetween(from, to);
    }
    void take() { ++next_; }

  private:
    std::optional<double> changeBetween(double from, double to);

    const std::vector<double>& changes_;
    const bool variableSteps_;
    const RunControl& control_;
    const double slack_;
    std::size_t next_ = 0;
    bool warned_ = false;
};

} // namespace cosim

#endif // COSIM_SIMULATION_RUN_PARTS_H
