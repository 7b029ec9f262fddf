// cosim's output on a grid whose points binary fractions do not hold,
// computed once more without cosim: the built library stepped from each
// point t_n = n·H to the next with the size t_{n+1} − t_n, the rows written
// as cosim writes them. The file held against it is the one cosim's
// golden-output test holds cosim to.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture.h"

namespace {

using GridSteps = ImporterTest;

std::string shortest(double x) {
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, x);
    return std::string(text, end.ptr);
}

std::string readWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(GridSteps, EachStepEndsOnTheNextPointAsInCosimsGoldenOutput) {
    const double stop = 0.05;
    const double interval = 1e-3;
    const std::uint64_t points = 50;
    fmi2Component c = initialized(true, stop);
    ASSERT_NE(c, nullptr);

    std::string rows = "\"time\",\"roomTemperatureOutput\"\n";
    for (std::uint64_t n = 0;; ++n) {
        const double time = n == points ? stop : static_cast<double>(n) * interval;
        rows += shortest(time) + "," + shortest(get(c, hallblock::roomTemperatureOutput)) + "\n";
        if (n == points) {
            break;
        }
        const double next = n + 1 == points ? stop : static_cast<double>(n + 1) * interval;
        ASSERT_EQ(fmu.fmi2DoStep(c, time, next - time, fmi2True), fmi2OK) << "at " << time;
    }
    EXPECT_EQ(rows, readWhole(HALLBLOCK_GOLDEN_FINE_INTERVAL));
}

} // namespace
