// What only the FMI 2.0 library does with the room; what both libraries do
// alike is held in tests/both.
#include "fixture.h"

namespace {

using namespace hallblock;
using RoomModelTest = ImporterTest;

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
