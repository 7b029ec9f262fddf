// The Model Exchange calls of an Instance. They run at every evaluation of
// the solver, so they format nothing unless the calls are logged.
#include <cstdio>
#include <string>

#include "fmu_binary.h"
#include "numbers.h"

namespace cosim {

namespace {

const char* boolean(fmi2Boolean value) {
    return value == fmi2False ? "fmi2False" : "fmi2True";
}

// Takes a bare pointer and a count, as the solver's arrays come that way. With n zero it gives
// "{}" and does not touch the pointer.
std::string array(const double values[], std::size_t n) {
    std::string text = "{";
    for (std::size_t i = 0; i < n; ++i) {
        text += (i == 0 ? "" : ", ") + formatReal(values[i]);
    }
    return text + "}";
}

} // namespace

void Instance::enterEventMode() {
    const fmi2Status status = fmu_.fmi2EnterEventMode(component_);
    logCall("fmi2EnterEventMode()", status);
    check(status, "fmi2EnterEventMode");
}

// Makes a single event iteration. The caller has to repeat it as long as
// info.newDiscreteStatesNeeded comes back true.
void Instance::newDiscreteStates(fmi2EventInfo& info) {
    // Cleared first, so a field the FMU leaves alone reads as false and not as the answer of an
    // earlier event. nextEventTime means something only when nextEventTimeDefined is true.
    info = fmi2EventInfo{fmi2False, fmi2False, fmi2False, fmi2False, fmi2False, 0.0};
    const fmi2Status status = fmu_.fmi2NewDiscreteStates(component_, &info);
    if (logCalls_) {
        logCall(std::string("fmi2NewDiscreteStates() newDiscreteStatesNeeded=") +
                    boolean(info.newDiscreteStatesNeeded) + ", terminateSimulation=" +
                    boolean(info.terminateSimulation) + ", nominalsOfContinuousStatesChanged=" +
                    boolean(info.nominalsOfContinuousStatesChanged) +
                    ", valuesOfContinuousStatesChanged=" +
                    boolean(info.valuesOfContinuousStatesChanged) +
                    ", nextEventTimeDefined=" + boolean(info.nextEventTimeDefined) +
                    ", nextEventTime=" + formatReal(info.nextEventTime),
                status);
    }
    check(status, "fmi2NewDiscreteStates");
}

void Instance::enterContinuousTimeMode() {
    const fmi2Status status = fmu_.fmi2EnterContinuousTimeMode(component_);
    logCall("fmi2EnterContinuousTimeMode()", status);
    check(status, "fmi2EnterContinuousTimeMode");
}

// Gives two answers: the return value says whether the FMU wants event mode, and terminate whether
// it wants the simulation to end. If the call fails, check throws before terminate is written.
bool Instance::completedIntegratorStep(bool& terminate) {
    fmi2Boolean enterEventMode = fmi2False;
    fmi2Boolean terminateSimulation = fmi2False;
    const fmi2Status status = fmu_.fmi2CompletedIntegratorStep(
        component_, fmi2True, &enterEventMode, &terminateSimulation);
    if (logCalls_) {
        logCall(std::string("fmi2CompletedIntegratorStep(noSetFMUStatePriorToCurrentPoint="
                            "fmi2True) enterEventMode=") +
                    boolean(enterEventMode) +
                    ", terminateSimulation=" + boolean(terminateSimulation),
                status);
    }
    check(status, "fmi2CompletedIntegratorStep");
    // Compared with fmi2False so that any nonzero number from the FMU counts as true.
    terminate = terminateSimulation != fmi2False;
    return enterEventMode != fmi2False;
}

void Instance::setTime(double time) {
    const fmi2Status status = fmu_.fmi2SetTime(component_, time);
    if (logCalls_) {
        logCall("fmi2SetTime(time=" + formatReal(time) + ")", status);
    }
    check(status, "fmi2SetTime");
}

// x must hold nx values. The FMU evaluates at the time and states set last, so both must be in
// place before derivatives or event indicators are read.
void Instance::setContinuousStates(const double x[], std::size_t nx) {
    const fmi2Status status = fmu_.fmi2SetContinuousStates(component_, x, nx);
    if (logCalls_) {
        logCall("fmi2SetContinuousStates(x=" + array(x, nx) + ", nx=" + std::to_string(nx) + ")",
                status);
    }
    check(status, "fmi2SetContinuousStates");
}

// dx must have room for nx values. They are an output, so the log text can only be built after the
// call, and it shows the array as the call left it, even on failure.
void Instance::getDerivatives(double dx[], std::size_t nx) {
    const fmi2Status status = fmu_.fmi2GetDerivatives(component_, dx, nx);
    if (logCalls_) {
        logCall("fmi2GetDerivatives(nx=" + std::to_string(nx) + ") derivatives=" + array(dx, nx),
                status);
    }
    check(status, "fmi2GetDerivatives");
}

// ni is the number of event indicators, separate from the number of states, and z must have room
// for that many.
void Instance::getEventIndicators(double z[], std::size_t ni) {
    const fmi2Status status = fmu_.fmi2GetEventIndicators(component_, z, ni);
    if (logCalls_) {
        logCall("fmi2GetEventIndicators(ni=" + std::to_string(ni) +
                    ") eventIndicators=" + array(z, ni),
                status);
    }
    check(status, "fmi2GetEventIndicators");
}

// Reads the states back from the FMU, which may have changed them itself while handling an event.
void Instance::getContinuousStates(double x[], std::size_t nx) {
    const fmi2Status status = fmu_.fmi2GetContinuousStates(component_, x, nx);
    if (logCalls_) {
        logCall("fmi2GetContinuousStates(nx=" + std::to_string(nx) + ") x=" + array(x, nx), status);
    }
    check(status, "fmi2GetContinuousStates");
}

// Unlike its neighbours it reports through its return value instead of check, so an FMU that
// cannot supply nominal values does not end the run here. On false the caller must not rely on the
// contents of nominals.
bool Instance::getNominalsOfContinuousStates(double nominals[], std::size_t nx) {
    const fmi2Status status = fmu_.fmi2GetNominalsOfContinuousStates(component_, nominals, nx);
    if (logCalls_) {
        logCall("fmi2GetNominalsOfContinuousStates(nx=" + std::to_string(nx) +
                    ") x_nominal=" + array(nominals, nx),
                status);
    }
    // A warning still delivers values, so it counts as success, though no warning is printed for
    // it.
    return status == fmi2OK || status == fmi2Warning;
}

} // namespace cosim
