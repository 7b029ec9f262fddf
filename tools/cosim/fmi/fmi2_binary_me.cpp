// The Model Exchange calls of an Fmi2Instance. They run at every evaluation of
// the solver, so they format nothing unless the calls are logged.
#include <cstdio>
#include <string>

#include "base/numbers.h"
#include "fmi/fmi2_binary.h"

namespace cosim {

namespace {

// Only fmi2False itself reads as false. fmi2Boolean is an integer, so a flag the FMU sets to 2 is
// logged as fmi2True.
const char* boolean(fmi2Boolean value) {
    return value == fmi2False ? "fmi2False" : "fmi2True";
}

std::string array(const double values[], std::size_t n) {
    return listOf(values, n, [](double value) { return formatReal(value); });
}

} // namespace

void Fmi2Instance::enterEventMode() {
    calls_.plain(fmu_.fmi2EnterEventMode, component_, "fmi2EnterEventMode");
}

void Fmi2Instance::newDiscreteStates(fmi2EventInfo& info) {
    // Every field is reset before the call, so a flag the FMU leaves alone reads as fmi2False and
    // not as what the event before left in it.
    info = fmi2EventInfo{fmi2False, fmi2False, fmi2False, fmi2False, fmi2False, 0.0};
    const fmi2Status status = fmu_.fmi2NewDiscreteStates(component_, &info);
    if (calls_.logged()) {
        calls_.log(std::string("fmi2NewDiscreteStates() newDiscreteStatesNeeded=") +
                       boolean(info.newDiscreteStatesNeeded) + ", terminateSimulation=" +
                       boolean(info.terminateSimulation) + ", nominalsOfContinuousStatesChanged=" +
                       boolean(info.nominalsOfContinuousStatesChanged) +
                       ", valuesOfContinuousStatesChanged=" +
                       boolean(info.valuesOfContinuousStatesChanged) +
                       ", nextEventTimeDefined=" + boolean(info.nextEventTimeDefined) +
                       ", nextEventTime=" + formatReal(info.nextEventTime),
                   status);
    }
    // The check comes after the log, so that a status it refuses is already in the log with the
    // event info that came with it.
    calls_.check(status, "fmi2NewDiscreteStates");
}

void Fmi2Instance::enterContinuousTimeMode() {
    calls_.plain(fmu_.fmi2EnterContinuousTimeMode, component_, "fmi2EnterContinuousTimeMode");
}

// The call itself is already made when this runs: the status and both flags arrive as arguments,
// to be logged and then checked.
void Fmi2Instance::afterCompletedIntegratorStep(fmi2Status status, fmi2Boolean enterEventMode,
                                                fmi2Boolean terminateSimulation) {
    calls_.log(std::string("fmi2CompletedIntegratorStep(noSetFMUStatePriorToCurrentPoint="
                           "fmi2True) enterEventMode=") +
                   boolean(enterEventMode) +
                   ", terminateSimulation=" + boolean(terminateSimulation),
               status);
    calls_.check(status, "fmi2CompletedIntegratorStep");
}

void Fmi2Instance::afterSetTime(fmi2Status status, double time) {
    calls_.log("fmi2SetTime(time=" + formatReal(time) + ")", status);
    calls_.check(status, "fmi2SetTime");
}

void Fmi2Instance::getContinuousStates(double x[], std::size_t nx) {
    calls_.checkArray(fmu_.fmi2GetContinuousStates(component_, x, nx),
                      {"fmi2GetContinuousStates", "x", "nx", false}, x, nx);
}

// A refused call is no failure here. The status goes to the log but not to calls_.check, and
// anything other than fmi2OK or fmi2Warning, such as fmi2Discard, gives false. The caller has to
// look at the result before it uses nominals.
bool Fmi2Instance::getNominalsOfContinuousStates(double nominals[], std::size_t nx) {
    const fmi2Status status = fmu_.fmi2GetNominalsOfContinuousStates(component_, nominals, nx);
    if (calls_.logged()) {
        calls_.log("fmi2GetNominalsOfContinuousStates(nx=" + std::to_string(nx) +
                       ") x_nominal=" + array(nominals, nx),
                   status);
    }
    return status == fmi2OK || status == fmi2Warning;
}

} // namespace cosim
