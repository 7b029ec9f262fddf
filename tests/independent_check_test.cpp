// The library against the independent computation of the room in
// tests/independent, bit for bit: every entry of the value table, the clock
// and the integrator's scratch after every call of a scenario, and the result
// of every step. The scenarios cover both ends of the control, parameters
// written during initialization, inputs and the state written between steps,
// intervals that are no multiple of the step, a reset, and the stop time.
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "independent/room.h"

namespace {

using IndependentCheckTest = ImporterTest;

// The value references, as the model description numbers them.
enum : fmi2ValueReference {
    // The same number goes to fmi2SetReal and to independent::write, so it must mean the same
    // quantity on both sides and stay below independent::entries, 28. The numbers skipped here
    // (11, 13 to 19, 22, 26 and 27) are entries no scenario names; compare() covers them all the
    // same, because it walks the table by number.
    baseTemperatureRef = 0,
    supplyTemperatureSpanRef = 1,
    heaterFactorARef = 2,
    heaterFactorBRef = 3,
    floorAreaRef = 4,
    roomHeightRef = 5,
    airHeatCapacityRef = 6,
    initialRoomTemperatureRef = 7,
    outdoorTemperatureDefaultRef = 8,
    wallFactorGRef = 9,
    wallFactorRRef = 10,
    referenceTemperatureRef = 12,
    roomTemperatureRef = 20,
    outdoorTemperatureRef = 21,
    controlSignalRef = 23,
    roomTemperatureOutputRef = 24,
    storedHeatRef = 25,
};

// One call as plain data, so that a scenario is a list that can be joined and replayed.
// Runner::run picks by `kind` which fields it reads; the others keep their zero defaults.
struct Call {
    enum Kind { setUp, enter, set, exit, reset, doStep } kind;
    double a = 0.0; // setUp: the stop time; set: the value; doStep: the point
    double b = 0.0; // setUp: the start time; doStep: the step size
    fmi2ValueReference vr = 0;
    int stopTimeDefined = 0;
};

// The calls of a scenario.
namespace call {

// The stop time lands in `a` and the start time in `b`, the reverse of the order in which
// fmi2SetupExperiment takes them; run() puts them back in place.
Call setUp(int stopTimeDefined = 0, double stopTime = 0.0, double startTime = 0.0) {
    return {Call::setUp, stopTime, startTime, 0, stopTimeDefined};
}
Call enter() {
    return {Call::enter};
}
Call set(fmi2ValueReference vr, double value) {
    return {Call::set, value, 0.0, vr};
}
Call exit() {
    return {Call::exit};
}
Call reset() {
    return {Call::reset};
}
Call doStep(double point, double size) {
    return {Call::doStep, point, size};
}

// `steps` calls of `size` each, from `point` on, the point advanced as a
// master advances it.
std::vector<Call> doSteps(double point, double size, int steps) {
    std::vector<Call> calls;
    for (int i = 0; i < steps; ++i) {
        calls.push_back(doStep(point, size));
        // Repeated addition rather than i * size: rounding builds up in the point as it does for a
        // master, and the interval end that both sides compute from it depends on those bits.
        point = point + size;
    }
    return calls;
}

} // namespace call

struct Scenario {
    const char* label;
    std::vector<Call> calls;
};

// `a` is taken by value, so a shared prefix such as `initialized` stays unchanged and can start
// several scenarios. A bare braced list cannot be an operand, which is why the scenarios spell out
// std::vector<Call>.
std::vector<Call> operator+(std::vector<Call> a, const std::vector<Call>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Drives one library instance and one independent room in lockstep. The room starts out zeroed, so
// the instance must be fresh and the first call must be setUp, which gives both sides their
// defaults. The handle is used but not freed here.
class Runner {
  public:
    Runner(importer::Library& fmu, fmi2Component c) : fmu_(fmu), c_(c) {}

    void run(const Call& call) {
        fmi2Status status = fmi2OK;
        fmi2Status expected = fmi2OK;
        switch (call.kind) {
        case Call::setUp:
            // The start time goes to the library alone. The independent room has no use for one,
            // so the comparison fails if the library lets it move the clock or any table entry.
            status =
                fmu_.fmi2SetupExperiment(c_, fmi2False, 0.0, call.b, call.stopTimeDefined, call.a);
            independent::setUp(room_, call.stopTimeDefined, call.a);
            break;
        // Nothing to mirror: entering initialization must leave the table, the clock and the
        // scratch as they were, and compare() checks that.
        case Call::enter:
            status = fmu_.fmi2EnterInitializationMode(c_);
            break;
        case Call::set:
            status = fmu_.fmi2SetReal(c_, &call.vr, 1, &call.a);
            independent::write(room_, call.vr, call.a);
            break;
        case Call::exit:
            status = fmu_.fmi2ExitInitializationMode(c_);
            // This recomputes the initial heat and takes the reference and outdoor temperatures
            // from their parameters, so a value written to those three before exit is lost. The
            // stored heat is kept: with 300 as the initial temperature but heat written for 296,
            // the room starts at 296.
            independent::initialize(room_);
            break;
        case Call::reset:
            status = fmu_.fmi2Reset(c_);
            // The same routine as for exit, so parameters, stored heat, clock and stop time
            // survive. In the reset scenario the outdoor temperature written as 240 returns to
            // 278, while the wall factor written as 0.5 stays.
            independent::initialize(room_);
            break;
        case Call::doStep: {
            status = fmu_.fmi2DoStep(c_, call.a, call.b, fmi2True);
            // A call refused for the stop time keeps the steps taken before the refusal. With stop
            // time 0.05 and an interval of 0.1, the clock at 0.05 is not yet past it, so a sixth
            // step runs to 0.06 and then the call fails; the library must show that same partial
            // progress.
            const independent::Outcome outcome = independent::communicate(room_, call.a, call.b);
            expected = outcome == independent::Outcome::ok ? fmi2OK : fmi2Error;
            break;
        }
        }
        // Not fatal, so the state is still compared after a wrong status and the report shows
        // both.
        EXPECT_EQ(status, expected);
        compare();
    }

    const independent::Room& room() const { return room_; }

    // What the library holds, as an importer reads it.
    double libraryEntry(fmi2ValueReference vr) { return libraryTable()[vr]; }
    // The clock is no entry of the table, so it is read straight from the instance behind the
    // handle. This needs the tests and the library to agree on the layout of ModelInstance.
    double libraryClock() const { return static_cast<const hallblock::ModelInstance*>(c_)->time; }

  private:
    void compare() {
        const std::vector<double> table = libraryTable();
        for (fmi2ValueReference vr = 0; vr < independent::entries; ++vr) {
            // Compared as hex text because == on doubles would accept 0 for -0 and reject a NaN on
            // both sides.
            EXPECT_EQ(importer::hex(table[vr]), importer::hex(independent::read(room_, vr)))
                << "entry " << vr;
        }
        // The scratch holds the latest step only, but a difference in one increment can vanish in
        // the rounded sum, so the increments are compared as well.
        const hallblock::ModelInstance& m = *static_cast<const hallblock::ModelInstance*>(c_);
        EXPECT_EQ(importer::hex(m.time), importer::hex(room_.clock)) << "clock";
        EXPECT_EQ(importer::hex(m.rk4Start), importer::hex(room_.start));
        EXPECT_EQ(importer::hex(m.rk4K1), importer::hex(room_.k1));
        EXPECT_EQ(importer::hex(m.rk4K2), importer::hex(room_.k2));
        EXPECT_EQ(importer::hex(m.rk4K3), importer::hex(room_.k3));
        EXPECT_EQ(importer::hex(m.rk4K4), importer::hex(room_.k4));
    }

    std::vector<double> libraryTable() {
        std::vector<double> values;
        // Even when the read is refused the vector has 28 elements, all set to zero beforehand, so
        // callers can index it after the failure is reported.
        EXPECT_TRUE(importer::readTable(fmu_, c_, independent::entries, values));
        return values;
    }

    importer::Library& fmu_;
    fmi2Component c_;
    independent::Room room_;
};

TEST_F(IndependentCheckTest, TheLibraryComputesWhatTheEquationsGive) {
    const std::vector<Call> initialized = {call::setUp(), call::enter(), call::exit()};
    // Some entries aim at the loop's edges. An interval of 0.015 takes two steps and leaves the
    // clock at 0.02, from where the next one goes on. The last of that group ends at 8.2373 with
    // the clock already near 8.24, so it takes no step and still succeeds. Likewise, after the
    // stop time has refused, an interval ending at 0.05 succeeds because the clock is past its
    // end.
    const Scenario scenarios[] = {
        {"defaults, control 0, an hour in intervals of 300 s",
         initialized + call::doSteps(0, 300, 12)},
        {"control 1 from initialization on, three hours",
         std::vector<Call>{call::setUp(), call::enter(), call::set(controlSignalRef, 1.0),
                           call::exit()} +
             call::doSteps(0, 3600, 3)},
        {"parameters written during initialization",
         std::vector<Call>{
             call::setUp(), call::enter(), call::set(floorAreaRef, 37.5),
             call::set(roomHeightRef, 3.1), call::set(airHeatCapacityRef, 1190.0),
             call::set(baseTemperatureRef, 273.15), call::set(supplyTemperatureSpanRef, 62.5),
             call::set(heaterFactorARef, 2.5), call::set(heaterFactorBRef, 33.0),
             call::set(initialRoomTemperatureRef, 300.0),
             call::set(outdoorTemperatureDefaultRef, 255.5), call::set(wallFactorGRef, 12.25),
             call::set(wallFactorRRef, 0.2), call::set(storedHeatRef, 37.5 * 3.1 * 1190.0 * 296.0),
             call::set(controlSignalRef, 0.35), call::exit()} +
             call::doSteps(0, 60, 30)},
        {"inputs and the state written between steps",
         initialized + call::doSteps(0, 0.01, 3) +
             std::vector<Call>{call::set(controlSignalRef, 1.0), call::doStep(0.03, 0.01),
                               call::set(outdoorTemperatureRef, 250.0), call::doStep(0.04, 0.5),
                               call::set(storedHeatRef, 90000000.0), call::doStep(0.54, 60),
                               call::set(referenceTemperatureRef, 280.0),
                               call::set(controlSignalRef, -0.5), call::doStep(60.54, 60),
                               call::set(controlSignalRef, 2.0)} +
             call::doSteps(120.54, 0.01, 5)},
        {"intervals that are no multiple of the step",
         initialized + std::vector<Call>{call::doStep(0, 0.015), call::doStep(0.015, 0.015),
                                         call::doStep(0.03, 0.1), call::doStep(0.13, 1.0 / 3.0),
                                         call::doStep(0.4633, 7.77), call::doStep(8.2333, 0.004)}},
        {"a start time of 5: the clock starts at 0 all the same",
         std::vector<Call>{call::setUp(0, 0.0, 5.0), call::enter(), call::exit()} +
             call::doSteps(5, 1, 3)},
        {"a reset after steps keeps the clock and the state",
         initialized + call::doSteps(0, 10, 2) +
             std::vector<Call>{call::set(outdoorTemperatureRef, 240.0),
                               call::set(wallFactorRRef, 0.5), call::reset(),
                               call::doStep(20, 10)}},
        // A time constant of some 0.4 s, from no heat at all: the increments
        // of a step are as large as the state and differ from each other, so
        // the order of every operation of the step shows in the bits.
        {"a small room that heats from 0 K within seconds",
         std::vector<Call>{call::setUp(), call::enter(), call::set(floorAreaRef, 0.01),
                           call::set(storedHeatRef, 0.0), call::set(controlSignalRef, 1.0),
                           call::exit()} +
             call::doSteps(0, 0.01, 50) + call::doSteps(0.5, 1, 3)},
        {"the stop time refuses once the clock is past it",
         std::vector<Call>{call::setUp(1, 0.05), call::enter(), call::exit(), call::doStep(0, 0.1),
                           call::doStep(0.1, 0.1), call::doStep(0, 0.05)}},
        {"the stop time ends an infinite interval",
         std::vector<Call>{call::setUp(1, 2.5), call::enter(), call::set(controlSignalRef, 1.0),
                           call::exit(), call::doStep(0, INFINITY), call::doStep(2.51, 1)}},
        {"a stop time inside the last of many intervals",
         std::vector<Call>{call::setUp(1, 1000.0), call::enter(), call::exit()} +
             call::doSteps(0, 300, 4)},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.label);
        // A new instance and a new room per scenario, since clock, state and stop time would
        // otherwise carry over.
        Runner runner(fmu, instantiate());
        for (std::size_t i = 0; i < scenario.calls.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "call " << i);
            runner.run(scenario.calls[i]);
            // Once the two sides differ, later calls would mostly repeat the same difference, so
            // the test ends at the first call that fails and the traces name it.
            if (HasFailure()) {
                return;
            }
        }
    }
}

