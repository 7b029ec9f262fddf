// What the two libraries do alike, each case run through both: the room's
// initialization and equations, and the communication step's loop with its
// refusals. Expected figures are worked out from the equations by hand.
#include <cmath>
#include <string>
#include <vector>

#include "libraries.h"

namespace {

using namespace hallblock;
using both::Outcome;
using importer::clockAfter;

template <typename Library> using RoomThroughBoth = both::BothLibraries<Library>;
TYPED_TEST_SUITE(RoomThroughBoth, both::Libraries, both::Names);

std::string formatted(const char* format, double a, double b) {
    return importer::formatted(format, a, b);
}

constexpr char pastStopTime[] = "Exceeded model finish time: %g > %g";
constexpr char unreachable[] = "Unreachable communication interval end: %g from model time %g";

// The parameter defaults, the initial heat and the starting state, and
// nothing else, before initialization computes anything.
TYPED_TEST(RoomThroughBoth, TheDefaultsAreInPlaceWhenInitializationBegins) {
    auto c = this->fmu.initializing();
    std::vector<double> v = this->table(c);
    if constexpr (TypeParam::readsEveryEntry) {
        v.push_back(this->fmu.get(c, spareEntry));
    }
    const double defaults[] = {273.0,  47.0,  1.0,   40.0, 100.0, 2.5,
                               1210.0, 290.0, 278.0, 10.5, 0.35,  87725000.0};
    for (fmi2ValueReference vr = 0; vr < v.size(); ++vr) {
        const double expected = vr <= initialHeat  ? defaults[vr]
                                : vr == storedHeat ? 87725000.0
                                                   : 0.0;
        EXPECT_EQ(importer::hex(v[vr]), importer::hex(expected)) << "entry " << vr;
    }
}

TYPED_TEST(RoomThroughBoth, InitializationEvaluatesTheDefaults) {
    const struct {
        double control;
        double supply, heater, rate;
    } cases[] = {{0.0, 273.0, -680.0, -1040.0}, {1.0, 320.0, 1200.0, 840.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        auto c = this->fmu.initializing();
        ASSERT_EQ(this->fmu.set(c, controlSignal, k.control), Outcome::ok);
        this->fmu.finishInitialization(c);
        EXPECT_EQ(this->fmu.get(c, roomTemperature), 290.0);
        EXPECT_EQ(this->fmu.get(c, roomTemperatureRelative), 17.0);
        EXPECT_EQ(this->fmu.get(c, roomTemperatureOutput), 17.0);
        EXPECT_EQ(this->fmu.get(c, referenceTemperature), 273.0);
        EXPECT_EQ(this->fmu.get(c, outdoorTemperature), 278.0);
        EXPECT_EQ(this->fmu.get(c, controlSignalUsed), k.control);
        EXPECT_EQ(this->fmu.get(c, supplyTemperature), k.supply);
        EXPECT_EQ(this->fmu.get(c, wallHeatFlow), -360.0);
        EXPECT_EQ(this->fmu.get(c, heaterHeatFlow), k.heater);
        EXPECT_EQ(this->fmu.get(c, storedHeatRate), k.rate);
        EXPECT_EQ(this->fmu.get(c, initialHeat), 87725000.0);
        if constexpr (TypeParam::readsEveryEntry) {
            EXPECT_EQ(this->fmu.get(c, spareEntry), 0.0);
        }
    }
}

TYPED_TEST(RoomThroughBoth, InitialHeatIsComputedButNeverBecomesTheState) {
    auto c = this->fmu.initializing();
    ASSERT_EQ(this->fmu.set(c, initialRoomTemperature, 300.0), Outcome::ok);
    this->fmu.finishInitialization(c);
    EXPECT_EQ(this->fmu.get(c, initialHeat), 90750000.0);
    EXPECT_EQ(this->fmu.get(c, storedHeat), 87725000.0);
    EXPECT_EQ(this->fmu.get(c, roomTemperature), 290.0);
}

TYPED_TEST(RoomThroughBoth, DivisionsByZeroFollowTheFloatingPointRules) {
    const struct {
        ValueReference parameter;
        double value;
        ValueReference entry;
        double expected;
    } cases[] = {
        // clang-format off
        {floorArea, 0.0, roomTemperature, HUGE_VAL},
        {wallFactorR, 0.0, wallHeatFlow, -HUGE_VAL},
        {wallFactorG, 0.0, wallHeatFlow, -0.0},
        {heaterFactorA, 0.0, heaterHeatFlow, -0.0},
        {heaterFactorB, 0.0, heaterHeatFlow, -0.0},
        // clang-format on
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(variables[k.parameter].name);
        auto c = this->fmu.initializing();
        ASSERT_EQ(this->fmu.set(c, k.parameter, k.value), Outcome::ok);
        this->fmu.finishInitialization(c);
        EXPECT_EQ(importer::hex(this->fmu.get(c, k.entry)), importer::hex(k.expected));
    }
    // With no heat either, the room temperature is 0/0.
    auto c = this->fmu.initializing();
    ASSERT_EQ(this->fmu.set(c, roomHeight, 0.0), Outcome::ok);
    ASSERT_EQ(this->fmu.set(c, storedHeat, 0.0), Outcome::ok);
    this->fmu.finishInitialization(c);
    EXPECT_TRUE(std::isnan(this->fmu.get(c, roomTemperature)));
}

TYPED_TEST(RoomThroughBoth, TheRoomSettlesTowardsItsEquilibria) {
    // Ten hours, more than eight time constants of about 4321 s.
    const struct {
        double control, settled, after10h;
    } cases[] = {{1.0, 302.0, 301.997}, {0.0, 275.142857142857, 275.146}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        auto c = this->initialized();
        ASSERT_EQ(this->fmu.set(c, controlSignal, k.control), Outcome::ok);
        for (int hour = 1; hour <= 10; ++hour) {
            ASSERT_EQ(this->fmu.step(c, 3600.0 * (hour - 1), 3600.0), Outcome::ok);
        }
        EXPECT_NEAR(this->fmu.get(c, roomTemperature), k.after10h, 5e-4);
        EXPECT_NEAR(this->fmu.get(c, roomTemperature), k.settled, 0.01);
    }
}

TYPED_TEST(RoomThroughBoth, OneSecondIsAHundredSteps) {
    auto c = this->initialized();
    ASSERT_EQ(this->fmu.step(c, 0.0, 1.0), Outcome::ok);
    EXPECT_EQ(importer::hex(this->fmu.clock(c)), importer::hex(clockAfter(100)));
    EXPECT_EQ(importer::digits(this->fmu.clock(c)), "1.000000000000001");
    EXPECT_EQ(this->fmu.clock(c), 1.0000000000000007);
    EXPECT_EQ(importer::digits(this->fmu.get(c, roomTemperature)), "289.9965623812274");
    EXPECT_EQ(importer::digits(this->fmu.get(c, roomTemperatureOutput)), "16.99656238122742");
}

// The clock starts wherever it stands and the interval ends as soon as the
// clock is no longer below its end.
TYPED_TEST(RoomThroughBoth, StepsUntilTheClockReachesTheIntervalEnd) {
    const struct {
        const char* label;
        double point1, size1; // first call
        double point2, size2; // second call, NaN: none
        int steps;
    } cases[] = {
        {"a step and a half", 0.0, 0.015, NAN, NAN, 2},
        {"then from behind the overshoot", 0.0, 0.015, 0.015, 0.015, 3},
        {"ten additions stay below 0.1", 0.0, 0.1, NAN, NAN, 11},
        {"interval end behind the clock", 0.0, 0.05, 0.0, 0.03, 5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        auto c = this->initialized();
        EXPECT_EQ(this->fmu.step(c, k.point1, k.size1), Outcome::ok);
        if (!std::isnan(k.size2)) {
            EXPECT_EQ(this->fmu.step(c, k.point2, k.size2), Outcome::ok);
        }
        EXPECT_EQ(importer::hex(this->fmu.clock(c)), importer::hex(clockAfter(k.steps)));
        EXPECT_TRUE(this->fmu.stepRefusals().empty());
    }
    EXPECT_EQ(clockAfter(11), 0.10999999999999999);
}

// Steps already taken when the clock gets past the stop time stay taken.
TYPED_TEST(RoomThroughBoth, RefusesOnceTheClockIsPastTheStopTime) {
    auto c = this->initialized(true, 0.05);
    const std::vector<double> start = this->table(c);
    ASSERT_EQ(this->fmu.step(c, 0.0, 0.1), Outcome::error);
    // The clock reaches 0.05 after five steps and is not yet past it.
    EXPECT_EQ(importer::hex(this->fmu.clock(c)), importer::hex(clockAfter(6)));
    EXPECT_EQ(this->fmu.clock(c), 0.060000000000000005);
    EXPECT_NE(this->table(c), start);
    EXPECT_EQ(this->fmu.stepRefusals(),
              std::vector<std::string>{formatted(pastStopTime, 0.06, 0.05)});
}

TYPED_TEST(RoomThroughBoth, TheStopTimeIsTestedOnTheClockBeforeEachStep) {
    auto c = this->initialized(true, 0.05);
    ASSERT_EQ(this->fmu.step(c, 0.0, 0.055), Outcome::ok);
    EXPECT_EQ(this->fmu.clock(c), 0.060000000000000005);
    EXPECT_TRUE(this->fmu.stepRefusals().empty());
}

// An interval end that the clock can never reach, with no stop time that the
// clock gets past first, is refused before any step, where the loop would
// otherwise never end.
TYPED_TEST(RoomThroughBoth, RefusesAnUnreachableIntervalEnd) {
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
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.point << " + " << k.size << ", stop time "
                                        << (k.stopTimeDefined ? k.stopTime : NAN));
        auto c = this->initialized(k.stopTimeDefined, k.stopTime);
        const std::vector<double> before = this->table(c);
        EXPECT_EQ(this->fmu.step(c, k.point, k.size), Outcome::error);
        EXPECT_EQ(this->table(c), before);
        EXPECT_EQ(this->fmu.clock(c), 0.0);
        EXPECT_EQ(this->fmu.stepRefusals(),
                  std::vector<std::string>{formatted(unreachable, k.tEnd, 0.0)});
    }
}

// A stop time the clock gets past ends the loop: an infinite or unreachable
// interval end then runs the steps up to it and is refused there, like any
// interval that ends beyond the stop time.
TYPED_TEST(RoomThroughBoth, TheStopTimeBoundsAnUnreachableIntervalEnd) {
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
        auto c = this->initialized(true, k.stopTime);
        EXPECT_EQ(this->fmu.step(c, k.point, k.size), Outcome::error);
        EXPECT_EQ(importer::hex(this->fmu.clock(c)), importer::hex(clockAfter(k.steps)));
        EXPECT_EQ(this->fmu.stepRefusals(), std::vector<std::string>{formatted(
                                                pastStopTime, clockAfter(k.steps), k.stopTime)});
        // And the next such call is refused before any step.
        EXPECT_EQ(this->fmu.step(c, k.point, k.size), Outcome::error);
        EXPECT_EQ(importer::hex(this->fmu.clock(c)), importer::hex(clockAfter(k.steps)));
        EXPECT_EQ(this->fmu.stepRefusals(),
                  std::vector<std::string>{
                      TypeParam::refusalAfterTheStopTime(clockAfter(k.steps), k.stopTime)});
    }
    // Six steps for the stop time 0.05, as the clock's additions round.
    EXPECT_EQ(clockAfter(6), 0.060000000000000005);
}

