// The Model Exchange calls of an Fmi3Instance. They run at every evaluation of
// the solver, so they format nothing unless the calls are logged.
#include <string>

#include "base/numbers.h"
#include "fmi/fmi3_binary.h"

namespace cosim {

namespace {

// The log text needs the words themselves, since a bool appended to a std::string would be
// converted to a character, not to "true" or "false".
const char* boolean(bool value) {
    return value ? "true" : "false";
}

} // namespace

void Fmi3Instance::enterEventMode() {
    calls_.plain(fmu_.fmi3EnterEventMode, instance_, "fmi3EnterEventMode");
}

// One call is one event iteration. A caller in Event Mode repeats it while
// discreteStatesNeedUpdate comes back true, and only then goes on to enterContinuousTimeMode;
// nothing here enforces that order.
Fmi3Instance::DiscreteStates Fmi3Instance::updateDiscreteStates() {
    // Preset, so that an output the FMU leaves unwritten reads as nothing
    // to do rather than as whatever the stack held.
    bool needUpdate = false;
    bool terminate = false;
    bool nominalsChanged = false;
    bool valuesChanged = false;
    bool nextDefined = false;
    double next = 0.0;
    const fmi3Status status = fmu_.fmi3UpdateDiscreteStates(
        instance_, &needUpdate, &terminate, &nominalsChanged, &valuesChanged, &nextDefined, &next);
    // Logged before the check, because the check throws for anything worse than fmi3Warning and
    // the outputs of the failing call would otherwise not reach the log.
    if (calls_.logged()) {
        calls_.log(std::string("fmi3UpdateDiscreteStates() discreteStatesNeedUpdate=") +
                       boolean(needUpdate) + ", terminateSimulation=" + boolean(terminate) +
                       ", nominalsOfContinuousStatesChanged=" + boolean(nominalsChanged) +
                       ", valuesOfContinuousStatesChanged=" + boolean(valuesChanged) +
                       ", nextEventTimeDefined=" + boolean(nextDefined) +
                       ", nextEventTime=" + formatReal(next),
                   status);
    }
    calls_.check(status, "fmi3UpdateDiscreteStates");
    // Filled by position, so the order must match the fields of DiscreteStates. Five neighbouring
    // bools would swap without a compile error.
    return {needUpdate, terminate, nominalsChanged, valuesChanged, nextDefined, next};
}

void Fmi3Instance::enterContinuousTimeMode() {
    calls_.plain(fmu_.fmi3EnterContinuousTimeMode, instance_, "fmi3EnterContinuousTimeMode");
}

namespace {

// The count starts at 0, so an FMU that returns fmi3OK without writing it reads as having no
// states or indicators. As above, the log entry precedes the check that may throw.
template <class Function, class Calls>
std::size_t numberOf(Function* function, fmi3Instance instance, Calls& calls, const char* name,
                     const char* parameter) {
    std::size_t n = 0;
    const fmi3Status status = function(instance, &n);
    calls.log(std::string(name) + "() " + parameter + "=" + std::to_string(n), status);
    calls.check(status, name);
    return n;
}

} // namespace

std::size_t Fmi3Instance::numberOfContinuousStates() {
    return numberOf(fmu_.fmi3GetNumberOfContinuousStates, instance_, calls_,
                    "fmi3GetNumberOfContinuousStates", "nContinuousStates");
}

std::size_t Fmi3Instance::numberOfEventIndicators() {
    return numberOf(fmu_.fmi3GetNumberOfEventIndicators, instance_, calls_,
                    "fmi3GetNumberOfEventIndicators", "nEventIndicators");
}

// Reached from the inline completedIntegratorStep only when the call is logged or returned other
// than fmi3OK. After fmi3Warning it returns, and the caller still hands on both flags; after a
// worse status the throw leaves the caller's `terminate` unassigned.
void Fmi3Instance::afterCompletedIntegratorStep(fmi3Status status, bool enterEventMode,
                                                bool terminateSimulation) {
    calls_.log(std::string("fmi3CompletedIntegratorStep(noSetFMUStatePriorToCurrentPoint=true) "
                           "enterEventMode=") +
                   boolean(enterEventMode) +
                   ", terminateSimulation=" + boolean(terminateSimulation),
               status);
    calls_.check(status, "fmi3CompletedIntegratorStep");
}

void Fmi3Instance::afterSetTime(fmi3Status status, double time) {
    calls_.log("fmi3SetTime(time=" + formatReal(time) + ")", status);
    calls_.check(status, "fmi3SetTime");
}

// The FMU call is itself an argument, so it has filled x before checkArray starts to read it.
void Fmi3Instance::getContinuousStates(double x[], std::size_t nx) {
    calls_.checkArray(fmu_.fmi3GetContinuousStates(instance_, x, nx),
                      {"fmi3GetContinuousStates", "continuousStates", "nContinuousStates", false},
                      x, nx);
}

// Has to be tested before checkArray, which treats fmi3Discard as a failure like any status worse
// than a warning. On false the caller must not use `nominals`, which the FMU may have left
// unwritten.
bool Fmi3Instance::getNominalsOfContinuousStates(double nominals[], std::size_t nx) {
    const fmi3Status status = fmu_.fmi3GetNominalsOfContinuousStates(instance_, nominals, nx);
    // A discard is the FMU's "cannot tell"; an error has ended the instance.
    if (status == fmi3Discard) {
        // Gives only the size, since the elements hold nothing reliable after a discard.
        calls_.log("fmi3GetNominalsOfContinuousStates(nContinuousStates=" + std::to_string(nx) +
                       ")",
                   status);
        return false;
    }
    calls_.checkArray(status,
                      {"fmi3GetNominalsOfContinuousStates", "nominals", "nContinuousStates", false},
                      nominals, nx);
    return true;
}

} // namespace cosim
