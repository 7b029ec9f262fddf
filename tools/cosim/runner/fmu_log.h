// What the FMU says: the logger callback handed to fmi2Instantiate. Each
// message becomes one line on standard error, written with one call so that
// the lines of runs on several threads do not mix, and led by the name of the
// run it came from when there are several.
#ifndef COSIM_RUNNER_FMU_LOG_H
#define COSIM_RUNNER_FMU_LOG_H

#include <string>

#include "fmi2/fmi2_function_types.h"

namespace cosim {

// Passed to the FMU as its componentEnvironment, one per instance, and
// alive until the instance is freed.
struct MessageContext {
    std::string run;           // empty for a lone run
    bool debugLogging = false; // messages with status fmi2OK are printed too
};

// The logger callback. A message arriving without its componentEnvironment
// is taken to be of the run current on the calling thread.
void logFmuMessage(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status,
                   fmi2String category, fmi2String message, ...);

// Marks `context` as the run of the calling thread while the object lives.
class CurrentRun {
  public:
    explicit CurrentRun(const MessageContext& context);
    ~CurrentRun();
    CurrentRun(const CurrentRun&) = delete;
    CurrentRun& operator=(const CurrentRun&) = delete;

  private:
    const MessageContext* previous_;
};

// The callbacks of one instance: the logger above with `context`, and
// zero-filled blocks from calloc.
fmi2CallbackFunctions callbacksFor(MessageContext& context);

} // namespace cosim

#endif // COSIM_RUNNER_FMU_LOG_H
