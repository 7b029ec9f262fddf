/*
 * Hands a run's settings on to its messages, ends an interrupted run by throwing, and finds input
 * changes inside a communication step.
 */
#include "simulation/run_parts.h"

#include <cstring>

#include "base/numbers.h"

namespace cosim {

MessageContext messagesOf(const RunControl& control) {
    MessageContext messages;
    messages.run = control.run;
    messages.debugLogging = control.debugLogging;
    messages.lastError = control.lastError;
    return messages;
}

void interrupted(int signal, double time) {
    throw Failure(std::string("interrupted by ") + strsignal(signal) + " at time " +
                  formatReal(time));
}

void say(const RunControl& control, const char* kind, const std::string& text) {
    say(control.run, kind, text);
}

// next_ only moves forward, so changes_ must ascend and calls must go forward in time. With
// changes at 1, 1.5 and 2 and a small slack, the step from 1 to 2 gives 1.5.
std::optional<double> InputChanges::changeBetween(double from, double to) {
    while (next_ < changes_.size() && changes_[next_] <= from + slack_) {
        ++next_;
    }
    if (next_ == changes_.size() || !(changes_[next_] < to - slack_)) {
        return std::nullopt;
    }
    // next_ stays on this change; a later call passes it once `from` has reached it.
    if (variableSteps_) {
        return changes_[next_];
    }
    if (!warned_) {
        say(control_, "warning: ",
            "the inputs change at " + formatReal(changes_[next_]) +
                ", between two output points, and the FMU cannot vary its "
                "communication step size: it sees such changes at the next point");
        warned_ = true;
    }
    while (next_ < changes_.size() && changes_[next_] < to - slack_) {
        ++next_;
    }
    return std::nullopt;
}

} // namespace cosim
