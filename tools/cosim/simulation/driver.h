// What every driver is: the control a run gets, the outcome it gives back
// and the signature of the function that runs an opened FMU by a plan.
#ifndef COSIM_SIMULATION_DRIVER_H
#define COSIM_SIMULATION_DRIVER_H

#include <atomic>
#include <string>
#include <vector>

#include "fmi/opened_fmu.h"
#include "plan/plan.h"
#include "plan/sink.h"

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

// A driver instantiates, initializes, steps and terminates one instance. Its
// rows go to `sink`, finished when the run ends well; every failure, the
// sink's included, comes back as the outcome. Drivers share nothing but the
// FMU, so runs on several threads may each call one.
using Driver = RunOutcome (*)(const OpenedFmu& fmu, const Plan& plan, OutputSink& sink,
                              const RunControl& control);

} // namespace cosim

#endif // COSIM_SIMULATION_DRIVER_H
