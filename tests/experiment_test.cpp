/*
 * Drives the library through its life cycle, from setup and initialization to reset and
 * termination, and checks which values each call overwrites, keeps or leaves alone. Tests of setup
 * begin with instantiate(), so that they make the setup calls themselves, while the others begin
 * with initialized(), which is ready to step. Results are read back as table entries through get()
 * and table(), and the clock and stop time, which are not read that way, directly from the
 * instance through recordOf(). The last two tests cover the calls with a fixed answer and the null
 * instance.
 */
#include <cstring>

#include "fixture.h"

namespace {

using namespace hallblock;
using ExperimentTest = ImporterTest;

// Neither call takes an instance, so both answer before one exists.
TEST_F(ExperimentTest, VersionAndPlatform) {
    EXPECT_STREQ(fmu.fmi2GetVersion(), "2.0");
    EXPECT_STREQ(fmu.fmi2GetTypesPlatform(), "default");
}

TEST_F(ExperimentTest, ParametersWrittenBeforeSetupAreOverwritten) {
    fmi2Component c = instantiate();
    set(c, floorArea, 50.0);
    // Setup puts the parameter defaults in place, which replaces the 50.0 written above by 100.0.
    fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0);
    EXPECT_EQ(get(c, floorArea), 100.0);
    fmu.fmi2EnterInitializationMode(c);
    set(c, floorArea, 50.0);
    fmu.fmi2ExitInitializationMode(c);
    // The area written after entering initialization mode counts on exit. The stored heat does not
    // follow it, so half the area doubles the temperature: 87725000 / (1210 * 50 * 2.5) = 580,
    // against 290 by default.
    EXPECT_EQ(get(c, roomTemperature), 580.0);
}

TEST_F(ExperimentTest, OnlyATrueStopTimeDefinedRecordsTheStopTime) {
    fmi2Component c = instantiate();
    const hallblock::ModelInstance& m = recordOf(c);
    // The flag is compared with fmi2True itself: 2 is nonzero but does not count as true, so the
    // 9.0 is not recorded.
    fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, 2, 9.0);
    EXPECT_EQ(m.stopTimeDefined, 0);
    fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2True, 5.0);
    EXPECT_EQ(m.stopTimeDefined, 1);
    EXPECT_EQ(m.stopTime, 5.0);
    // Not cleared by a later call without one.
    fmu.fmi2SetupExperiment(c, fmi2True, 1e-6, 3.0, fmi2False, 7.0);
    EXPECT_EQ(m.stopTimeDefined, 1);
    EXPECT_EQ(m.stopTime, 5.0);
}

TEST_F(ExperimentTest, TheStartTimeDoesNotMoveTheClock) {
    fmi2Component c = instantiate();
    fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 5.0, fmi2False, 0.0);
    fmu.fmi2EnterInitializationMode(c);
    fmu.fmi2ExitInitializationMode(c);
    EXPECT_EQ(recordOf(c).time, 0.0);
    // The interval ends at 5 + 1 = 6 while the clock still stands at 0, so this one call covers
    // six seconds, not one. Rounding leaves the clock just below 6 after 600 steps of 0.01 s,
    // hence the 601st.
    ASSERT_EQ(fmu.fmi2DoStep(c, 5.0, 1.0, fmi2True), fmi2OK);
    EXPECT_EQ(importer::hex(recordOf(c).time), importer::hex(clockAfter(601)));
    EXPECT_EQ(importer::hex(recordOf(c).time), importer::hex(6.009999999999916));
}

// Of the two values written before the reset, the floor area survives and the outdoor temperature
// goes back to its default of 278. The stored heat and the clock stay where the step left them.
TEST_F(ExperimentTest, ResetRecomputesFromTheStateAndKeepsTheClock) {
    fmi2Component c = initialized();
    set(c, controlSignal, 1.0);
    fmu.fmi2DoStep(c, 0.0, 1.0, fmi2True);
    const double clock = recordOf(c).time;
    const double heat = get(c, storedHeat);
    set(c, outdoorTemperature, 260.0);
    set(c, floorArea, 200.0);
    ASSERT_EQ(fmu.fmi2Reset(c), fmi2OK);
    EXPECT_EQ(recordOf(c).time, clock);
    EXPECT_EQ(get(c, storedHeat), heat);
    EXPECT_EQ(get(c, floorArea), 200.0);
    EXPECT_EQ(get(c, outdoorTemperature), 278.0);
    // The initial heat is computed again with the area that was kept: 290 * 1210 * 200 * 2.5 =
    // 175450000, twice the default. It does not replace the stored heat, so the room temperature
    // below comes from the old heat spread over the doubled volume.
    EXPECT_EQ(get(c, initialHeat), 175450000.0);
    EXPECT_EQ(get(c, roomTemperature), heat / ((1210.0 * 200.0) * 2.5));
}

