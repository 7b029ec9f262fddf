// fmi2DoStep takes no memory from the importer, on any path.
#include <cmath>

#include "fixture.h"

namespace {

using StepAllocationTest = ImporterTest;

TEST_F(StepAllocationTest, StepsAllocateNothing) {
    fmi2Component c = initialized(true, 3700.0);
    // No stop time bounds this one's loop.
    fmi2Component unbounded = initialized();
    const std::size_t before = record.allocations;
    const std::size_t live = record.liveBlocks.size();
    EXPECT_EQ(fmu.fmi2DoStep(c, 0.0, 3600.0, fmi2True), fmi2OK);
    double point = 3600.0;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(fmu.fmi2DoStep(c, point, 0.01, fmi2True), fmi2OK);
        point = point + 0.01;
    }
    // Past the stop time, and an unreachable interval end: the refusals.
    EXPECT_EQ(fmu.fmi2DoStep(c, point, 200.0, fmi2True), fmi2Error);
    EXPECT_EQ(fmu.fmi2DoStep(c, point, INFINITY, fmi2True), fmi2Error);
    EXPECT_EQ(fmu.fmi2DoStep(unbounded, 0.0, INFINITY, fmi2True), fmi2Error);
    EXPECT_EQ(record.log.size(), 3u);
    EXPECT_EQ(record.allocations, before);
    EXPECT_EQ(record.liveBlocks.size(), live);
}

} // namespace
