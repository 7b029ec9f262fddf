// cosim on the Model Exchange fixtures ramp and ticker, whose answers are
// known in closed form (see fmi2_model_exchange/fixture.cpp): CVODE within 100 x
// its tolerance, Euler's events within one step and its values within the
// fixture's bound, and the ways a Model Exchange run can fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;

struct Row {
    double time;
    std::vector<double> values;
};

std::vector<Row> rowsOf(const std::string& csv) {
    std::vector<Row> rows;
    const auto cells = cosim_test::csvCells(csv);
    for (std::size_t r = 1; r < cells.size(); ++r) {
        Row row{std::strtod(cells[r][0].c_str(), nullptr), {}};
        for (std::size_t c = 1; c < cells[r].size(); ++c) {
            row.values.push_back(std::strtod(cells[r][c].c_str(), nullptr));
        }
        rows.push_back(row);
    }
    return rows;
}

// ramp with its defaults: x and the rate from t on.
double rampX(double t) {
    if (t < 1.25) {
        return t;
    }
    if (t < 2.0) {
        return 2.5 - t;
    }
    if (t < 2.625) {
        return 2.0 * (t - 2.0);
    }
    return 1.25 - 2.0 * (t - 2.625);
}

// An event as --record-events writes it: two rows of the same time, the
// values before and after.
struct Event {
    double time;
    double rateBefore, rateAfter;
    double xBefore, xAfter;
};

// The events at which ramp's rate changes, from rows of time, x, rate and
// bounces. Events that change nothing (an indicator that returns across
// zero right after a located root) are left out.
std::vector<Event> rampEvents(const std::vector<Row>& rows) {
    std::vector<Event> events;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].time == rows[i - 1].time && rows[i].values[1] != rows[i - 1].values[1]) {
            events.push_back({rows[i].time, rows[i - 1].values[1], rows[i].values[1],
                              rows[i - 1].values[0], rows[i].values[0]});
        }
    }
    return events;
}

bool cvodeBuilt() {
    return COSIM_WITH_CVODE;
}

class ModelExchangeTest : public cosim_test::FixtureTest {};

// The state event at 1.25, the time event at 2 (where x drops by 0.5) and
// the state event at 2.625, each located within 100 x the tolerance, and x
// within 100 x the tolerance (relative, with 1 as the nominal value)
// everywhere else. The output points are all there, and the events between
// them add their two rows.
TEST_F(ModelExchangeTest, CvodeFollowsTheClosedFormThroughEveryEvent) {
    if (!cvodeBuilt()) {
        GTEST_SKIP() << "cosim is built without SUNDIALS";
    }
    const double tolerance = 1e-8;
    const Outcome run =
        cosim({"--record-events", "--tolerance", "1e-8", "--solver", "cvode", COSIM_RAMP_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "\"time\",\"x\",\"rate\",\"bounces\"");
    const std::vector<Row> rows = rowsOf(run.out);

    const std::vector<Event> events = rampEvents(rows);
    const Event expected[] = {
        {1.25, 1, -1, 1.25, 1.25}, {2, -1, 2, 0.5, 0}, {2.625, 2, -2, 1.25, 1.25}};
    ASSERT_EQ(events.size(), std::size(expected)) << run.out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(expected[i].time);
        EXPECT_NEAR(events[i].time, expected[i].time, 100 * tolerance * expected[i].time);
        EXPECT_EQ(events[i].rateBefore, expected[i].rateBefore);
        EXPECT_EQ(events[i].rateAfter, expected[i].rateAfter);
        EXPECT_NEAR(events[i].xBefore, expected[i].xBefore, 100 * tolerance);
        EXPECT_NEAR(events[i].xAfter, expected[i].xAfter, 100 * tolerance);
    }
    EXPECT_EQ(events[1].time, 2.0) << "a time event is a stop time of the solver";

    std::size_t outputPoints = 0;
    for (const Row& row : rows) {
        if (std::fabs(row.time - std::round(row.time * 10) / 10) < 1e-12) {
            ++outputPoints;
        }
        bool atEvent = false;
        for (const Event& event : events) {
            atEvent |= std::fabs(row.time - event.time) < 1e-6;
        }
        if (!atEvent) {
            EXPECT_NEAR(row.values[0], rampX(row.time),
                        100 * tolerance * std::fmax(1.0, std::fabs(rampX(row.time))))
                << "at " << row.time;
        }
    }
    // 0, 0.1, ... 3, and the row before the event at 2; the row at 2 is the
    // one after it.
    EXPECT_EQ(outputPoints, 31u + 1u);
    EXPECT_EQ(rows.back().time, 3.0);
    EXPECT_EQ(rows.back().values[2], 2.0);
}

