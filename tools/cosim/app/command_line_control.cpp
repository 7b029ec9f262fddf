/*
 * Builds the control of a run from the options and links it to the flag that the signal handler
 * sets.
 */
#include "app/command_line_control.h"

#include <csignal>

namespace cosim {

namespace {

std::atomic<int> interruption{0};
// A lock inside the handler could deadlock with the code it interrupted.
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void interrupt(int signal) {
    interruption.store(signal);
    std::signal(signal, SIG_DFL);
}

} // namespace

const std::atomic<int>& catchInterruptions() {
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    std::signal(SIGPIPE, SIG_IGN);
    return interruption;
}

RunControl runControl(const Options& options) {
    RunControl control;
    control.logFmiCalls = options.logFmiCalls;
    control.debugLogging = options.debugLogging;
    control.logCategories = options.logCategories;
    // The flag has static storage, so copies of the control may keep the pointer.
    control.interruption = &catchInterruptions();
    return control;
}

} // namespace cosim
