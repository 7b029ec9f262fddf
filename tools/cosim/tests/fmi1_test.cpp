// cosim on the FMI 1.0 fixtures slave (Co-Simulation) and threshold (Model
// Exchange), whose answers are known in closed form (see fmi1_slave/slave.cpp
// and fmi1_threshold/threshold.cpp): the calling sequences of FMI 1.0, the
// aliases and negated aliases, the default experiment, input files, studies,
// and the ways such a run is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::expectInOrder;
using cosim_test::Outcome;

// The rows of a CSV text as numbers, the header left out.
std::vector<std::vector<double>> numbersOf(const std::string& csv) {
    std::vector<std::vector<double>> rows;
    const auto cells = cosim_test::csvCells(csv);
    for (std::size_t r = 1; r < cells.size(); ++r) {
        std::vector<double> row;
        for (const std::string& cell : cells[r]) {
            row.push_back(std::strtod(cell.c_str(), nullptr));
        }
        rows.push_back(row);
    }
    return rows;
}

std::string headerOf(const std::string& csv) {
    return csv.substr(0, csv.find('\n'));
}

bool cvodeBuilt() {
    return COSIM_WITH_CVODE;
}

// threshold with its defaults: x from t on.
double thresholdX(double t) {
    if (t <= 0.75) {
        return t;
    }
    return t < 1.5 ? 1.5 - t : 1.25 - t;
}

class Fmi1Test : public cosim_test::FixtureTest {};

