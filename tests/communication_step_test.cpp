#include <cmath>
#include <cstdio>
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

std::string digits(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.16g", x);
    return text;
}

TEST_F(CommunicationStepTest, OneSecondIsAHundredSteps) {
    fmi2Component c = initialized();
    ASSERT_EQ(fmu.fmi2DoStep(c, 0.0, 1.0, fmi2True), fmi2OK);
    EXPECT_EQ(importer::hex(recordOf(c).time), importer::hex(clockAfter(100)));
    EXPECT_EQ(digits(recordOf(c).time), "1.000000000000001");
    EXPECT_EQ(recordOf(c).time, 1.0000000000000007);
    EXPECT_EQ(digits(get(c, roomTemperature)), "289.9965623812274");
    EXPECT_EQ(digits(get(c, roomTemperatureOutput)), "16.99656238122742");
}

// The clock starts wherever it stands and the interval ends as soon as the
// clock is no longer below its end.
TEST_F(CommunicationStepTest, StepsUntilTheClockReachesTheIntervalEnd) {
    const struct {
        const char* label;
        double point1, size1; // first call
        double point2, size2; // second call, NaN: none
        int steps;
    } cases[] = {
        {"a step and a half", 0.0, 0.015, NAN, NAN, 2},
        {"then from behind the overshoot", 0.0, 0.015, 0.015, 0.015, 3},
        {"ten additions stay below 0.1", 0.0, 0.1, NAN, NAN, 11},
        {"zero step size", 0.0, 0.0, NAN, NAN, 0},
        {"zero step size far ahead", 50.0, 0.0, NAN, NAN, 0},
        {"interval end behind the clock", 0.0, 0.05, 0.0, 0.03, 5},
        {"negative size, end behind the clock", 0.0, -1.0, NAN, NAN, 0},
        {"negative size, end ahead of the clock", 10.0, -1.0, NAN, NAN, 901},
        {"NaN point", NAN, 1.0, NAN, NAN, 0},
        {"NaN size", 0.0, NAN, NAN, NAN, 0},
        {"minus infinity", 0.0, -INFINITY, NAN, NAN, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        fmi2Component c = initialized();
        EXPECT_EQ(fmu.fmi2DoStep(c, k.point1, k.size1, fmi2True), fmi2OK);
        if (!std::isnan(k.size2)) {
            EXPECT_EQ(fmu.fmi2DoStep(c, k.point2, k.size2, fmi2False), fmi2OK);
        }
        EXPECT_EQ(importer::hex(recordOf(c).time), importer::hex(clockAfter(k.steps)));
        EXPECT_TRUE(record.log.empty());
    }
    EXPECT_EQ(clockAfter(11), 0.10999999999999999);
}

TEST_F(CommunicationStepTest, RefusesOnceTheClockIsPastTheStopTime) {
    fmi2Component c = initialized(true, 0.05);
    ASSERT_EQ(fmu.fmi2DoStep(c, 0.0, 0.1, fmi2True), fmi2Error);
    // The clock reaches 0.05 after five steps and is not yet past it.
    EXPECT_EQ(importer::hex(recordOf(c).time), importer::hex(clockAfter(6)));
    EXPECT_EQ(recordOf(c).time, 0.060000000000000005);
    ASSERT_EQ(record.log.size(), 1u);
    expectStepRefusal(record.log[0], pastStopTime, importer::formatted(pastStopTime, 0.06, 0.05));

    // Steps already taken stay taken, and a further call is refused at once.
    const std::vector<double> after = table(c);
    EXPECT_EQ(fmu.fmi2DoStep(c, 0.1, 0.1, fmi2True), fmi2Error);
    EXPECT_EQ(record.log.size(), 2u);
    EXPECT_EQ(table(c), after);
    EXPECT_EQ(recordOf(c).time, 0.060000000000000005);
    // Unless its interval end does not lie beyond the clock.
    EXPECT_EQ(fmu.fmi2DoStep(c, 0.0, 0.05, fmi2True), fmi2OK);
    EXPECT_EQ(fmu.fmi2DoStep(c, 0.1, 0.0, fmi2True), fmi2OK);
    EXPECT_EQ(record.log.size(), 2u);
}

TEST_F(CommunicationStepTest, TheStopTimeIsTestedOnTheClockBeforeEachStep) {
    fmi2Component c = initialized(true, 0.05);
    ASSERT_EQ(fmu.fmi2DoStep(c, 0.0, 0.055, fmi2True), fmi2OK);
    EXPECT_EQ(recordOf(c).time, 0.060000000000000005);
    EXPECT_TRUE(record.log.empty());
}

// An interval end that the clock can never reach, with no stop time that the
// clock gets past first, is refused before any step, where the loop would
// otherwise never end.
TEST_F(CommunicationStepTest, RefusesAnUnreachableIntervalEnd) {
    const struct {
        double point, size;
        bool stopTimeDefined;
        double stopTime;
        double tEnd; // as the message gives it
    } cases[] = {
        {0.0, INFINITY, false, 0.0, INFINITY},
        {INFINITY, 1.0, false, 0.0, INFINITY},
        {0.0, 1e20, false, 0.0, 1e20},
        {1e15, 0.5, false, 0.0, 1e15},
        // Stop times the clock never gets past bound nothing.
        {0.0, INFINITY, true, 1e20, INFINITY},
        {0.0, 1e20, true, INFINITY, 1e20},
        {0.0, INFINITY, true, NAN, INFINITY},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.point << " + " << k.size << ", stop time "
                                        << (k.stopTimeDefined ? k.stopTime : NAN));
        record.clear();
        fmi2Component c = initialized(k.stopTimeDefined, k.stopTime);
        const std::vector<double> before = table(c);
        EXPECT_EQ(fmu.fmi2DoStep(c, k.point, k.size, fmi2True), fmi2Error);
        EXPECT_EQ(table(c), before);
        EXPECT_EQ(recordOf(c).time, 0.0);
        ASSERT_EQ(record.log.size(), 1u);
        expectStepRefusal(record.log[0], unreachable,
                          importer::formatted(unreachable, k.tEnd, 0.0));
    }
}

