#include <cmath>

#include "fixture.h"

namespace {

using namespace hallblock;
using RoomModelTest = ImporterTest;

TEST_F(RoomModelTest, SetupWritesTheDefaultsAndNothingElse) {
    fmi2Component c = instantiate();
    ASSERT_EQ(fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0), fmi2OK);
    const std::vector<double> v = table(c);
    const double defaults[] = {273.0,  47.0,  1.0,   40.0, 100.0, 2.5,
                               1210.0, 290.0, 278.0, 10.5, 0.35,  87725000.0};
    for (fmi2ValueReference vr = 0; vr < valueCount; ++vr) {
        const double expected = vr <= initialHeat  ? defaults[vr]
                                : vr == storedHeat ? 87725000.0
                                                   : 0.0;
        EXPECT_EQ(importer::hex(v[vr]), importer::hex(expected)) << "entry " << vr;
    }
}

TEST_F(RoomModelTest, InitializationEvaluatesTheDefaults) {
    const struct {
        double control;
        double supply, heater, rate;
    } cases[] = {{0.0, 273.0, -680.0, -1040.0}, {1.0, 320.0, 1200.0, 840.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        fmi2Component c = instantiate();
        fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0);
        fmu.fmi2EnterInitializationMode(c);
        set(c, controlSignal, k.control);
        fmu.fmi2ExitInitializationMode(c);
        EXPECT_EQ(get(c, roomTemperature), 290.0);
        EXPECT_EQ(get(c, roomTemperatureRelative), 17.0);
        EXPECT_EQ(get(c, roomTemperatureOutput), 17.0);
        EXPECT_EQ(get(c, referenceTemperature), 273.0);
        EXPECT_EQ(get(c, outdoorTemperature), 278.0);
        EXPECT_EQ(get(c, controlSignalUsed), k.control);
        EXPECT_EQ(get(c, supplyTemperature), k.supply);
        EXPECT_EQ(get(c, wallHeatFlow), -360.0);
        EXPECT_EQ(get(c, heaterHeatFlow), k.heater);
        EXPECT_EQ(get(c, storedHeatRate), k.rate);
        EXPECT_EQ(get(c, initialHeat), 87725000.0);
        EXPECT_EQ(get(c, spareEntry), 0.0);
    }
}

TEST_F(RoomModelTest, InitialHeatIsComputedButNeverBecomesTheState) {
    fmi2Component c = instantiate();
    fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0);
    fmu.fmi2EnterInitializationMode(c);
    set(c, initialRoomTemperature, 300.0);
    fmu.fmi2ExitInitializationMode(c);
    EXPECT_EQ(get(c, initialHeat), 90750000.0);
    EXPECT_EQ(get(c, storedHeat), 87725000.0);
    EXPECT_EQ(get(c, roomTemperature), 290.0);
}

TEST_F(RoomModelTest, BaseAndOutdoorDefaultsActOnlyThroughInitialization) {
    fmi2Component c = initialized();
    set(c, baseTemperature, 200.0);
    set(c, outdoorTemperatureDefault, 250.0);
    fmu.fmi2DoStep(c, 0.0, 0.01, fmi2True);
    EXPECT_EQ(get(c, referenceTemperature), 273.0);
    EXPECT_EQ(get(c, outdoorTemperature), 278.0);
    // Writing the copies directly acts at the next evaluation.
    set(c, referenceTemperature, 270.0);
    fmu.fmi2DoStep(c, 0.01, 0.01, fmi2True);
    EXPECT_EQ(get(c, supplyTemperature), 270.0);
    EXPECT_EQ(get(c, roomTemperatureOutput), get(c, roomTemperature) - 270.0);
}

TEST_F(RoomModelTest, DivisionsByZeroFollowTheFloatingPointRules) {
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
        fmi2Component c = instantiate();
        fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0);
        set(c, k.parameter, k.value);
        fmu.fmi2ExitInitializationMode(c);
        EXPECT_EQ(importer::hex(get(c, k.entry)), importer::hex(k.expected));
    }
    // With no heat either, the room temperature is 0/0.
    fmi2Component c = instantiate();
    fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0);
    set(c, roomHeight, 0.0);
    set(c, storedHeat, 0.0);
    fmu.fmi2ExitInitializationMode(c);
    EXPECT_TRUE(std::isnan(get(c, roomTemperature)));
}

TEST_F(RoomModelTest, TheOutputChangesOnlyByInitializationStepsOrADirectWrite) {
    fmi2Component c = initialized();
    for (fmi2ValueReference vr = 0; vr < valueCount; ++vr) {
        if (vr != roomTemperatureOutput) {
            set(c, vr, 1234.5);
        }
    }
    EXPECT_EQ(get(c, roomTemperatureOutput), 17.0);
    set(c, roomTemperatureOutput, -1.0);
    EXPECT_EQ(get(c, roomTemperatureOutput), -1.0);
}

TEST_F(RoomModelTest, TheRoomSettlesTowardsItsEquilibria) {
    // Ten hours, more than eight time constants of about 4321 s.
    const struct {
        double control, settled, after10h;
    } cases[] = {{1.0, 302.0, 301.997}, {0.0, 275.142857142857, 275.146}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        fmi2Component c = initialized();
        set(c, controlSignal, k.control);
        for (int hour = 1; hour <= 10; ++hour) {
            ASSERT_EQ(fmu.fmi2DoStep(c, 3600.0 * (hour - 1), 3600.0, fmi2True), fmi2OK);
        }
        EXPECT_NEAR(get(c, roomTemperature), k.after10h, 5e-4);
        EXPECT_NEAR(get(c, roomTemperature), k.settled, 0.01);
    }
}

} // namespace