// Forward Euler is exact between events; it sees a state event at the end
// of the first step past it, up to one step late. Each late event moves x
// by at most the change of rate times the delay, which for ramp keeps x
// within 4 h of the closed form everywhere.
TEST_F(ModelExchangeTest, EulerFindsEachEventWithinOneStep) {
    for (const double h : {0.01, 0.03}) {
        SCOPED_TRACE(h);
        const Outcome run = cosim({"--record-events", "--solver", "euler", "--step-size",
                                   std::to_string(h), COSIM_RAMP_FMU});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<Row> rows = rowsOf(run.out);
        const std::vector<Event> events = rampEvents(rows);
        ASSERT_EQ(events.size(), 3u) << run.out;
        EXPECT_GT(events[0].time, 1.25 - 1e-12);
        EXPECT_LE(events[0].time, 1.25 + h + 1e-12);
        EXPECT_EQ(events[1].time, 2.0);
        EXPECT_NEAR(events[2].time, 2.625, h + 1e-12);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const bool twice = (i > 0 && rows[i - 1].time == rows[i].time) ||
                               (i + 1 < rows.size() && rows[i + 1].time == rows[i].time);
            if (!twice) {
                EXPECT_NEAR(rows[i].values[0], rampX(rows[i].time), 4 * h + 1e-12)
                    << "at " << rows[i].time;
            }
        }
        EXPECT_EQ(rows.back().time, 3.0);
    }
}

// Without continuous states the solver integrates a dummy one; the time
// events at every multiple of the period are the only events, met exactly.
TEST_F(ModelExchangeTest, RunsAnFmuWithoutStatesOnItsTimeEvents) {
    for (const char* solver : {"euler", "cvode"}) {
        if (std::string(solver) == "cvode" && !cvodeBuilt()) {
            continue;
        }
        SCOPED_TRACE(solver);
        const Outcome run = cosim({"--solver", solver, COSIM_TICKER_FMU});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "\"time\",\"ticks\"\n0,0\n0.25,0\n0.5,1\n0.75,2\n1,3\n");

        const Outcome events = cosim({"--solver", solver, "--record-events", COSIM_TICKER_FMU});
        ASSERT_EQ(events.exitCode, 0) << events.err;
        const std::vector<Row> rows = rowsOf(events.out);
        std::vector<double> times;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            if (rows[i].time == rows[i - 1].time) {
                times.push_back(rows[i].time);
                EXPECT_EQ(rows[i].values[0], rows[i - 1].values[0] + 1);
            }
        }
        EXPECT_EQ(times, (std::vector<double>{1 * 0.3, 2 * 0.3, 3 * 0.3}));
    }
}

// An event one rounding unit before an output point leaves the solver a
// span too short for CVODE to start on: the time event at 0.3 against the
// point 3 x 0.1 = 0.30000000000000004. ticker counts it; ramp, switched at
// 0.3, drops from 0.3 to -0.2 and rises at rate 2 from there.
TEST_F(ModelExchangeTest, AnEventJustBeforeAnOutputPointIsStepped) {
    for (const char* solver : {"euler", "cvode"}) {
        if (std::string(solver) == "cvode" && !cvodeBuilt()) {
            continue;
        }
        SCOPED_TRACE(solver);
        const Outcome ticks = cosim({"--solver", solver, "--output-interval", "0.1", "--stop-time",
                                     "0.4", COSIM_TICKER_FMU});
        ASSERT_EQ(ticks.exitCode, 0) << ticks.err;
        EXPECT_EQ(ticks.out,
                  "\"time\",\"ticks\"\n0,0\n0.1,0\n0.2,0\n0.30000000000000004,1\n0.4,1\n");

        const Outcome ramp = cosim({"--solver", solver, "--output-interval", "0.1", "--stop-time",
                                    "0.5", "--start-value", "switchTime", "0.3", COSIM_RAMP_FMU});
        ASSERT_EQ(ramp.exitCode, 0) << ramp.err;
        const std::vector<Row> rows = rowsOf(ramp.out);
        ASSERT_EQ(rows.size(), 6u) << ramp.out;
        for (const Row& row : rows) {
            const double x = row.time < 0.3 ? row.time : -0.2 + 2.0 * (row.time - 0.3);
            EXPECT_NEAR(row.values[0], x, 1e-6) << "at " << row.time;
        }
    }
}

