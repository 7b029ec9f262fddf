/*
 * Checks how entries of the value table are read and written as Real, Integer and Boolean, and
 * which requests are refused. Each test takes its instance from instantiate() or initialized() and
 * compares typed calls with what get(), set() and table() show as doubles. Output buffers often
 * start with a value that a correct call must replace, or that a refused call must leave, so a
 * call that only returns the right status does not pass.
 */
#include <cmath>
#include <limits>

#include "fixture.h"

namespace {

using namespace hallblock;
using VariableAccessTest = ImporterTest;

// A value reference names one entry whatever the type of the call, so the Reals 1.0 and 42.0 read
// back as Integers 1 and 42, and as Booleans true and false.
TEST_F(VariableAccessTest, EveryTypeAddressesTheSameEntries) {
    fmi2Component c = instantiate();
    const fmi2ValueReference vr[] = {floorArea, spareEntry};
    const fmi2Real reals[] = {1.0, 42.0};
    ASSERT_EQ(fmu.fmi2SetReal(c, vr, 2, reals), fmi2OK);
    fmi2Integer integers[2] = {};
    fmi2Boolean booleans[2] = {};
    ASSERT_EQ(fmu.fmi2GetInteger(c, vr, 2, integers), fmi2OK);
    ASSERT_EQ(fmu.fmi2GetBoolean(c, vr, 2, booleans), fmi2OK);
    EXPECT_EQ(integers[0], 1);
    EXPECT_EQ(integers[1], 42);
    EXPECT_EQ(booleans[0], fmi2True);
    EXPECT_EQ(booleans[1], fmi2False);

    // The largest 32-bit integer is exact in a double, so it must come back without rounding.
    const fmi2Integer setIntegers[] = {-7, 2147483647};
    ASSERT_EQ(fmu.fmi2SetInteger(c, vr, 2, setIntegers), fmi2OK);
    EXPECT_EQ(get(c, floorArea), -7.0);
    EXPECT_EQ(get(c, spareEntry), 2147483647.0);
    // A nonzero Boolean is stored as 1.0, not as its own value: 5 becomes 1.0. Otherwise it would
    // read back as false.
    const fmi2Boolean setBooleans[] = {5, fmi2False};
    ASSERT_EQ(fmu.fmi2SetBoolean(c, vr, 2, setBooleans), fmi2OK);
    EXPECT_EQ(get(c, floorArea), 1.0);
    EXPECT_EQ(get(c, spareEntry), 0.0);
}

// The range is checked on the truncated value: 2147483647.5 still fits, while 2147483648.0 does
// not and gives the lowest integer. That result also stands for NaN and the infinities, so a
// caller cannot tell them from a real -2147483648.0.
TEST_F(VariableAccessTest, IntegersTruncateTowardZeroOrGiveTheMostNegative) {
    constexpr fmi2Integer lowest = std::numeric_limits<fmi2Integer>::min();
    const struct {
        double entry;
        fmi2Integer integer;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {2147483647.5, 2147483647},
        {2147483648.0, lowest},
        {1e300, lowest},
        {-2147483648.0, lowest},
        {-2147483648.9, lowest},
        {-2147483647.9, -2147483647},
        {-2147483649.0, lowest},
        {INFINITY, lowest},
        {-INFINITY, lowest},
        {NAN, lowest},
    };
    fmi2Component c = instantiate();
    for (const auto& k : cases) {
        set(c, spareEntry, k.entry);
        fmi2ValueReference vr = spareEntry;
        // No case expects 12345, so an output left unwritten fails the comparison.
        fmi2Integer value = 12345;
        ASSERT_EQ(fmu.fmi2GetInteger(c, &vr, 1, &value), fmi2OK);
        EXPECT_EQ(value, k.integer) << k.entry;
    }
}

// The comparison with 1.0 is exact: 0.9999999999999999, the nearest double below 1, reads as
// false, as do 2.0 and NaN. The output starts as true, so false must really be written.
TEST_F(VariableAccessTest, OnlyExactlyOneIsTrue) {
    fmi2Component c = instantiate();
    for (double entry : {0.0, 2.0, 0.9999999999999999, -1.0, std::nan("")}) {
        set(c, controlSignal, entry);
        fmi2ValueReference vr = controlSignal;
        fmi2Boolean value = fmi2True;
        ASSERT_EQ(fmu.fmi2GetBoolean(c, &vr, 1, &value), fmi2OK);
        EXPECT_EQ(value, fmi2False) << entry;
    }
}

// Parameters and the continuous state can be read after setup, before initialization mode is
// entered. The model has one state: a count of 0 or 2 is an error and leaves x at -1.0.
TEST_F(VariableAccessTest, ReadsAfterSetup) {
    fmi2Component c = instantiate();
    fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0);
    fmi2ValueReference vr = floorArea;
    fmi2Integer area = 0;
    ASSERT_EQ(fmu.fmi2GetInteger(c, &vr, 1, &area), fmi2OK);
    EXPECT_EQ(area, 100);
    fmi2Real x[1] = {0.0};
    ASSERT_EQ(fmu.fmi2GetContinuousStates(c, x, 1), fmi2OK);
    EXPECT_EQ(x[0], 87725000.0);
    for (size_t nx : {0u, 2u}) {
        x[0] = -1.0;
        EXPECT_EQ(fmu.fmi2GetContinuousStates(c, x, nx), fmi2Error);
        EXPECT_EQ(x[0], -1.0);
    }
    EXPECT_EQ(fmu.fmi2GetContinuousStates(c, nullptr, 1), fmi2Error);
}