// The shortest text that reads back as the same double.
std::string shortest(double x) {
    // Without a precision, to_chars writes the shortest text that round-trips, at most 24
    // characters for a double. It adds no terminating null, hence the string built from the two
    // pointers.
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, x);
    return std::string(text, result.ptr);
}

// The figures the model's documentation prints, as printed there: the
// library's values in their shortest round-trip text, and the steps the
// independent computation takes to them.
TEST_F(IndependentCheckTest, TheDocumentedFiguresComeOut) {
    {
        SCOPED_TRACE("one second from the defaults");
        Runner runner(fmu, instantiate());
        for (const Call& call : {call::setUp(), call::enter(), call::exit(), call::doStep(0, 1)}) {
            runner.run(call);
        }
        // The steps are counted by the independent room; they speak for the library because run()
        // has already found the two clocks equal bit for bit.
        EXPECT_EQ(runner.room().steps, 100);
        EXPECT_EQ(shortest(runner.libraryClock()), "1.0000000000000007");
        EXPECT_EQ(shortest(runner.libraryEntry(roomTemperatureRef)), "289.9965623812274");
        // The room temperature less the base of 273. Doubles near 17 lie closer together than
        // those near 290, so the shortest text has one more decimal.
        EXPECT_EQ(shortest(runner.libraryEntry(roomTemperatureOutputRef)), "16.99656238122742");
    }
    const struct {
        const char* label;
        std::vector<Call> calls;
        // Rounding in the summed clock decides the count. After 600 steps it is just below 6, so
        // an interval ending at 6 takes 601; after 10 it is just below 0.1, hence 11. After 100 it
        // is just above 1, so one second takes exactly 100.
        long steps;
        const char* clock;
    } cases[] = {
        {"start time 5, then an interval of 1",
         {call::setUp(0, 0.0, 5.0), call::enter(), call::exit(), call::doStep(5, 1)},
         601,
         "6.009999999999916"},
        {"an interval of 0.1",
         {call::setUp(), call::enter(), call::exit(), call::doStep(0, 0.1)},
         11,
         "0.10999999999999999"},
        {"stop time 0.05, an interval of 0.1",
         {call::setUp(1, 0.05), call::enter(), call::exit(), call::doStep(0, 0.1)},
         6,
         "0.060000000000000005"},
        {"stop time 0.05, an infinite interval",
         {call::setUp(1, 0.05), call::enter(), call::exit(), call::doStep(0, INFINITY)},
         6,
         "0.060000000000000005"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        Runner runner(fmu, instantiate());
        for (const Call& call : k.calls) {
            // The two stop time cases end in a refused step; run() expects that error itself, so
            // they need no special handling here.
            runner.run(call);
        }
        EXPECT_EQ(runner.room().steps, k.steps);
        EXPECT_EQ(shortest(runner.libraryClock()), k.clock);
    }
}

} // namespace
