// What the FMU says: the logger callback handed to fmi2Instantiate. Each
// message becomes one line on standard error, written with one call so that
// the lines of runs on several threads do not mix, and led by the name of the
// run it came from when there are several.
#ifndef COSIM_FMI_FMU_LOG_H
#define COSIM_FMI_FMU_LOG_H

#include <cstdint>
#include <string>

#include "description/model_description.h"
#include "fmi/fmi1_types.h"
#include "fmi2/fmi2_function_types.h"
#include "fmi3/fmi3_function_types.h"

namespace cosim {

// The name of a status as the standard spells it, for messages.
const char* statusName(fmi1Status status);
const char* statusName(fmi2Status status);
const char* statusName(fmi3Status status);

// A message of cosim's on stderr: "cosim: <run>: <kind><text>", the run's
// name left out for a lone run.
void say(const std::string& run, const char* kind, const std::string& text);

// Passed to the FMU as its componentEnvironment, one per instance, and
// alive until the instance is freed.
struct MessageContext {
    std::string run;           // empty for a lone run
    bool debugLogging = false; // messages with status fmi2OK are printed too
    // When set, receives the text of each message with status fmi2Error or
    // fmi2Fatal, so that a study's summary can say why its run failed.
    std::string* lastError = nullptr;
    // FMI 3.0 sends a message without the instance's name, and may name
    // variables in it by value reference: both come from here.
    std::string instanceName;
    const ModelDescription* description = nullptr;
};

// The logger callback. A message is taken to be of the run current on the
// calling thread, or else of its componentEnvironment's.
void logFmuMessage(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status,
                   fmi2String category, fmi2String message, ...);

// The FMI 3.0 logger callback, its instanceEnvironment a MessageContext.
// The message is finished text: "##" stands for '#', and "#vr#" for the
// variable of that value reference, which is printed by name. Messages with
// status fmi3OK are printed only with debugLogging.
void logFmu3Message(fmi3InstanceEnvironment environment, fmi3Status status, fmi3String category,
                    fmi3String message) noexcept;

// How many messages of status error or fatal the FMUs sent on the calling
// thread, and the text of the latest, so that a refusal can quote the FMU.
// The count is read before every set call: inline, a thread-local load.
inline std::uint64_t& fmuErrorCounter() {
    static thread_local std::uint64_t count = 0;
    return count;
}
inline std::uint64_t fmuErrorCount() {
    return fmuErrorCounter();
}
const std::string& latestFmuError();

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

// The FMI 1.0 logger callback. Its first argument is the FMU's component,
// no environment of cosim's, so a message is taken to be of the run current
// on the calling thread.
void logFmu1Message(fmi1Component component, fmi1String instanceName, fmi1Status status,
                    fmi1String category, fmi1String message, ...);
// The FMI 1.0 callback records, of Model Exchange and of Co-Simulation (no
// stepFinished: cosim runs no step asynchronously).
fmi1MECallbackFunctions fmi1ModelCallbacks();
fmi1CSCallbackFunctions fmi1SlaveCallbacks();

} // namespace cosim

#endif // COSIM_FMI_FMU_LOG_H
