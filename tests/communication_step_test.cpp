// What only the FMI 2.0 library's step does; what both libraries' steps do
// alike is held in tests/both.
#include <cmath>
#include <string>

#include "fixture.h"
#include "fmi/messages.h"

namespace {

using namespace hallblock;
using CommunicationStepTest = ImporterTest;

const char* const pastStopTime = messageFormat(Refusal::stopTimeExceeded);
const char* const unreachable = messageFormat(Refusal::unreachableIntervalEnd);

void expectStepRefusal(const importer::LogEntry& entry, const char* format,
                       const std::string& message) {
    EXPECT_EQ(entry.environment, nullptr);
    EXPECT_EQ(entry.instanceName, "hallblock");
    EXPECT_EQ(entry.status, fmi2Error);
    EXPECT_EQ(entry.category, "error");
    EXPECT_EQ(entry.format, format);
    EXPECT_EQ(entry.message, message);
}

// Neither the sign of the step size nor a NaN is tested: the loop runs while
// the clock is below the interval end, wherever that lies.
TEST_F(CommunicationStepTest, AnyStepSizeStepsUntilTheClockReachesTheIntervalEnd) {
    const struct {
        const char* label;
        double point, size;
        int steps;
    } cases[] = {
        {"zero step size", 0.0, 0.0, 0},
        {"zero step size far ahead", 50.0, 0.0, 0},
        {"negative size, end behind the clock", 0.0, -1.0, 0},
        {"negative size, end ahead of the clock", 10.0, -1.0, 901},
        {"NaN point", NAN, 1.0, 0},
        {"NaN size", 0.0, NAN, 0},
        {"minus infinity", 0.0, -INFINITY, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        fmi2Component c = initialized();
        EXPECT_EQ(fmu.fmi2DoStep(c, k.point, k.size, fmi2True), fmi2OK);
        EXPECT_EQ(importer::hex(recordOf(c).time), importer::hex(clockAfter(k.steps)));
        EXPECT_TRUE(record.log.empty());
    }
}

// The refusal leaves the instance as it was: a further call is refused at
// once, unless its interval end does not lie beyond the clock.
TEST_F(CommunicationStepTest, GoesOnRefusingOnceTheClockIsPastTheStopTime) {
    fmi2Component c = initialized(true, 0.05);
    ASSERT_EQ(fmu.fmi2DoStep(c, 0.0, 0.1, fmi2True), fmi2Error);
    ASSERT_EQ(record.log.size(), 1u);
    expectStepRefusal(record.log[0], pastStopTime, importer::formatted(pastStopTime, 0.06, 0.05));
    const std::vector<double> after = table(c);
    EXPECT_EQ(fmu.fmi2DoStep(c, 0.1, 0.1, fmi2True), fmi2Error);
    EXPECT_EQ(record.log.size(), 2u);
    EXPECT_EQ(table(c), after);
    EXPECT_EQ(recordOf(c).time, 0.060000000000000005);
    EXPECT_EQ(fmu.fmi2DoStep(c, 0.0, 0.05, fmi2True), fmi2OK);
    EXPECT_EQ(fmu.fmi2DoStep(c, 0.1, 0.0, fmi2True), fmi2OK);
    EXPECT_EQ(record.log.size(), 2u);
}

// A stop time that is NaN is never passed, so it bounds nothing.
TEST_F(CommunicationStepTest, ANaNStopTimeBoundsNothing) {
    fmi2Component c = initialized(true, NAN);
    EXPECT_EQ(fmu.fmi2DoStep(c, 0.0, INFINITY, fmi2True), fmi2Error);
    EXPECT_EQ(recordOf(c).time, 0.0);
    ASSERT_EQ(record.log.size(), 1u);
    expectStepRefusal(record.log[0], unreachable, importer::formatted(unreachable, INFINITY, 0.0));
}

// The state written between steps starts the next one, whose first slope is
// still the derivative evaluated before the write: the step gains
// (f0 + 5 f1) h / 6, with f0 the derivative before the write and f1 the one
// at the written state (to within 1e-4 J over a step of 0.01 s). A first
// slope evaluated at the written state would gain f1 h, 0.88 J more.
TEST_F(CommunicationStepTest, AStateWrittenBetweenStepsStartsTheNextStep) {
    fmi2Component c = initialized();
    ASSERT_EQ(fmu.fmi2DoStep(c, 0.0, 0.01, fmi2True), fmi2OK);
    EXPECT_NEAR(get(c, storedHeat), 87724989.6, 1e-4);
    const double before = get(c, storedHeatRate);
    set(c, storedHeat, 90000000.0);
    ASSERT_EQ(fmu.fmi2DoStep(c, 0.01, 0.01, fmi2True), fmi2OK);
    const double room = 90000000.0 / ((1210.0 * 100.0) * 2.5);
    const double after = (278.0 - room) / (0.35 / 10.5) + (273.0 - room) / (1.0 / 40.0);
    EXPECT_NEAR(get(c, storedHeat) - 90000000.0, (before + 5.0 * after) * 0.01 / 6.0, 1e-4);
}

} // namespace