// Elements are written in order, so 1.0 replaces 0.5. The dependent entries keep their values from
// initialization, because a write does not evaluate the model: controlSignalUsed stays 0.0 while
// controlSignal is already 1.0.
TEST_F(VariableAccessTest, AWriteChangesOnlyTheEntryWrittenAndTheLaterElementWins) {
    fmi2Component c = initialized();
    const fmi2ValueReference vr[] = {controlSignal, controlSignal};
    const fmi2Real values[] = {0.5, 1.0};
    ASSERT_EQ(fmu.fmi2SetReal(c, vr, 2, values), fmi2OK);
    EXPECT_EQ(get(c, controlSignal), 1.0);
    EXPECT_EQ(get(c, roomTemperatureOutput), 17.0);
    EXPECT_EQ(get(c, heaterHeatFlow), -680.0);
    EXPECT_EQ(get(c, controlSignalUsed), 0.0);
}

// With a count of zero the null pointers are not an error.
TEST_F(VariableAccessTest, EmptyRequestsSucceedWithoutArrays) {
    fmi2Component c = instantiate();
    EXPECT_EQ(fmu.fmi2GetReal(c, nullptr, 0, nullptr), fmi2OK);
    EXPECT_EQ(fmu.fmi2SetReal(c, nullptr, 0, nullptr), fmi2OK);
    EXPECT_EQ(fmu.fmi2GetInteger(c, nullptr, 0, nullptr), fmi2OK);
    EXPECT_EQ(fmu.fmi2SetInteger(c, nullptr, 0, nullptr), fmi2OK);
    EXPECT_EQ(fmu.fmi2GetBoolean(c, nullptr, 0, nullptr), fmi2OK);
    EXPECT_EQ(fmu.fmi2SetBoolean(c, nullptr, 0, nullptr), fmi2OK);
}

// A request with a reference past the table, or a missing array, is refused
// as a whole: not even the valid elements before it are read or written.
TEST_F(VariableAccessTest, BadRequestsTouchNothing) {
    fmi2Component c = initialized();
    const std::vector<double> before = table(c);
    // The table holds references 0 to 27, so 28 is the first one past it.
    const fmi2ValueReference bad[] = {floorArea, 28};
    // The largest 32-bit reference would wrap to a small number in a check that adds to it.
    const fmi2ValueReference huge[] = {floorArea, 0xFFFFFFFFu};
    const fmi2ValueReference good[] = {floorArea, roomHeight};
    for (const fmi2ValueReference* vr :
         {bad, huge, static_cast<const fmi2ValueReference*>(nullptr)}) {
        // The -1 values serve twice: a refused read must leave them, and a refused write would put
        // them into floorArea, where the comparison with the earlier table shows it.
        fmi2Real reals[2] = {-1.0, -1.0};
        fmi2Integer integers[2] = {-1, -1};
        fmi2Boolean booleans[2] = {-1, -1};
        EXPECT_EQ(fmu.fmi2GetReal(c, vr, 2, reals), fmi2Error);
        EXPECT_EQ(fmu.fmi2GetInteger(c, vr, 2, integers), fmi2Error);
        EXPECT_EQ(fmu.fmi2GetBoolean(c, vr, 2, booleans), fmi2Error);
        EXPECT_EQ(fmu.fmi2SetReal(c, vr, 2, reals), fmi2Error);
        EXPECT_EQ(fmu.fmi2SetInteger(c, vr, 2, integers), fmi2Error);
        EXPECT_EQ(fmu.fmi2SetBoolean(c, vr, 2, booleans), fmi2Error);
        EXPECT_EQ(reals[0], -1.0);
        EXPECT_EQ(integers[0], -1);
        EXPECT_EQ(booleans[0], -1);
    }
    EXPECT_EQ(fmu.fmi2GetReal(c, good, 2, nullptr), fmi2Error);
    EXPECT_EQ(fmu.fmi2SetReal(c, good, 2, nullptr), fmi2Error);
    EXPECT_EQ(fmu.fmi2SetInteger(c, good, 2, nullptr), fmi2Error);
    EXPECT_EQ(fmu.fmi2GetBoolean(c, good, 2, nullptr), fmi2Error);
    EXPECT_EQ(table(c), before);
    // A refusal is told by the status alone; nothing is logged.
    EXPECT_TRUE(record.log.empty());
}

TEST_F(VariableAccessTest, StringsAreRefused) {
    fmi2Component c = instantiate();
    const fmi2ValueReference vr[] = {0};
    fmi2String value[] = {"unchanged"};
    EXPECT_EQ(fmu.fmi2GetString(c, vr, 1, value), fmi2Error);
    EXPECT_STREQ(value[0], "unchanged");
    EXPECT_EQ(fmu.fmi2SetString(c, vr, 1, value), fmi2Error);
    EXPECT_EQ(get(c, 0), 0.0);
}

// Allocations are counted in the record, which must not change between the two readings. The
// vector from table() belongs to the test and is not part of that count. Its first value is
// written to controlSignal only to have something to write.
TEST_F(VariableAccessTest, AccessAndSteppingNeverAllocate) {
    fmi2Component c = initialized();
    const std::size_t allocations = record.allocations;
    std::vector<double> v = table(c);
    fmi2Integer integers[1];
    fmi2Boolean booleans[1];
    const fmi2ValueReference vr[] = {controlSignal};
    fmu.fmi2SetReal(c, vr, 1, v.data());
    fmu.fmi2GetInteger(c, vr, 1, integers);
    fmu.fmi2SetInteger(c, vr, 1, integers);
    fmu.fmi2GetBoolean(c, vr, 1, booleans);
    fmu.fmi2SetBoolean(c, vr, 1, booleans);
    fmu.fmi2DoStep(c, 0.0, 10.0, fmi2True);
    EXPECT_EQ(record.allocations, allocations);
}

} // namespace
