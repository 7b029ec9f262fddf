// The run a thread of a study is working on, so that what the FMU and cosim
// say is attributed to it: the FMU's logger gets no sign of the run (an FMU
// may well pass a null componentEnvironment).
#ifndef COSIM_RUNNER_CURRENT_RUN_H
#define COSIM_RUNNER_CURRENT_RUN_H

#include <string>

namespace cosim {

struct CurrentRun {
    std::string name;
    // The last message the FMU logged with fmi2Error or fmi2Fatal, which the
    // summary gives with the failure.
    std::string lastError;
};

// The calling thread's run, or null outside of a study's run.
inline thread_local CurrentRun* currentRun = nullptr;

// Makes `run` the calling thread's run for the object's lifetime.
class CurrentRunScope {
  public:
    explicit CurrentRunScope(CurrentRun& run) { currentRun = &run; }
    ~CurrentRunScope() { currentRun = nullptr; }
    CurrentRunScope(const CurrentRunScope&) = delete;
    CurrentRunScope& operator=(const CurrentRunScope&) = delete;
};

// "run NAME: " for the calling thread's run, or nothing.
inline std::string currentRunPrefix() {
    return currentRun != nullptr ? "run " + currentRun->name + ": " : std::string();
}

} // namespace cosim

#endif // COSIM_RUNNER_CURRENT_RUN_H
