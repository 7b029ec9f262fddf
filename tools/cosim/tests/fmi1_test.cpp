// cosim on the FMI 1.0 fixtures slave (Co-Simulation) and threshold (Model
// Exchange), whose answers are known in closed form (see fmi1_slave/slave.cpp
// and fmi1_threshold/threshold.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

using cosim_test::Outcome;

class Fmi1Test : public cosim_test::FixtureTest {};

TEST_F(Fmi1Test, Smoke) {
    const Outcome run = cosim({"--log-fmi-calls", "--stop-time", "0.01", COSIM_SLAVE_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::fprintf(stderr, "%s\n%s\n", run.out.c_str(), run.err.c_str());
    const Outcome me = cosim({"--log-fmi-calls", "--stop-time", "0.01", COSIM_THRESHOLD_FMU});
    EXPECT_EQ(me.exitCode, 0) << me.err;
    std::fprintf(stderr, "%s\n%s\n", me.out.c_str(), me.err.substr(0, 3000).c_str());
}

} // namespace