// A stop time the clock gets past ends the loop: an infinite or unreachable
// interval end then runs the steps up to it and is refused there, like any
// interval that ends beyond the stop time.
TEST_F(CommunicationStepTest, TheStopTimeBoundsAnUnreachableIntervalEnd) {
    const struct {
        double point, size;
        double stopTime;
        int steps;
    } cases[] = {
        {0.0, INFINITY, 0.05, 6},
        {0.0, 1e20, 0.05, 6},
        {INFINITY, 1.0, 0.05, 6},
        {0.0, INFINITY, 0.0, 1},
        // Already past it: refused before any step.
        {0.0, INFINITY, -1.0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.point << " + " << k.size << ", stop time " << k.stopTime);
        record.clear();
        fmi2Component c = initialized(true, k.stopTime);
        EXPECT_EQ(fmu.fmi2DoStep(c, k.point, k.size, fmi2True), fmi2Error);
        EXPECT_EQ(importer::hex(recordOf(c).time), importer::hex(clockAfter(k.steps)));
        ASSERT_EQ(record.log.size(), 1u);
        expectStepRefusal(record.log[0], pastStopTime,
                          importer::formatted(pastStopTime, clockAfter(k.steps), k.stopTime));
        // And so is the next such call, before any step.
        EXPECT_EQ(fmu.fmi2DoStep(c, k.point, k.size, fmi2True), fmi2Error);
        EXPECT_EQ(importer::hex(recordOf(c).time), importer::hex(clockAfter(k.steps)));
        ASSERT_EQ(record.log.size(), 2u);
        EXPECT_EQ(record.log[1].format, pastStopTime);
    }
    // Six steps for the stop time 0.05, as the clock's additions round.
    fmi2Component c = initialized(true, 0.05);
    EXPECT_EQ(fmu.fmi2DoStep(c, 0.0, INFINITY, fmi2True), fmi2Error);
    EXPECT_EQ(recordOf(c).time, 0.060000000000000005);
}

TEST_F(CommunicationStepTest, TheFirstSlopeIsTheLastEvaluatedDerivative) {
    fmi2Component c = initialized();
    set(c, controlSignal, 1.0);
    ASSERT_EQ(fmu.fmi2DoStep(c, 0.0, 0.01, fmi2True), fmi2OK);
    const ModelInstance& m = recordOf(c);
    EXPECT_EQ(m.rk4K1, -1040.0 * 0.01);
    EXPECT_EQ(m.rk4K1, -10.4);
    EXPECT_EQ(m.rk4Start, 87725000.0);
    // The later slopes see the heating: about +840 W.
    EXPECT_NEAR(m.rk4K2 / 0.01, 840.0, 0.1);
    EXPECT_NEAR(m.rk4K4 / 0.01, 840.0, 0.1);
    EXPECT_EQ(m.time, 0.01);
}

TEST_F(CommunicationStepTest, AWrittenStateStartsTheNextStep) {
    fmi2Component c = initialized();
    fmu.fmi2DoStep(c, 0.0, 0.01, fmi2True);
    EXPECT_NEAR(get(c, storedHeat), 87724989.6, 1e-4);
    const double slope = get(c, storedHeatRate);
    set(c, storedHeat, 90000000.0);
    fmu.fmi2DoStep(c, 0.01, 0.01, fmi2True);
    EXPECT_EQ(recordOf(c).rk4Start, 90000000.0);
    EXPECT_EQ(recordOf(c).rk4K1, slope * 0.01);
}

TEST_F(CommunicationStepTest, EveryStepLeavesTheTableEvaluatedAtTheNewState) {
    fmi2Component c = initialized();
    set(c, controlSignal, 0.7);
    set(c, outdoorTemperature, 250.0);
    for (int k = 1; k <= 5; ++k) {
        ASSERT_EQ(fmu.fmi2DoStep(c, 0.01 * (k - 1), 0.01, fmi2True), fmi2OK);
        const std::vector<double> v = table(c);
        const double room = v[storedHeat] / ((1210.0 * 100.0) * 2.5);
        EXPECT_EQ(v[roomTemperature], room);
        EXPECT_EQ(v[roomTemperatureOutput], room - 273.0);
        EXPECT_EQ(v[wallHeatFlow], (250.0 - room) / (0.35 / 10.5));
        EXPECT_EQ(v[heaterHeatFlow], ((47.0 * 0.7 + 273.0) - room) / (1.0 / (40.0 * 1.0)));
        EXPECT_EQ(v[storedHeatRate], v[wallHeatFlow] + v[heaterHeatFlow]);
        EXPECT_EQ(recordOf(c).time, clockAfter(k));
    }
}

} // namespace
