/*
 * Steps an FMI 3.0 co-simulation instance over a fixed time grid and records its values as text
 * rows that can be compared exactly with a stored reference. One function drives the instance from
 * initialization to termination, taking a row at the start and after each step; another loads the
 * reference rows in the same shape. Rows are read before the next input is written, so each shows
 * the state the finished step left behind.
 */
#include "trajectory3.h"

#include <fstream>
#include <stdexcept>

#include "importer.h"
#include "trajectory.h"

namespace trajectory3 {

namespace {

constexpr fmi3ValueReference controlSignal = 23;
constexpr fmi3ValueReference declared = 27; // entries 0 to 26
constexpr fmi3ValueReference time = 28;

void check(bool ok, const char* call) {
    if (!ok) {
        throw std::runtime_error(std::string(call) + " failed");
    }
}

std::string row(importer3::Library& fmu, fmi3Instance c, double gridTime, double* clock) {
    // The extra last slot carries the model clock, so one call reads it together with the entries.
    // It goes out through clock and stays out of the row, which begins with the grid time instead.
    fmi3ValueReference vr[declared + 1];
    fmi3Float64 values[declared + 1];
    for (fmi3ValueReference i = 0; i < declared; ++i) {
        vr[i] = i;
    }
    vr[declared] = time;
    check(fmu.fmi3GetFloat64(c, vr, declared + 1, values, declared + 1) == fmi3OK,
          "fmi3GetFloat64");
    *clock = values[declared];
    std::string line = importer::hex(gridTime);
    for (fmi3ValueReference i = 0; i < declared; ++i) {
        line += ' ' + importer::hex(values[i]);
    }
    return line;
}

} // namespace

std::vector<std::string> run(importer3::Library& fmu, const char* token) {
    fmi3Instance c =
        fmu.fmi3InstantiateCoSimulation("reference", token, nullptr, false, false, false, false,
                                        nullptr, 0, nullptr, nullptr, nullptr);
    check(c != nullptr, "fmi3InstantiateCoSimulation");
    std::vector<std::string> rows;
    double clock = 0.0;
    try {
        check(fmu.fmi3EnterInitializationMode(c, false, 0.0, trajectory::startTime, true,
                                              trajectory::stopTime) == fmi3OK,
              "fmi3EnterInitializationMode");
        double control = trajectory::heatingSchedule(trajectory::startTime);
        check(fmu.fmi3SetFloat64(c, &controlSignal, 1, &control, 1) == fmi3OK, "fmi3SetFloat64");
        check(fmu.fmi3ExitInitializationMode(c) == fmi3OK, "fmi3ExitInitializationMode");
        rows.push_back(row(fmu, c, trajectory::startTime, &clock));
        // The cast drops any partial last interval. 96 steps give 97 rows, counting the one taken
        // before the first step.
        const int points =
            static_cast<int>((trajectory::stopTime - trajectory::startTime) / trajectory::interval);
        for (int n = 0; n < points; ++n) {
            // Multiplying from the start avoids the rounding a running sum would gather, and gives
            // exactly the time that labelled the previous row.
            const double t = trajectory::startTime + n * trajectory::interval;
            control = trajectory::heatingSchedule(t);
            check(fmu.fmi3SetFloat64(c, &controlSignal, 1, &control, 1) == fmi3OK,
                  "fmi3SetFloat64");
            // Preset to the failing values, so a step that leaves a flag unwritten is caught
            // below.
            fmi3Boolean event = true;
            fmi3Boolean terminate = true;
            fmi3Boolean early = true;
            fmi3Float64 last = -1.0;
            check(fmu.fmi3DoStep(c, t, trajectory::interval, true, &event, &terminate, &early,
                                 &last) == fmi3OK,
                  "fmi3DoStep");
            check(!event && !terminate && !early, "fmi3DoStep's flags");
            rows.push_back(
                row(fmu, c, trajectory::startTime + (n + 1) * trajectory::interval, &clock));
            check(importer::hex(last) == importer::hex(clock), "lastSuccessfulTime");
        }
    } catch (...) {
        fmu.fmi3FreeInstance(c);
        throw;
    }
    check(fmu.fmi3Terminate(c) == fmi3OK, "fmi3Terminate");
    fmu.fmi3FreeInstance(c);
    return rows;
}

std::vector<std::string> referenceRows(const char* path) {
    std::ifstream file(path);
    std::vector<std::string> rows;
    for (std::string line; std::getline(file, line);) {
        // Stripped before the empty check, so a blank line ending in CRLF is skipped too.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            // Cuts at the last space: "a b c" becomes "a b".
            rows.push_back(line.substr(0, line.rfind(' ')));
        }
    }
    return rows;
}

} // namespace trajectory3