// The first slope of a step is the derivative of the last evaluation, so an
// input written between steps acts from the second slope on. From the
// defaults, the last evaluation saw control 0: -1040 W, so the first
// increment is -10.4 J; the other three see control 1, about +840 W each
// (their states differ by less than a joule, which moves them by less than
// 1e-3 W). The step gains (-10.4 + 2 * 8.4 + 2 * 8.4 + 8.4) / 6 J; a first
// slope that saw the input would give 8.4 J.
TYPED_TEST(RoomThroughBoth, AnInputWrittenBetweenStepsActsFromTheSecondSlopeOn) {
    auto c = this->initialized();
    ASSERT_EQ(this->fmu.set(c, controlSignal, 1.0), Outcome::ok);
    ASSERT_EQ(this->fmu.step(c, 0.0, 0.01), Outcome::ok);
    EXPECT_NEAR(this->fmu.get(c, storedHeat) - 87725000.0, (-10.4 + 5.0 * 8.4) / 6.0, 1e-4);
    EXPECT_EQ(this->fmu.clock(c), 0.01);
}

// A state written during initialization is where the first step starts, and
// initialization evaluates the derivative there.
TYPED_TEST(RoomThroughBoth, AStateWrittenInInitializationStartsTheFirstStep) {
    auto c = this->fmu.initializing();
    ASSERT_EQ(this->fmu.set(c, storedHeat, 90000000.0), Outcome::ok);
    this->fmu.finishInitialization(c);
    const double room = 90000000.0 / ((1210.0 * 100.0) * 2.5);
    const double rate = (278.0 - room) / (0.35 / 10.5) + (273.0 - room) / (1.0 / 40.0);
    EXPECT_NEAR(this->fmu.get(c, storedHeatRate), rate, 1e-9);
    ASSERT_EQ(this->fmu.step(c, 0.0, 0.01), Outcome::ok);
    EXPECT_NEAR(this->fmu.get(c, storedHeat) - 90000000.0, rate * 0.01, 1e-4);
}

