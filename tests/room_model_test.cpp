// What only the FMI 2.0 library does with the room; what both libraries do
// alike is held in tests/both.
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

} // namespace
