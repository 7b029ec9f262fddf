// What a run gets and gives back: the control of how it talks to the user,
// and its outcome.
#ifndef COSIM_SIMULATION_RUN_CONTROL_H
#define COSIM_SIMULATION_RUN_CONTROL_H

#include <atomic>
#include <string>
#include <vector>

namespace cosim {

// How a run talks to the user, apart from its rows.
struct RunControl {
    std::string run;          // names the run in the FMU's messages; empty for a lone run
    bool logFmiCalls = false; // every FMI call with its arguments and status on stderr
    bool debugLogging = false;
    std::vector<std::string> logCategories; // for fmi2SetDebugLogging; empty: all
    bool progress = false;                  // a progress line when stderr is a terminal
    // When set to a signal's number, the run ends between two steps.
    const std::atomic<int>* interruption = nullptr;
    // When set, receives the FMU's last message of status fmi2Error or
    // fmi2Fatal.
    std::string* lastError = nullptr;
};

enum class RunEnd {
    stopTime,   // the last row is at the stop time
    endedByFmu, // the FMU said it has terminated the simulation
    failed,
};

struct RunOutcome {
    RunEnd end = RunEnd::failed;
    double timeReached = 0.0; // of the last row written
    std::string message;      // why the run failed, or how the FMU ended it

    bool ok() const { return end != RunEnd::failed; }
};

} // namespace cosim

#endif // COSIM_SIMULATION_RUN_CONTROL_H
