// The thermostat's library driven as an importer drives it, with known
// answers worked out by hand: the signal at the end of initialization, the
// hysteresis over a sequence of steps, and the calls the state or the
// variable does not allow, each with its message in logStatusError.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "expect_error.h"
#include "importer3.h"
#include "variables.h"

namespace {

namespace t = hallblock::thermostat;

// Loaded by the first call and kept until the process ends, so the tests in this process work on
// one loaded library and differ only in their instances.
importer3::Library& library() {
    static importer3::Library lib(HALLBLOCK_THERMOSTAT_LIBRARY);
    return lib;
}

// The calls the tests repeat, wrapped so that a test states values and expected statuses alone.
// Members that the table of refused calls needs are public, because its lambdas get the fixture as
// an argument and are no members of it.
class Thermostat : public ::testing::Test {
  public:
    importer3::Library& fmu = library();
    // A reference to the importer's own list, not a copy: clearing it here empties what the logger
    // callback and the expectations work with. It outlives the fixture, hence the clearing in
    // SetUp.
    std::vector<importer3::Message>& log = importer3::messages();

    void SetUp() override { log.clear(); }
    // Runs after a failed ASSERT too, so a test that stops early leaks no instance. A test must
    // not free a handle from instantiate itself, or it would be freed twice here.
    void TearDown() override {
        for (fmi3Instance c : instances_) {
            fmu.fmi3FreeInstance(c);
        }
    }

    // Visible is false and logging is on, so refusals reach the log; early return is not allowed
    // and no intermediate variables are asked for. The two arguments that tests vary are the token
    // and the use of event mode.
    fmi3Instance instantiate(const char* token = t::instantiationToken, bool eventMode = false) {
        fmi3Instance c = fmu.fmi3InstantiateCoSimulation(
            "thermostat", token, nullptr, false, true, eventMode, false, nullptr, 0,
            &importer3::environment, importer3::logMessage, nullptr);
        // A refused instantiation gives null and leaves nothing to free; the caller still gets the
        // null to compare with.
        if (c != nullptr) {
            instances_.push_back(c);
        }
        return c;
    }

    // Hands the status back unchecked, so that the same helper serves sets that must succeed and
    // sets that must be refused.
    fmi3Status set(fmi3Instance c, fmi3ValueReference vr, double value) {
        return fmu.fmi3SetFloat64(c, &vr, 1, &value, 1);
    }

    // Expects the read to succeed, so it must not be used between a set and the next step in
    // StepMode, where reading is refused. The value starts at -1, which no test expects, so a call
    // that writes nothing cannot pass for a signal of 0.
    double get(fmi3Instance c, fmi3ValueReference vr) {
        double value = -1.0;
        EXPECT_EQ(fmu.fmi3GetFloat64(c, &vr, 1, &value, 1), fmi3OK);
        return value;
    }

    // The outputs start at values a successful step must overwrite: true for the three flags and
    // -1 for the time. The time is compared exactly, since fmi3DoStep forms the same sum of point
    // and size. After a refusal the outputs are not looked at.
    fmi3Status step(fmi3Instance c, double point, double size) {
        fmi3Boolean event = true;
        fmi3Boolean terminate = true;
        fmi3Boolean early = true;
        double last = -1.0;
        const fmi3Status status =
            fmu.fmi3DoStep(c, point, size, true, &event, &terminate, &early, &last);
        if (status == fmi3OK) {
            EXPECT_FALSE(event || terminate || early);
            EXPECT_EQ(last, point + size);
        }
        return status;
    }

    // In StepMode after initialization from these values.
    fmi3Instance initialized(double temperature, double setpoint, double hysteresis = 1.0) {
        // EXPECT and not ASSERT throughout: a fatal assertion returns without a value, which a
        // function with a result cannot do.
        fmi3Instance c = instantiate();
        // The parameter has to be set before initialization ends, as StepMode accepts the inputs
        // alone.
        EXPECT_EQ(set(c, t::hysteresis, hysteresis), fmi3OK);
        EXPECT_EQ(fmu.fmi3EnterInitializationMode(c, false, 0.0, 0.0, false, 0.0), fmi3OK);
        EXPECT_EQ(set(c, t::temperature, temperature), fmi3OK);
        EXPECT_EQ(set(c, t::setpoint, setpoint), fmi3OK);
        EXPECT_EQ(fmu.fmi3ExitInitializationMode(c), fmi3OK);
        return c;
    }

    void expectOneError(const std::string& text) { importer3::expectOneError(log, text); }

