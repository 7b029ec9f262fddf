/*
 * Drives one library instance through a whole co-simulation and turns its value table into text,
 * once after initialization and once after each step. run() takes the control value from
 * heatingSchedule() at the start of a step, and row() reads the table back at its end. A checked
 * call with a status other than fmi2OK, a warning included, becomes an exception, so a returned
 * list is complete.
 */
#include "trajectory.h"

#include <stdexcept>

namespace trajectory {

// A limit belongs to the phase that starts there: 7200.0 already gives 0.0, and 21600.0 gives 1.0.
double heatingSchedule(double time) {
    if (time < 7200.0) {
        return 1.0;
    }
    if (time < 14400.0) {
        return 0.0;
    }
    if (time < 21600.0) {
        return 0.5;
    }
    return 1.0;
}

namespace {

constexpr fmi2ValueReference controlSignal = 23;
constexpr fmi2ValueReference entries = 28;

std::string row(importer::Library& fmu, fmi2Component c, double time) {
    fmi2ValueReference vr[entries];
    fmi2Real values[entries];
    for (fmi2ValueReference i = 0; i < entries; ++i) {
        vr[i] = i;
    }
    if (fmu.fmi2GetReal(c, vr, entries, values) != fmi2OK) {
        throw std::runtime_error("fmi2GetReal failed");
    }
    std::string line = importer::hex(time);
    for (fmi2Real value : values) {
        line += ' ' + importer::hex(value);
    }
    return line;
}

void check(fmi2Status status, const char* call) {
    if (status != fmi2OK) {
        throw std::runtime_error(std::string(call) + " failed");
    }
}

} // namespace

std::vector<std::string> run(importer::Library& fmu, const char* guid) {
    fmi2Component c = fmu.fmi2Instantiate("reference", fmi2CoSimulation, guid, nullptr,
                                          &importer::callbacks, fmi2False, fmi2False);
    if (c == nullptr) {
        throw std::runtime_error("fmi2Instantiate failed");
    }
    std::vector<std::string> rows;
    check(fmu.fmi2SetupExperiment(c, fmi2False, 0.0, startTime, fmi2True, stopTime),
          "fmi2SetupExperiment");
    check(fmu.fmi2EnterInitializationMode(c), "fmi2EnterInitializationMode");
    double control = heatingSchedule(startTime);
    check(fmu.fmi2SetReal(c, &controlSignal, 1, &control), "fmi2SetReal");
    check(fmu.fmi2ExitInitializationMode(c), "fmi2ExitInitializationMode");
    rows.push_back(row(fmu, c, startTime));
    // The cast truncates: 28800 s at 300 s gives 96 steps, hence 97 rows with the initial one.
    const int points = static_cast<int>((stopTime - startTime) / interval);
    for (int n = 0; n < points; ++n) {
        // Computed from n, not summed up, so that rounding errors cannot accumulate.
        const double time = startTime + n * interval;
        control = heatingSchedule(time);
        check(fmu.fmi2SetReal(c, &controlSignal, 1, &control), "fmi2SetReal");
        check(fmu.fmi2DoStep(c, time, interval, fmi2True), "fmi2DoStep");
        // The row carries the time at the end of the step.
        rows.push_back(row(fmu, c, startTime + (n + 1) * interval));
    }
    fmu.fmi2FreeInstance(c);
    return rows;
}

} // namespace trajectory
