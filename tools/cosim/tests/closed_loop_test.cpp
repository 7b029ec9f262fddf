// The closed loop we ship, closed-loop.ssp, run through cosim over the two
// days of its day/night setpoint: the thermostat holds the room to its band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

// A setpoint and the time it starts at: the schedule's first value and each
// jump of it (a time written twice).
struct Setpoint {
    double from;
    double value;
};

std::vector<Setpoint> setpoints(const std::vector<std::vector<std::string>>& schedule) {
    std::vector<Setpoint> changes;
    for (std::size_t r = 1; r < schedule.size(); ++r) {
        const double time = std::stod(schedule[r].at(0));
        const double value = std::stod(schedule[r].at(1));
        if (changes.empty() || value != changes.back().value) {
            changes.push_back({time, value});
        }
    }
    return changes;
}

// Each row at a communication point (the output interval is the step). The
// room reads the heater signal at the start of a step and the thermostat
// decides it from the temperature of the point before, so the room may run
// on for two steps past an edge of the band: from an hour after each change
// of the setpoint until the next, it stays inside the band widened by what
// two steps of the run's fastest heating (above) and cooling (below) change.
// The room's temperature is its output above its reference temperature,
// which the package's transformation must match for the band to hold.
TEST(ClosedLoop, StaysInTheWidenedBandFromAnHourAfterEachSetpointChange) {
    const cosim_test::ScratchFolder scratch;
    const std::string schedule = COSIM_EXAMPLES "/setpoint-schedule.csv";
    const cosim_test::Outcome run = cosim_test::runCosim(
        {"--input-file", schedule, "--communication-step", COSIM_CLOSED_LOOP_STEP,
         "--output-interval", COSIM_CLOSED_LOOP_STEP, "--output-variable",
         "room.roomTemperatureOutput", "--output-variable", "room.referenceTemperature",
         "--output-variable", "thermostat.hysteresis", "--output-file", scratch / "loop.csv",
         COSIM_CLOSED_LOOP_SSP});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::vector<std::string>> cells =
        cosim_test::csvCells(cosim_test::readText(scratch / "loop.csv"));
    ASSERT_GT(cells.size(), 2u);
    ASSERT_EQ(cells[0], (std::vector<std::string>{"\"time\"", "\"room.roomTemperatureOutput\"",
                                                  "\"room.referenceTemperature\"",
                                                  "\"thermostat.hysteresis\""}));
    std::vector<double> times;
    std::vector<double> room;
    for (std::size_t r = 1; r < cells.size(); ++r) {
        times.push_back(std::stod(cells[r].at(0)));
        room.push_back(std::stod(cells[r].at(1)) + std::stod(cells[r].at(2)));
    }
    const double halfBand = std::stod(cells[1].at(3)) / 2.0;
    double rise = 0.0;
    double fall = 0.0;
    for (std::size_t n = 0; n + 1 < room.size(); ++n) {
        rise = std::max(rise, room[n + 1] - room[n]);
        fall = std::max(fall, room[n] - room[n + 1]);
    }

    // The run ends where the schedule does, two days on.
    const std::vector<std::vector<std::string>> scheduleCells =
        cosim_test::csvCells(cosim_test::readText(schedule));
    EXPECT_EQ(times.back(), std::stod(scheduleCells.back().at(0)));
    const std::vector<Setpoint> changes = setpoints(scheduleCells);
    ASSERT_GT(changes.size(), 1u);
    for (std::size_t c = 0; c < changes.size(); ++c) {
        const double from = changes[c].from + 3600.0;
        const double until = c + 1 < changes.size() ? changes[c + 1].from : times.back();
        const double low = changes[c].value - halfBand - 2.0 * fall;
        const double high = changes[c].value + halfBand + 2.0 * rise;
        double coldest = high;
        double warmest = low;
        for (std::size_t n = 0; n < times.size(); ++n) {
            if (times[n] >= from && times[n] < until) {
                coldest = std::min(coldest, room[n]);
                warmest = std::max(warmest, room[n]);
            }
        }
        EXPECT_GE(coldest, low) << "from " << from << " s until " << until << " s";
        EXPECT_LE(warmest, high) << "from " << from << " s until " << until << " s";
    }
}

} // namespace