  private:
    std::vector<fmi3Instance> instances_;
};

TEST_F(Thermostat, TheSignalAtTheEndOfInitializationComparesWithTheSetpointAlone) {
    // A hysteresis of 1 K around 293.15 K reaches down to 292.65 K. A temperature of 293.0 K lies
    // above that edge, yet the signal is on: there is no earlier signal to keep, so 293.0 < 293.15
    // decides.
    const struct {
        double temperature;
        double setpoint;
        double hysteresis;
        double signal;
    } cases[] = {
        {290.0, 293.15, 1.0, 1.0}, {293.15, 293.15, 1.0, 0.0}, // equal: off
        {293.0, 293.15, 1.0, 1.0}, // inside the band, below the setpoint
        {293.5, 293.15, 1.0, 0.0}, // inside the band, above
        {300.0, 293.15, 0.0, 0.0}, {NAN, 293.15, 1.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.temperature);
        fmi3Instance i = initialized(c.temperature, c.setpoint, c.hysteresis);
        EXPECT_EQ(get(i, t::controlSignal), c.signal);
    }
    // The defaults: 293.15 K both.
    fmi3Instance i = instantiate();
    // Nothing is set on this instance, so what is read below comes from the defaults; equal
    // temperature and setpoint give off, as in the second row.
    ASSERT_EQ(fmu.fmi3EnterInitializationMode(i, false, 0.0, 0.0, false, 0.0), fmi3OK);
    ASSERT_EQ(fmu.fmi3ExitInitializationMode(i), fmi3OK);
    EXPECT_EQ(get(i, t::controlSignal), 0.0);
    EXPECT_EQ(get(i, t::hysteresis), 1.0);
    EXPECT_TRUE(log.empty());
}

// With the setpoint at 293.15 K the band is [292.65, 293.65] K for a
// hysteresis of 1 K, [293.15, 293.15] for none. Each row sets the inputs,
// steps, and reads the signal the step decided.
TEST_F(Thermostat, HysteresisOverASequenceOfSteps) {
    struct Row {
        double temperature;
        double setpoint;
        double signal;
    };
    // The rows of a case run in order on one instance, because inside the band the result is the
    // signal of the row before. In the setpoint case 293.0 K starts on; a setpoint of 292.0 moves
    // the band to [291.5, 292.5] and turns it off, 293.0 gives [292.5, 293.5] and keeps it off,
    // 294.0 gives [293.5, 294.5] and turns it on.
    const struct {
        const char* what;
        double hysteresis;
        double initialTemperature;
        std::vector<Row> rows;
    } cases[] = {
        {"cooling from on",
         1.0,
         290.0,
         {{293.0, 293.15, 1.0},
          {293.65, 293.15, 1.0},
          {293.66, 293.15, 0.0},
          {293.0, 293.15, 0.0},
          {292.65, 293.15, 0.0},
          {292.64, 293.15, 1.0}}},
        {"a setpoint change moves the band",
         1.0,
         293.0,
         {{293.0, 293.15, 1.0}, {293.0, 292.0, 0.0}, {293.0, 293.0, 0.0}, {293.0, 294.0, 1.0}}},
        {"no hysteresis: equal keeps the signal",
         0.0,
         294.0,
         {{293.15, 293.15, 0.0},
          {293.14, 293.15, 1.0},
          {293.15, 293.15, 1.0},
          {293.16, 293.15, 0.0}}},
        {"a NaN temperature keeps the signal",
         1.0,
         290.0,
         {{NAN, 293.15, 1.0}, {300.0, 293.15, 0.0}, {NAN, 293.15, 0.0}}},
        {"an infinite band never switches after initialization",
         INFINITY,
         290.0,
         {{400.0, 293.15, 1.0}, {-INFINITY, 293.15, 1.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The initial temperature against 293.15 K picks the signal the rows start from: on for
        // 290.0 and 293.0, off for 294.0.
        fmi3Instance i = initialized(c.initialTemperature, 293.15, c.hysteresis);
        double time = 0.0;
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.temperature);
            // Read ahead of the two sets: after them a read would be refused and would leave the
            // instance in the error state.
            const double before = get(i, t::controlSignal);
            // Fatal, since one refused call stops the instance and the remaining rows would say
            // nothing about the hysteresis.
            ASSERT_EQ(set(i, t::temperature, row.temperature), fmi3OK);
            ASSERT_EQ(set(i, t::setpoint, row.setpoint), fmi3OK);
            ASSERT_EQ(step(i, time, 10.0), fmi3OK);
            time += 10.0;
            EXPECT_EQ(get(i, t::controlSignal), row.signal) << "before the step: " << before;
            EXPECT_EQ(get(i, t::timeVariable), time);
        }
    }
    EXPECT_TRUE(log.empty());
}

// No direct feedthrough: an input set at t changes the signal only through
// the step from t, and the clock lands on the end of each interval.
TEST_F(Thermostat, TheSignalFollowsTheInputsOfTheStepBefore) {
    fmi3Instance i = initialized(290.0, 293.15);
    EXPECT_EQ(get(i, t::timeVariable), 0.0);
    // Far above the band, while initialization at 290.0 K left the signal on. The signal cannot be
    // read at this point, so the first look at it is after the step.
    ASSERT_EQ(set(i, t::temperature, 300.0), fmi3OK);
    ASSERT_EQ(step(i, 0.0, 0.1), fmi3OK);
    EXPECT_EQ(get(i, t::controlSignal), 0.0);
    ASSERT_EQ(step(i, 0.1, 0.2), fmi3OK);
    // The sum is written out because 0.1 + 0.2 is not the double 0.3; the clock holds exactly what
    // the addition gives.
    EXPECT_EQ(get(i, t::timeVariable), 0.1 + 0.2);
    EXPECT_EQ(get(i, t::temperature), 300.0);
}

// Each case brings an instance to a state and makes one call that state or
// variable does not allow: fmi3Error, the message, and the error state,
// which only fmi3Reset leaves.
TEST_F(Thermostat, CallsTheStateOrTheVariableDoesNotAllow) {
    // The order matters: the loop compares stages with >= to decide how far to take an instance.
    enum Stage { instantiated, initializing, stepping, terminated };
    const struct {
        Stage stage;
        const char* what;
        // Gets the fixture for its helpers and a handle already in the stage; returns the status
        // of the call under test, after any preparing sets.
        std::function<fmi3Status(Thermostat&, fmi3Instance)> call;
        const char* message;
    } cases[] = {
        {instantiated, "a step before initialization",
         [](Thermostat& f, fmi3Instance c) { return f.step(c, 0.0, 1.0); },
         "fmi3DoStep is not allowed in the state Instantiated."},
        {instantiated, "reading before initialization",
         [](Thermostat& f, fmi3Instance c) {
             // The library is called directly, as the fixture's get would report the expected
             // refusal as a failure.
             fmi3ValueReference vr = t::controlSignal;
             double v = 0.0;
             return f.fmu.fmi3GetFloat64(c, &vr, 1, &v, 1);
         },
         "fmi3GetFloat64 is not allowed in the state Instantiated."},
        {instantiated, "the signal is calculated",
         [](Thermostat& f, fmi3Instance c) { return f.set(c, t::controlSignal, 1.0); },
         "fmi3SetFloat64: controlSignal cannot be set in the state Instantiated."},
        {initializing, "the clock is never set",
         [](Thermostat& f, fmi3Instance c) { return f.set(c, t::timeVariable, 1.0); },
         "fmi3SetFloat64: time cannot be set in the state InitializationMode."},
        {initializing, "initialization twice",
         [](Thermostat& f, fmi3Instance c) {
             return f.fmu.fmi3EnterInitializationMode(c, false, 0.0, 0.0, false, 0.0);
         },
         "fmi3EnterInitializationMode is not allowed in the state InitializationMode."},
        {initializing, "a negative hysteresis",
         [](Thermostat& f, fmi3Instance c) {
             // The set itself succeeds: the value is checked only when initialization ends.
             EXPECT_EQ(f.set(c, t::hysteresis, -1.0), fmi3OK);
             return f.fmu.fmi3ExitInitializationMode(c);
         },
         "fmi3ExitInitializationMode: The hysteresis -1 K is negative or not a number."},
        {initializing, "a hysteresis that is not a number",
         [](Thermostat& f, fmi3Instance c) {
             EXPECT_EQ(f.set(c, t::hysteresis, NAN), fmi3OK);
             return f.fmu.fmi3ExitInitializationMode(c);
         },
         "fmi3ExitInitializationMode: The hysteresis nan K is negative or not a number."},
        {stepping, "the parameter is fixed",
         [](Thermostat& f, fmi3Instance c) { return f.set(c, t::hysteresis, 2.0); },
         "fmi3SetFloat64: hysteresis cannot be set in the state StepMode."},
        {stepping, "reading after a set, before the step",
         [](Thermostat& f, fmi3Instance c) {
             EXPECT_EQ(f.set(c, t::temperature, 290.0), fmi3OK);
             fmi3ValueReference vr = t::controlSignal;
             double v = 0.0;
             return f.fmu.fmi3GetFloat64(c, &vr, 1, &v, 1);
         },
         "fmi3GetFloat64: Values cannot be read after a value was set and before the next "
         "fmi3DoStep."},
        {stepping, "an unknown reference",
         [](Thermostat& f, fmi3Instance c) { return f.set(c, t::variableCount, 1.0); },
         "fmi3SetFloat64: Unknown value reference 5."},
        {stepping, "a step of size 0",
         [](Thermostat& f, fmi3Instance c) { return f.step(c, 0.0, 0.0); },
         "fmi3DoStep: The communication step size 0 is not positive."},
        {stepping, "an interval end that is not finite",
         [](Thermostat& f, fmi3Instance c) { return f.step(c, INFINITY, 1.0); },
         "Unreachable communication interval end: inf from model time 0"},
        {stepping, "event mode",
         [](Thermostat& f, fmi3Instance c) { return f.fmu.fmi3EnterEventMode(c); },
         "fmi3EnterEventMode: The FMU has no event mode."},
        {stepping, "the FMU state",
         [](Thermostat& f, fmi3Instance c) {
             fmi3FMUState state = nullptr;
             return f.fmu.fmi3GetFMUState(c, &state);
         },
         "fmi3GetFMUState: The FMU cannot get or set its state."},
        {terminated, "a step after the end",
         [](Thermostat& f, fmi3Instance c) { return f.step(c, 0.0, 1.0); },
         "fmi3DoStep is not allowed in the state Terminated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fmi3Instance i = instantiate();
        // The stages build on each other: a row for stepping passes through this block and the
        // next, one for terminated through all three.
        if (c.stage >= initializing) {
            ASSERT_EQ(fmu.fmi3EnterInitializationMode(i, false, 0.0, 0.0, false, 0.0), fmi3OK);
        }
        if (c.stage >= stepping) {
            ASSERT_EQ(fmu.fmi3ExitInitializationMode(i), fmi3OK);
        }
        if (c.stage >= terminated) {
            ASSERT_EQ(fmu.fmi3Terminate(i), fmi3OK);
        }
        // Drops anything logged on the way to the stage, so that the message checked belongs to
        // the call under test.
        log.clear();
        EXPECT_EQ(c.call(*this, i), fmi3Error);
        expectOneError(c.message);
        log.clear();
        // A probe for the error state: in StepMode this call would be allowed, so its refusal,
        // with "after an error" in the text, shows that the first refusal changed the state.
        EXPECT_EQ(fmu.fmi3Terminate(i), fmi3Error);
        expectOneError("fmi3Terminate is not allowed in the state Terminated after an error.");
        // Reset gives an instance that runs from the defaults.
        log.clear();
        ASSERT_EQ(fmu.fmi3Reset(i), fmi3OK);
        // A start time other than 0 shows that the clock is taken from this call; the hysteresis
        // of 1 read below shows that values such as -1 or NaN did not survive the reset.
        ASSERT_EQ(fmu.fmi3EnterInitializationMode(i, false, 0.0, 5.0, false, 0.0), fmi3OK);
        ASSERT_EQ(fmu.fmi3ExitInitializationMode(i), fmi3OK);
        EXPECT_EQ(get(i, t::hysteresis), 1.0);
        EXPECT_EQ(get(i, t::timeVariable), 5.0);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(Thermostat, InstantiationChecksTheTokenAndTheInterface) {
    EXPECT_EQ(instantiate("{00000000-0000-0000-0000-000000000000}"), nullptr);
    expectOneError(std::string("fmi3InstantiateCoSimulation: Wrong instantiation token "
                               "{00000000-0000-0000-0000-000000000000}. Expected ") +
                   t::instantiationToken + ".");
    log.clear();
    // The token is right this time, so event mode is the only reason left for the refusal.
    EXPECT_EQ(instantiate(t::instantiationToken, true), nullptr);
    expectOneError(
        "fmi3InstantiateCoSimulation: The FMU has no event mode; eventModeUsed must be false.");
    log.clear();
    EXPECT_EQ(fmu.fmi3InstantiateModelExchange("thermostat", t::instantiationToken, nullptr, false,
                                               true, &importer3::environment,
                                               importer3::logMessage),
              nullptr);
    expectOneError("FMU can only be used for Co-Simulation, not for Model Exchange");
    // With logging off the library never calls the logger, not even for an
    // error.
    log.clear();
    // Called directly because instantiate always turns logging on. The logger is passed all the
    // same, so a message sent in spite of the flag would show up in the log.
    fmi3Instance quiet = fmu.fmi3InstantiateCoSimulation(
        "quiet", t::instantiationToken, nullptr, false, false, false, false, nullptr, 0,
        &importer3::environment, importer3::logMessage, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(step(quiet, 0.0, 1.0), fmi3Error);
    // This handle is not in the fixture's list, so the test frees it, and does so before the log
    // is checked to cover this call as well.
    fmu.fmi3FreeInstance(quiet);
    EXPECT_TRUE(log.empty());
}

} // namespace