// push is interpolated at every time the solver evaluates: it rises from 0
// to 1 over [0, 0.5] and then steps back to 0 at 0.5 (a repeated time, so a
// time event), so x(1) = 1 + 0.5 / 2 = 1.25. Held between rows, push would
// give x(1) = 1.
TEST_F(ModelExchangeTest, ContinuousInputsAreInterpolatedAtEveryEvaluation) {
    if (!cvodeBuilt()) {
        GTEST_SKIP() << "cosim is built without SUNDIALS";
    }
    const std::string input = file("push.csv", "time,push\n0,0\n0.5,1\n0.5,0\n1,0\n");
    const Outcome run =
        cosim({"--input-file", input, "--start-value", "level", "100", "--stop-time", "1",
               "--tolerance", "1e-8", "--record-events", COSIM_RAMP_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Row> rows = rowsOf(run.out);
    EXPECT_NEAR(rows.back().values[0], 1.25, 1e-6);
    int atHalf = 0;
    for (const Row& row : rows) {
        atHalf += row.time == 0.5;
    }
    EXPECT_EQ(atHalf, 2) << "the step change is an event:\n" << run.out;
}

// A discrete input changes only in event mode (ticker refuses it otherwise),
// and its change is a time event: from 0.5 on each period adds 2. The
// Enumeration is given by number, and by item name as well.
TEST_F(ModelExchangeTest, DiscreteInputsChangeAtTimeEventsOnly) {
    const std::string input = file("increment.csv", "time,increment\n0,1\n0.5,2\n");
    const std::string named = file("named.csv", "time,increment\n0,single\n0.5,double\n");
    const Outcome byName = cosim({"--solver", "euler", "--input-file", named, COSIM_TICKER_FMU});
    ASSERT_EQ(byName.exitCode, 0) << byName.err;
    EXPECT_EQ(byName.out, "\"time\",\"ticks\"\n0,0\n0.25,0\n0.5,1\n0.75,3\n1,5\n");
    for (const char* solver : {"euler", "cvode"}) {
        if (std::string(solver) == "cvode" && !cvodeBuilt()) {
            continue;
        }
        SCOPED_TRACE(solver);
        const Outcome run = cosim({"--solver", solver, "--input-file", input, COSIM_TICKER_FMU});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "\"time\",\"ticks\"\n0,0\n0.25,0\n0.5,1\n0.75,3\n1,5\n");
        const Outcome calls =
            cosim({"--solver", solver, "--input-file", input, "--log-fmi-calls", COSIM_TICKER_FMU});
        ASSERT_EQ(calls.exitCode, 0) << calls.err;
        const std::string set = "fmi2SetInteger(vr={2}, nvr=1, value={2}) -> fmi2OK";
        const std::size_t at = calls.err.find(set);
        ASSERT_NE(at, std::string::npos) << calls.err;
        EXPECT_NE(calls.err.rfind("fmi2SetTime(time=0.5) -> fmi2OK", at), std::string::npos);
        EXPECT_LT(calls.err.rfind("fmi2SetTime(time=0.5) -> fmi2OK", at),
                  calls.err.rfind("fmi2EnterEventMode() -> fmi2OK", at));
    }
}

// A step event: after the first step that ends at or after 0.45, the FMU
// asks for event mode and stops x there. Euler's steps of 0.1 end at 0.5.
TEST_F(ModelExchangeTest, TheFmuMayAskForAnEventAfterAStep) {
    const Outcome run = cosim({"--solver", "euler", "--start-value", "stepEventTime", "0.45",
                               "--stop-time", "1", "--record-events", COSIM_RAMP_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Row> rows = rowsOf(run.out);
    int events = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool after = rows[i].time > 0.5 || (i > 0 && rows[i - 1].time == rows[i].time);
        events += i > 0 && rows[i - 1].time == rows[i].time;
        EXPECT_NEAR(rows[i].values[0], std::fmin(rows[i].time, 0.5), 1e-12) << rows[i].time;
        EXPECT_EQ(rows[i].values[1], after ? 0.0 : 1.0) << rows[i].time;
    }
    EXPECT_EQ(events, 1) << run.out;
}

// When the FMU ends the simulation, the run ends well with its last row.
TEST_F(ModelExchangeTest, TheFmuMayEndTheSimulation) {
    const Outcome run = cosim({"--solver", "euler", "--start-value", "endTime", "0.45",
                               "--stop-time", "1", "--output-interval", "0.25", COSIM_RAMP_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "\"time\",\"x\",\"rate\",\"bounces\"\n0,0,1,0\n0.25,0.25,1,0\n0.45,0.45,1,0\n");
    EXPECT_EQ(run.err, "cosim: the FMU ended the simulation at time 0.45\n");

    // Ended by its first event iteration: the start's row, also in a run
    // without a step.
    for (const char* stop : {"1", "0"}) {
        const Outcome first = cosim({"--solver", "euler", "--start-value", "endTime", "0",
                                     "--stop-time", stop, COSIM_RAMP_FMU});
        EXPECT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(first.out, "\"time\",\"x\",\"rate\",\"bounces\"\n0,0,1,0\n") << stop;
        EXPECT_EQ(first.err, "cosim: the FMU ended the simulation at time 0\n") << stop;
    }
}

// Every way a Model Exchange run fails: a clear message, exit status 1 (2
// for a wrong command line) and nothing left behind.
TEST_F(ModelExchangeTest, FailuresEndTheRunWithAMessage) {
    const auto stage = [&](const std::string& name, const std::string& from,
                           const std::string& to) {
        const fs::path copy = scratch.path() / name;
        fs::copy(COSIM_RAMP_STAGE, copy, fs::copy_options::recursive);
        std::string text = cosim_test::readText(copy / "modelDescription.xml");
        text.replace(text.find(from), from.size(), to);
        cosim_test::writeText(copy / "modelDescription.xml", text);
        return copy.string();
    };
    const std::string missingLibrary =
        stage("missing-library", "modelIdentifier=\"ramp\"", "modelIdentifier=\"absent\"");
    const std::string ramp = COSIM_RAMP_FMU;

    const cosim_test::Refusal cases[] = {
        {"event iteration without end",
         {"--start-value", "restless", "true", ramp},
         "cosim: the event iteration at time 0 does not settle: the FMU still needs new "
         "discrete states after 100 calls of fmi2NewDiscreteStates\n",
         1},
        {"Euler's states no longer numbers",
         {"--solver", "euler", "--start-value", "failureTime", "1", ramp},
         "cosim: forward Euler: state 1 is no longer a finite number at time 1.1 (its "
         "derivative at 1 was nan)\n",
         1},
        {"the library missing",
         {missingLibrary},
         "no binary for this platform (binaries/linux64/absent.so)",
         1},
        {"Model Exchange asked of a co-simulation FMU",
         {"--interface-type", "me", COSIM_COUNTER_FMU},
         "cosim: --interface-type me: the FMU does not offer Model Exchange (its model "
         "description has no ModelExchange element)\n",
         1},
        {"co-simulation asked of a Model Exchange FMU",
         {"--interface-type", "cs", ramp},
         "cosim: --interface-type cs: the FMU does not offer Co-Simulation",
         1},
        {"an unknown solver",
         {"--solver", "rk4", ramp},
         "--solver: 'rk4' is neither cvode nor euler",
         2},
        {"an unknown interface",
         {"--interface-type", "both", ramp},
         "--interface-type: 'both' is neither cs nor me",
         2},
        {"a step size of zero",
         {"--step-size", "0", ramp},
         "--step-size: '0' is not a positive number",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome run = cosim(c.arguments);
        cosim_test::expectRefused(run, c);
    }
}

// CVODE's failure names the time it reached: the derivative turns into NaN
// at t = 1, which CVODE cannot step past.
TEST_F(ModelExchangeTest, CvodesFailureNamesTheTimeReached) {
    if (!cvodeBuilt()) {
        const Outcome run = cosim({"--solver", "cvode", COSIM_RAMP_FMU});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "cosim: --solver cvode: this cosim is built without SUNDIALS CVODE "
                           "(libsundials-dev); use --solver euler\n");
        return;
    }
    const Outcome run = cosim({"--start-value", "failureTime", "1", COSIM_RAMP_FMU});
    EXPECT_EQ(run.exitCode, 1);
    const std::string prefix = "cosim: CVODE failed at time ";
    const std::size_t at = run.err.find(prefix);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_NEAR(std::strtod(run.err.c_str() + at + prefix.size(), nullptr), 1.0, 1e-9) << run.err;
}

// A study runs a Model Exchange FMU as a single run does: with the level out
// of reach x = t up to 2, drops to 1.5 and rises at rate 2 to 3.5; with the
// default level it ends at 0.5.
// --validate reads a description that offers Model Exchange alone and looks
// for the binary its ModelExchange element names.
TEST_F(ModelExchangeTest, ValidateChecksAModelExchangeOnlyFmu) {
    for (const char* fmu : {COSIM_RAMP_FMU, COSIM_TICKER_FMU}) {
        const Outcome good = cosim({"--validate", fmu});
        EXPECT_EQ(good.exitCode, 0) << good.out;
        EXPECT_EQ(good.out, "");
    }
    const fs::path bare = scratch.path() / "bare";
    fs::copy(COSIM_RAMP_STAGE, bare, fs::copy_options::recursive);
    fs::remove(bare / "binaries/linux64/ramp.so");
    const Outcome missing = cosim({"--validate", bare.string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out,
              "binaries/linux64/ramp.so: error: there is no binary for this platform (linux64)\n");
}

TEST_F(ModelExchangeTest, AStudyRunsAModelExchangeFmu) {
    const std::string runs = file("runs.csv", "run,level\nreached,1.25\nout-of-reach,100\n");
    const Outcome run = cosim({"--runs", runs, "--output-dir", scratch / "study", "--solver",
                               "euler", "--jobs", "2", COSIM_RAMP_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto cells = cosim_test::csvCells(cosim_test::readText(scratch / "study/summary.csv"));
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1][0], "\"reached\"");
    EXPECT_NEAR(std::strtod(cells[1][3].c_str(), nullptr), 0.5, 1e-9);
    EXPECT_EQ(cells[2][0], "\"out-of-reach\"");
    EXPECT_NEAR(std::strtod(cells[2][3].c_str(), nullptr), 3.5, 1e-9);
}

// An FMU that offers both interfaces runs as co-simulation unless Model
// Exchange is asked for. ramp's library has no fmi2DoStep, which shows the
// choice.
TEST_F(ModelExchangeTest, BothInterfacesOfferedRunsCoSimulationUnlessAsked) {
    const fs::path both = scratch.path() / "both";
    const std::string me = "<ModelExchange modelIdentifier=\"ramp\"/>";
    cosim_test::copyWithDescription(COSIM_RAMP_STAGE, both, me,
                                    me + "<CoSimulation modelIdentifier=\"ramp\"/>");

    const Outcome byDefault = cosim({both.string()});
    EXPECT_EQ(byDefault.exitCode, 1);
    EXPECT_NE(byDefault.err.find("ramp.so does not export fmi2DoStep"), std::string::npos)
        << byDefault.err;
    const Outcome asked = cosim({"--interface-type", "me", "--stop-time", "1", both.string()});
    EXPECT_EQ(asked.exitCode, 0) << asked.err;
    EXPECT_EQ(rowsOf(asked.out).back().time, 1.0);
}

// A co-simulation run warns of the Model Exchange options and goes on.
TEST_F(ModelExchangeTest, ModelExchangeOptionsOnACoSimulationRunAreIgnoredWithAWarning) {
    const Outcome run = cosim({"--solver", "euler", "--step-size", "0.5", COSIM_COUNTER_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"count\"\n0,0\n1,0\n2,0\n3,0\n4,0\n5,0\n");
    EXPECT_EQ(run.err, "cosim: warning: --solver is ignored: it is for Model Exchange runs, and "
                       "this is a co-simulation run\n"
                       "cosim: warning: --step-size is ignored: it is for Model Exchange runs, "
                       "and this is a co-simulation run\n");
}

} // namespace
