/*
 * Pieces for running a simulation under a RunControl: it fills the message context, turns a
 * pending signal into a Failure, and prints messages to stderr prefixed with the run's name.
 */
#include "driver_parts.h"

#include <cstdio>
#include <cstring>

#include "numbers.h"

namespace cosim {

MessageContext messagesOf(const RunControl& control) {
    MessageContext messages;
    messages.run = control.run;
    messages.debugLogging = control.debugLogging;
    messages.lastError = control.lastError;
    return messages;
}

void checkInterruption(const RunControl& control, double time) {
    // A null pointer means the run cannot be interrupted; a stored zero means no signal has come.
    if (control.interruption != nullptr) {
        if (const int signal = control.interruption->load(std::memory_order_relaxed)) {
            throw Failure(std::string("interrupted by ") + strsignal(signal) + " at time " +
                          formatReal(time));
        }
    }
}

void say(const RunControl& control, const char* kind, const std::string& text) {
    // Run "a" with kind "warning: " gives "cosim: a: warning: text", so kind brings its own
    // separator.
    std::fprintf(stderr, "cosim: %s%s%s%s\n", control.run.c_str(), control.run.empty() ? "" : ": ",
                 kind, text.c_str());
}

} // namespace cosim