// No option: the DefaultExperiment's 0 to 2 in 500 intervals. Every output
// is a column, the alias of the input and the negated aliases too, and the
// slave is called as FMI 1.0 orders it, with the root of the unpacked
// archive as its location (where it reads its start from its resources).
TEST_F(Fmi1Test, SlaveRunsItsDefaultExperimentWithAliasesAndNegatedAliases) {
    const Outcome run = cosim({"--log-fmi-calls", COSIM_SLAVE_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(headerOf(run.out),
              "\"time\",\"echo\",\"y\",\"minusY\",\"steps\",\"above\",\"below\"");
    const auto rows = numbersOf(run.out);
    ASSERT_EQ(rows.size(), 501u);
    EXPECT_EQ(rows.back()[0], 2.0);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<double>& row = rows[n];
        const double y = 0.5 + 2.0 * row[0];
        EXPECT_NEAR(row[0], 0.004 * static_cast<double>(n), 1e-12);
        EXPECT_EQ(row[1], 1.0);
        EXPECT_NEAR(row[2], y, 1e-12);
        EXPECT_EQ(row[3], -row[2]);
        EXPECT_EQ(row[4], static_cast<double>(n));
        EXPECT_EQ(row[5], row[2] > 1.0 ? 1.0 : 0.0);
        EXPECT_EQ(row[6], 1.0 - row[5]);
    }
    EXPECT_EQ(run.out.find("-0,"), std::string::npos) << "a negated zero is written as 0";
    expectInOrder(run.err,
                  {"fmiGetVersion() -> \"1.0\"", "fmiGetTypesPlatform() -> \"standard32\"",
                   "fmiInstantiateSlave(instanceName=\"slave\", "
                   "fmuGUID=\"{8c2f0d41-7a3e-4b5c-9e16-2d4f8a0b3c57}\", "
                   "fmuLocation=\"file:///",
                   "mimeType=\"application/x-fmu-sharedlibrary\", timeout=0, "
                   "visible=fmiFalse, interactive=fmiFalse",
                   "fmiInitializeSlave(tStart=0, StopTimeDefined=fmiTrue, tStop=2)",
                   "fmiGetBoolean(vr={0, 0}, nvr=2)", "fmiDoStep(currentCommunicationPoint=0, ",
                   "fmiTerminateSlave() -> fmiOK", "fmiFreeSlaveInstance()"});
    cosim_test::expectStepsOnTheGrid(run.err, 0.0, 2.0, 0.004);
}

// Start values and the input's first value go in before fmiInitializeSlave;
// the alias of the input reads what was set.
TEST_F(Fmi1Test, SlaveTakesStartValuesAndAnInputFile) {
    const std::string input = file("u.csv", "time,u\n0,2\n2,2\n");
    const Outcome run = cosim({"--log-fmi-calls", "--start-value", "gain", "3", "--input-file",
                               input, "--output-interval", "0.5", COSIM_SLAVE_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = numbersOf(run.out);
    ASSERT_EQ(rows.size(), 5u);
    for (const std::vector<double>& row : rows) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(row[1], 2.0);
        EXPECT_NEAR(row[2], 0.5 + 6.0 * row[0], 1e-12);
    }
    expectInOrder(run.err, {"fmiSetReal(vr={1}, nvr=1, value={3}) -> fmiOK",
                            "fmiSetReal(vr={0}, nvr=1, value={2}) -> fmiOK", "fmiInitializeSlave(",
                            "fmiDoStep("});

    // A negated alias is set negated: minusGain -3 is a gain of 3.
    const Outcome negated = cosim({"--log-fmi-calls", "--start-value", "minusGain", "-3",
                                   "--output-interval", "0.5", COSIM_SLAVE_FMU});
    ASSERT_EQ(negated.exitCode, 0) << negated.err;
    EXPECT_NE(negated.err.find("fmiSetReal(vr={1}, nvr=1, value={3}) -> fmiOK"), std::string::npos)
        << negated.err;
    EXPECT_NEAR(numbersOf(negated.out).back()[2], 0.5 + 3.0 * 2.0, 1e-12);
}

// A discarded step is the slave's end of the run, at the time it reached.
TEST_F(Fmi1Test, SlaveThatDiscardsAStepEndsTheRunWhereItStopped) {
    const Outcome run =
        cosim({"--start-value", "endTime", "1.1", "--output-interval", "0.5", COSIM_SLAVE_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = numbersOf(run.out);
    ASSERT_EQ(rows.size(), 4u) << run.out;
    EXPECT_EQ(rows.back()[0], 1.1);
    EXPECT_NEAR(rows.back()[2], 0.5 + 2.0 * 1.1, 1e-12);
    EXPECT_NE(run.err.find("fmiDoStep returned fmiDiscard at time 1: the FMU ended the "
                           "simulation at 1.1"),
              std::string::npos)
        << run.err;
}

TEST_F(Fmi1Test, RefusalsNameTheCauseAndTheVariable) {
    const std::string otherGuid = copyOf(COSIM_SLAVE_STAGE, "guid", [](const fs::path& folder) {
        const fs::path description = folder / "modelDescription.xml";
        std::string text = cosim_test::readText(description);
        text.replace(text.find("{8c2f"), 5, "{0000");
        cosim_test::writeText(description, text);
    });
    const std::string uncounted =
        copyOf(COSIM_THRESHOLD_STAGE, "uncounted", [](const fs::path& folder) {
            const fs::path description = folder / "modelDescription.xml";
            std::string text = cosim_test::readText(description);
            const std::string counts = "numberOfEventIndicators=\"1\"";
            text.erase(text.find(counts), counts.size());
            cosim_test::writeText(description, text);
        });
    // An Integer parameter that is the negation of the Integer output steps.
    const std::string minusSteps =
        copyOf(COSIM_SLAVE_STAGE, "minus-steps", [](const fs::path& folder) {
            const fs::path description = folder / "modelDescription.xml";
            std::string text = cosim_test::readText(description);
            const std::string end = "  </ModelVariables>";
            text.insert(text.find(end),
                        "    <ScalarVariable name=\"minusSteps\" valueReference=\"0\" "
                        "variability=\"parameter\" alias=\"negatedAlias\">"
                        "<Integer start=\"0\"/></ScalarVariable>\n");
            cosim_test::writeText(description, text);
        });
    const cosim_test::Refusal refusals[] = {
        {"a negated Integer whose negation is no Integer",
         {"--start-value", "minusSteps", "-2147483648", minusSteps},
         "cosim: 'minusSteps' is a negated alias, and the negation of -2147483648 is no Integer\n",
         1},
        {"a calculated output",
         {"--start-value", "y", "1", COSIM_SLAVE_FMU},
         "--start-value y: the FMI 1.0 standard lets no importer set it: the FMU calculates it",
         1},
        {"Model Exchange of a slave",
         {"--interface-type", "me", COSIM_SLAVE_FMU},
         "an FMI 1.0 FMU offers one interface, and its Implementation element makes it a "
         "Co-Simulation FMU",
         1},
        {"Co-Simulation of a model",
         {"--interface-type", "cs", COSIM_THRESHOLD_FMU},
         "an FMI 1.0 FMU without an Implementation element is a Model Exchange FMU",
         1},
        {"a model without its number of event indicators",
         {uncounted},
         "fmiModelDescription has no numberOfEventIndicators",
         1},
        {"a slave that refuses to be instantiated",
         {otherGuid},
         "fmiInstantiateSlave failed: it returned no instance",
         1},
        {"a derivative",
         {"--start-value", "der(x)", "1", COSIM_THRESHOLD_FMU},
         "--start-value der(x): the FMI 1.0 standard lets no importer set it",
         1},
        // settles is the negation of restless: false sets restless true.
        {"an event iteration that does not converge",
         {"--start-value", "settles", "false", COSIM_THRESHOLD_FMU},
         "the event iteration at time 0.75",
         1},
    };
    for (const cosim_test::Refusal& refusal : refusals) {
        cosim_test::expectRefused(cosim(refusal.arguments), refusal);
    }
    const Outcome restless = cosim({"--start-value", "settles", "false", COSIM_THRESHOLD_FMU});
    EXPECT_NE(restless.err.find("after 100 calls of fmiEventUpdate"), std::string::npos)
        << restless.err;
}

// fmiSetTime before the start values, then fmiInitialize, whose
// iterationConverged (false from this FMU) starts no event iteration.
TEST_F(Fmi1Test, ModelInitializesInTheOrderOfFmi1) {
    const Outcome run = cosim({"--log-fmi-calls", "--start-value", "level", "0.5", "--stop-time",
                               "0.25", COSIM_THRESHOLD_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectInOrder(run.err,
                  {"fmiGetModelTypesPlatform() -> \"standard32\"",
                   "fmiInstantiateModel(instanceName=\"threshold\", "
                   "GUID=\"{2e7b9c10-4f6a-4d83-b1e5-7a0c3d9f6e28}\"",
                   "fmiSetTime(time=0) -> fmiOK", "fmiSetReal(vr={2}, nvr=1, value={0.5}) -> fmiOK",
                   "fmiInitialize(toleranceControlled=fmiTrue, relativeTolerance=1e-08) "
                   "iterationConverged=fmiFalse",
                   "fmiGetContinuousStates(nx=1) states={0}",
                   "fmiCompletedIntegratorStep() callEventUpdate=fmiFalse",
                   "fmiTerminate() -> fmiOK", "fmiFreeModelInstance()"});
    EXPECT_EQ(run.err.find("fmiEventUpdate"), std::string::npos) << run.err;
}

// The state event at 0.75 and the time event at 1.5, where x drops by 0.25,
// with the DefaultExperiment's tolerance of 1e-8; the negated aliases follow.
TEST_F(Fmi1Test, ModelFollowsTheClosedFormThroughItsEvents) {
    if (!cvodeBuilt()) {
        GTEST_SKIP() << "cosim is built without SUNDIALS";
    }
    const Outcome run = cosim(
        {"--record-events", "--solver", "cvode", "--output-interval", "0.1", COSIM_THRESHOLD_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(headerOf(run.out), "\"time\",\"x\",\"negX\",\"crossings\",\"rising\",\"falling\"");
    const auto rows = numbersOf(run.out);
    std::vector<std::vector<double>> events; // time, x before, x after
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<double>& row = rows[i];
        EXPECT_EQ(row[2], -row[1]);
        EXPECT_EQ(row[5], 1.0 - row[4]);
        EXPECT_EQ(row[3], row[4] == 1.0 ? 0.0 : 1.0);
        if (row[0] == rows[i - 1][0] && row[1] != rows[i - 1][1]) {
            events.push_back({row[0], rows[i - 1][1], row[1]});
        } else if (row[0] == rows[i - 1][0] || (i + 1 < rows.size() && rows[i + 1][0] == row[0])) {
            continue;
        } else {
            EXPECT_NEAR(row[1], thresholdX(row[0]), 1e-6) << row[0];
        }
    }
    ASSERT_EQ(events.size(), 1u) << run.out;
    EXPECT_EQ(events[0][0], 1.5);
    EXPECT_NEAR(events[0][1], 0.0, 1e-6);
    EXPECT_NEAR(events[0][2], -0.25, 1e-6);
    EXPECT_EQ(rows.back()[0], 2.0);
    EXPECT_NEAR(rows.back()[1], -0.75, 1e-6);
    EXPECT_EQ(rows.back()[3], 1.0);
}

// x at 2 with an input, a step event, and Euler: each case's closed form,
// within a step of Euler's and CVODE's tolerance.
TEST_F(Fmi1Test, ModelTakesInputsStepEventsAndBothSolvers) {
    const std::string push = file("push.csv", "time,push\n0,1\n2,1\n");
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        double x;
    } cases[] = {
        {"Euler", {"--solver", "euler", "--step-size", "0.01"}, -0.75},
        // The rate is 2 to the level at 0.375, then 0, and x drops at 1.5.
        {"an input file", {"--input-file", push}, 0.5},
        // x is held from 1, the first step's end at or after stepEventTime.
        {"a step event", {"--start-value", "stepEventTime", "1"}, 0.25},
    };
    const double tolerance = cvodeBuilt() ? 1e-6 : 0.02;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--output-interval", "0.5", COSIM_THRESHOLD_FMU});
        const Outcome run = cosim(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto rows = numbersOf(run.out);
        ASSERT_EQ(rows.size(), 5u) << run.out;
        // Euler sees the state event up to a step late, which x keeps twice.
        EXPECT_NEAR(rows.back()[1], c.x, c.label == std::string("Euler") ? 0.02 + 1e-9 : tolerance);
        EXPECT_EQ(rows.back()[3], 1.0);
    }
}

// Both fixtures pass their version's rules; the binary is looked for by the
// model identifier of either interface.
TEST_F(Fmi1Test, ValidateHoldsBothKindsToFmi1sRules) {
    for (const char* fmu : {COSIM_SLAVE_FMU, COSIM_THRESHOLD_FMU}) {
        const Outcome run = cosim({"--validate", fmu});
        EXPECT_EQ(run.exitCode, 0) << fmu << ": " << run.out << run.err;
        EXPECT_EQ(run.out + run.err, "");
    }
    const std::string unbuilt = copyOf(COSIM_THRESHOLD_STAGE, "unbuilt",
                                       [](const fs::path& f) { fs::remove_all(f / "binaries"); });
    const Outcome run = cosim({"--validate", unbuilt});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "binaries/linux64/threshold.so: error: there is no binary for this platform "
                       "(linux64)\n");
}

// A study runs each row's FMI 1.0 slave with its start values and stop
// time, and sums up the final values (exact in binary at this interval).
TEST_F(Fmi1Test, StudyOverASlave) {
    const std::string runs = file("runs.csv", "run,gain,stop-time\na,1,\nb,3,1\n");
    const std::string out = scratch / "out";
    const Outcome run = cosim_test::runCosim({"--runs", runs, "--output-dir", out,
                                              "--output-interval", "0.25", "--output-variable", "y",
                                              "--output-variable", "below", COSIM_SLAVE_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(cosim_test::readText(out + "/summary.csv"),
              "\"run\",\"status\",\"message\",\"y\",\"below\"\n"
              "\"a\",\"ok\",\"\",2.5,0\n"
              "\"b\",\"ok\",\"\",3.5,0\n");
}

} // namespace
