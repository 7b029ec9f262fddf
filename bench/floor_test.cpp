// The floor the benchmarks hold fmi2DoStep against must be the library's
// arithmetic exactly: every entry of the table, the integrator's scratch and
// the clock, bit for bit, after every interval.
#include <cstring>
#include <string>

#include "fixture.h"
#include "floor.h"

namespace {

using namespace hallblock;
using FloorTest = ImporterTest;

struct Write {
    fmi2ValueReference vr;
    double value;
};

struct Interval {
    double point, size;
    Write write; // written before the call; vr spareEntry: nothing
};

// Shows a value together with its raw bit pattern, because comparing doubles directly would fail
// for two identical NaNs and would pass 0.0 against -0.0.
std::string bits(double x) {
    unsigned long long u = 0;
    std::memcpy(&u, &x, sizeof u);
    return importer::hex(x) + " (" + std::to_string(u) + ")";
}

// Goes through the whole table, the spare entry included. The checks are EXPECT, so one differing
// entry does not hide the others.
void expectSameBits(const ModelInstance& library, const ModelInstance& floor) {
    for (fmi2ValueReference vr = 0; vr < valueCount; ++vr) {
        EXPECT_EQ(bits(library.values[vr]), bits(floor.values[vr])) << "entry " << vr;
    }
    EXPECT_EQ(bits(library.rk4Start), bits(floor.rk4Start));
    EXPECT_EQ(bits(library.rk4K1), bits(floor.rk4K1));
    EXPECT_EQ(bits(library.rk4K2), bits(floor.rk4K2));
    EXPECT_EQ(bits(library.rk4K3), bits(floor.rk4K3));
    EXPECT_EQ(bits(library.rk4K4), bits(floor.rk4K4));
    EXPECT_EQ(bits(library.time), bits(floor.time));
}

// Marks a slot that writes nothing. Setup slots have to name it, since an omitted one would be
// zero-filled and write to entry 0.
constexpr Write none = {spareEntry, 0.0};

// Runs the floor on a copy and the library on the live instance, then compares them after each
// interval. In the second case the interval to 0.015 takes two steps and ends at 0.02, and the one
// to 0.03 takes one more, which makes 3. In the last case the clock already stands at 0.05, so an
// end of 0.03 takes no step and the total stays 5.
TEST_F(FloorTest, GivesTheLibrarysBits) {
    const struct {
        const char* label;
        Write setup[3]; // written after initialization
        Interval intervals[3];
        long steps; // taken by the floor in all; the clock's rounding adds one now and then
    } cases[] = {
        {"an hour from the defaults", {none, none, none}, {{0.0, 3600.0, none}}, 360000},
        {"heating, a step and a half twice",
         {{controlSignal, 1.0}, none, none},
         {{0.0, 0.015, none}, {0.015, 0.015, none}},
         3},
        {"inputs and the state written between calls",
         {{controlSignal, 0.7}, {outdoorTemperature, 250.0}, none},
         {{0.0, 300.0, none},
          {300.0, 300.0, {controlSignal, 0.2}},
          {600.0, 60.0, {storedHeat, 90000000.0}}},
         66001},
        {"other parameters and reference",
         {{floorArea, 37.5}, {wallFactorR, 0.2}, {referenceTemperature, 280.0}},
         {{0.0, 120.0, {heaterFactorA, 2.5}}, {120.0, 120.0, {airHeatCapacity, 1000.0}}},
         24001},
        {"a wall without resistance", {{wallFactorR, 0.0}, none, none}, {{0.0, 0.05, none}}, 5},
        {"no heater, rate written",
         {{heaterFactorA, 0.0}, {storedHeatRate, 123.0}, none},
         {{0.0, 1.0, none}},
         100},
        {"an input written, then no step",
         {none, none, none},
         {{0.0, 0.05, none}, {0.0, 0.03, {controlSignal, 1.0}}},
         5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        fmi2Component c = initialized();
        for (const Write& w : k.setup) {
            if (w.vr != spareEntry) {
                set(c, w.vr, w.value);
            }
        }
        long steps = 0;
        for (const Interval& interval : k.intervals) {
            // Intervals left out of a case are zero-filled, so a size of 0 ends its list.
            if (interval.size == 0.0) {
                break;
            }
            if (interval.write.vr != spareEntry) {
                set(c, interval.write.vr, interval.write.value);
            }
            // The copy is taken after the write and before fmi2DoStep, so that both sides start
            // from the same record.
            ModelInstance floorRecord = recordOf(c);
            steps += bench::floorInterval(floorRecord, interval.point + interval.size);
            ASSERT_EQ(fmu.fmi2DoStep(c, interval.point, interval.size, fmi2True), fmi2OK);
            expectSameBits(recordOf(c), floorRecord);
        }
        EXPECT_EQ(steps, k.steps);
    }
}

} // namespace