TYPED_TEST(RoomThroughBoth, EveryStepLeavesTheTableEvaluatedAtTheNewState) {
    auto c = this->initialized();
    ASSERT_EQ(this->fmu.set(c, controlSignal, 0.7), Outcome::ok);
    ASSERT_EQ(this->fmu.set(c, outdoorTemperature, 250.0), Outcome::ok);
    for (int k = 1; k <= 5; ++k) {
        ASSERT_EQ(this->fmu.step(c, 0.01 * (k - 1), 0.01), Outcome::ok);
        const std::vector<double> v = this->table(c);
        const double room = v[storedHeat] / ((1210.0 * 100.0) * 2.5);
        EXPECT_EQ(v[roomTemperature], room);
        EXPECT_EQ(v[roomTemperatureOutput], room - 273.0);
        EXPECT_EQ(v[wallHeatFlow], (250.0 - room) / (0.35 / 10.5));
        EXPECT_EQ(v[heaterHeatFlow], ((47.0 * 0.7 + 273.0) - room) / (1.0 / (40.0 * 1.0)));
        EXPECT_EQ(v[storedHeatRate], v[wallHeatFlow] + v[heaterHeatFlow]);
        EXPECT_EQ(this->fmu.clock(c), clockAfter(k));
    }
}

} // namespace