TEST_F(ExperimentTest, TerminateChangesNothingAndSteppingGoesOn) {
    fmi2Component c = initialized();
    const std::vector<double> before = table(c);
    ASSERT_EQ(fmu.fmi2Terminate(c), fmi2OK);
    EXPECT_EQ(table(c), before);
    ASSERT_EQ(fmu.fmi2DoStep(c, 0.0, 0.01, fmi2True), fmi2OK);
    EXPECT_EQ(recordOf(c).time, 0.01);
    const fmi2String categories[] = {"error"};
    EXPECT_EQ(fmu.fmi2SetDebugLogging(c, fmi2True, 1, categories), fmi2OK);
    // With a count of zero the category array may be null.
    EXPECT_EQ(fmu.fmi2SetDebugLogging(c, fmi2False, 0, nullptr), fmi2OK);
}

TEST_F(ExperimentTest, FixedAnswersWriteNothingAndTouchNothing) {
    fmi2Component c = initialized();
    const std::vector<double> before = table(c);
    // Each output starts with a value that a write would be likely to change, so that the checks
    // at the end can tell an untouched variable from one that was filled in.
    fmi2Status status = fmi2Fatal;
    fmi2Real real = -1.0;
    fmi2Integer integer = -1;
    fmi2Boolean boolean = -1;
    fmi2String string = "unchanged";
    // Its own address serves as a recognizable non-null state. It must still be there after
    // fmi2FreeFMUstate, which gets a pointer to it and could have set it to null.
    fmi2FMUstate state = &state;
    size_t size = 99;
    fmi2Byte bytes[4] = {1, 2, 3, 4};
    const fmi2ValueReference vr[] = {storedHeat};
    fmi2Real value[] = {5.0};
    const fmi2Integer order[] = {1};
    EXPECT_EQ(fmu.fmi2GetStatus(c, fmi2DoStepStatus, &status), fmi2OK);
    EXPECT_EQ(fmu.fmi2GetRealStatus(c, fmi2LastSuccessfulTime, &real), fmi2OK);
    EXPECT_EQ(fmu.fmi2GetIntegerStatus(c, fmi2DoStepStatus, &integer), fmi2OK);
    EXPECT_EQ(fmu.fmi2GetBooleanStatus(c, fmi2Terminated, &boolean), fmi2OK);
    // The string query is discarded, whereas the four status queries before it return fmi2OK
    // although they write nothing either.
    EXPECT_EQ(fmu.fmi2GetStringStatus(c, fmi2PendingStatus, &string), fmi2Discard);
    EXPECT_EQ(fmu.fmi2GetFMUstate(c, &state), fmi2Discard);
    EXPECT_EQ(fmu.fmi2SetFMUstate(c, state), fmi2Discard);
    EXPECT_EQ(fmu.fmi2FreeFMUstate(c, &state), fmi2Discard);
    EXPECT_EQ(fmu.fmi2SerializedFMUstateSize(c, state, &size), fmi2Discard);
    EXPECT_EQ(fmu.fmi2SerializeFMUstate(c, state, bytes, sizeof bytes), fmi2Discard);
    EXPECT_EQ(fmu.fmi2DeSerializeFMUstate(c, bytes, sizeof bytes, &state), fmi2Discard);
    EXPECT_EQ(fmu.fmi2GetDirectionalDerivative(c, vr, 1, vr, 1, value, value), fmi2Discard);
    // These two and fmi2CancelStep answer fmi2Error rather than fmi2Discard, even for a valid
    // instance.
    EXPECT_EQ(fmu.fmi2SetRealInputDerivatives(c, vr, 1, order, value), fmi2Error);
    EXPECT_EQ(fmu.fmi2GetRealOutputDerivatives(c, vr, 1, order, value), fmi2Error);
    EXPECT_EQ(fmu.fmi2CancelStep(c), fmi2Error);
    EXPECT_EQ(status, fmi2Fatal);
    EXPECT_EQ(real, -1.0);
    EXPECT_EQ(integer, -1);
    EXPECT_EQ(boolean, -1);
    EXPECT_STREQ(string, "unchanged");
    EXPECT_EQ(state, &state);
    EXPECT_EQ(size, 99u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(value[0], 5.0);
    EXPECT_EQ(table(c), before);
    EXPECT_TRUE(record.log.empty());
}

TEST_F(ExperimentTest, ANullInstanceIsRefusedEverywhere) {
    fmi2Real x[1] = {0.0};
    const fmi2ValueReference vr[] = {0};
    fmi2Integer i[1] = {0};
    fmi2Boolean b[1] = {0};
    fmi2String s[1] = {nullptr};
    fmi2Status st = fmi2OK;
    fmi2FMUstate state = nullptr;
    size_t size = 0;
    fmi2Byte bytes[1] = {0};
    // The other arguments point to real storage, so the null instance is what is left to refuse.
    // Calls that answer fmi2OK or fmi2Discard for a valid instance, such as fmi2GetStatus and
    // fmi2GetFMUstate, must give fmi2Error here, so the instance has to be tested before the fixed
    // answer is returned.
    const fmi2Status results[] = {
        fmu.fmi2SetDebugLogging(nullptr, fmi2True, 0, nullptr),
        fmu.fmi2SetupExperiment(nullptr, fmi2False, 0.0, 0.0, fmi2True, 1.0),
        fmu.fmi2EnterInitializationMode(nullptr),
        fmu.fmi2ExitInitializationMode(nullptr),
        fmu.fmi2Terminate(nullptr),
        fmu.fmi2Reset(nullptr),
        fmu.fmi2GetReal(nullptr, vr, 1, x),
        fmu.fmi2GetInteger(nullptr, vr, 1, i),
        fmu.fmi2GetBoolean(nullptr, vr, 1, b),
        fmu.fmi2GetString(nullptr, vr, 1, s),
        fmu.fmi2SetReal(nullptr, vr, 1, x),
        fmu.fmi2SetInteger(nullptr, vr, 1, i),
        fmu.fmi2SetBoolean(nullptr, vr, 1, b),
        fmu.fmi2SetString(nullptr, vr, 1, s),
        fmu.fmi2GetFMUstate(nullptr, &state),
        fmu.fmi2SetFMUstate(nullptr, state),
        fmu.fmi2FreeFMUstate(nullptr, &state),
        fmu.fmi2SerializedFMUstateSize(nullptr, state, &size),
        fmu.fmi2SerializeFMUstate(nullptr, state, bytes, 1),
        fmu.fmi2DeSerializeFMUstate(nullptr, bytes, 1, &state),
        fmu.fmi2GetDirectionalDerivative(nullptr, vr, 1, vr, 1, x, x),
        fmu.fmi2GetContinuousStates(nullptr, x, 1),
        fmu.fmi2SetRealInputDerivatives(nullptr, vr, 1, i, x),
        fmu.fmi2GetRealOutputDerivatives(nullptr, vr, 1, i, x),
        fmu.fmi2DoStep(nullptr, 0.0, 1.0, fmi2True),
        fmu.fmi2CancelStep(nullptr),
        fmu.fmi2GetStatus(nullptr, fmi2DoStepStatus, &st),
        fmu.fmi2GetRealStatus(nullptr, fmi2DoStepStatus, x),
        fmu.fmi2GetIntegerStatus(nullptr, fmi2DoStepStatus, i),
        fmu.fmi2GetBooleanStatus(nullptr, fmi2DoStepStatus, b),
        fmu.fmi2GetStringStatus(nullptr, fmi2DoStepStatus, s),
    };
    for (std::size_t k = 0; k < std::size(results); ++k) {
        // The index is the call's position in the list above, counted from zero: 0 is
        // fmi2SetDebugLogging and 24 is fmi2DoStep.
        EXPECT_EQ(results[k], fmi2Error) << "call " << k;
    }
    // The logger callback is handed over at instantiation, so without an instance the refusals can
    // only show in the returned status.
    EXPECT_TRUE(record.log.empty());
}

} // namespace
