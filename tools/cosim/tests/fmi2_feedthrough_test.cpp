// cosim run on the fixture FMU feedthrough, whose outputs are its inputs:
// which input values cosim sets and when, Strings and Enumerations, what the
// FMU logs, and an FMU that ends the simulation or steps asynchronously.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;

const std::string fmu = COSIM_FEEDTHROUGH;
const std::string header = "\"time\",\"y\",\"yd\",\"yi\",\"yb\",\"ye\",\"ys\",\"clock\"\n";

class FeedthroughTest : public cosim_test::FixtureTest {};

// The row at t holds the inputs set at the point before t (direct
// feedthrough), the start row those of the start time. u is continuous and
// lies on the line between rows: at 1, 0 + (1 - 0) x (10 - 0) / (2 - 0) = 5;
// at 3, 20 + (3 - 2) x (5 - 20) / (3.5 - 2) = 10, which the calls show. The
// others hold. Of the two rows at 2 the second holds from 2 on. The change
// at 3.5 ends a step there, without a row; the row at 4 shows its values.
TEST_F(FeedthroughTest, InputsAreInterpolatedHeldAndChangedInSteps) {
    const std::string input = file("input.csv", "time,u,ud,i,b,e,s\n"
                                                "0,0,0,0,false,off,a\n"
                                                "2,10,5,3,true,low,b\n"
                                                "2,20,6,4,true,high,\"c \"\"q\"\"\"\n"
                                                "3.5,5,7,5,false,1,\"d,e\"\n");
    const Outcome run = cosim_test::runCosim({"--input-file", input, fmu});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, header + "0,0,0,0,0,1,\"a\",0\n"
                                "1,0,0,0,0,1,\"a\",1\n"
                                "2,5,0,0,0,1,\"a\",2\n"
                                "3,20,6,4,1,3,\"c \"\"q\"\"\",3\n"
                                "4,5,7,5,0,1,\"d,e\",4\n");
    EXPECT_EQ(run.err, "feedthrough: logStatusWarning [fmi2Warning]: b is switched on at 2\n");

    const Outcome logged = cosim_test::runCosim({"--log-fmi-calls", "--input-file", input, fmu});
    ASSERT_EQ(logged.exitCode, 0) << logged.err;
    const std::vector<std::string> calls = {
        // The start values, in initialization mode and again after it.
        "fmi2EnterInitializationMode() -> fmi2OK",
        "fmi2SetReal(vr={0, 1}, nvr=2, value={0, 0}) -> fmi2OK",
        "fmi2ExitInitializationMode() -> fmi2OK",
        "fmi2SetReal(vr={0, 1}, nvr=2, value={0, 0}) -> fmi2OK",
        "fmi2GetReal(vr={10, 11, 16}, nvr=3) value={0, 0, 0} -> fmi2OK",
        "fmi2DoStep(currentCommunicationPoint=0, communicationStepSize=1,",
        "fmi2SetReal(vr={0, 1}, nvr=2, value={5, 0}) -> fmi2OK",
        "fmi2DoStep(currentCommunicationPoint=1, communicationStepSize=1,",
        "fmi2SetString(vr={5}, nvr=1, value={\"c \"q\"\"}) -> fmi2OK",
        "fmi2DoStep(currentCommunicationPoint=2, communicationStepSize=1,",
        "fmi2SetReal(vr={0, 1}, nvr=2, value={10, 6}) -> fmi2OK",
        "fmi2DoStep(currentCommunicationPoint=3, communicationStepSize=0.5,",
        "fmi2SetReal(vr={0, 1}, nvr=2, value={5, 7}) -> fmi2OK",
        "fmi2DoStep(currentCommunicationPoint=3.5, communicationStepSize=0.5,",
        "fmi2Terminate() -> fmi2OK",
    };
    cosim_test::expectInOrder(logged.err, calls);
}

// --communication-step: the FMU steps by it, the rows come at the output
// points and at the stop time, and each row holds the input set one
// communication step before it (u = 5 t, interpolated). An output interval
// that is no whole multiple of it is refused.
TEST_F(FeedthroughTest, TheCommunicationStepDividesTheOutputInterval) {
    const std::string input = file("input.csv", "time,u\n0,0\n2,10\n");
    const struct {
        std::vector<std::string> options;
        int exitCode;
        std::string out;
    } cases[] = {
        {{"--output-interval", "1"}, 0, "0,0,0\n1,0,1\n2,5,2\n"},
        {{"--communication-step", "0.5", "--output-interval", "1"}, 0, "0,0,0\n1,2.5,1\n2,7.5,2\n"},
        {{"--communication-step", "0.75", "--output-interval", "1.5"},
         0,
         "0,0,0\n1.5,3.75,1.5\n2,7.5,2\n"},
        {{"--communication-step", "0.3", "--output-interval", "1"}, 1, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        for (const char* more : {"--stop-time", "2", "--input-file", input.c_str(),
                                 "--output-variable", "y", "--output-variable", "clock"}) {
            arguments.push_back(more);
        }
        arguments.push_back(fmu);
        const Outcome run = cosim(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.exitCode == 0 ? "\"time\",\"y\",\"clock\"\n" + c.out : "");
        if (c.exitCode != 0) {
            EXPECT_EQ(run.err, "cosim: the output interval 1 is not a whole multiple of the "
                               "communication step 0.3\n");
        }
    }
}

TEST_F(FeedthroughTest, StringsAndEnumerationItemsAsStartValues) {
    const Outcome run =
        cosim_test::runCosim({"--start-value", "s", "say \"hi\", twice", "--start-value", "e",
                              "high", "--start-value", "i", "7", "--stop-time", "1", fmu});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The fixture sets i to -1 when it initializes; no input file sets it back.
    EXPECT_EQ(run.out, header + "0,-1,0,-1,0,3,\"say \"\"hi\"\", twice\",0\n"
                                "1,-1,0,-1,0,3,\"say \"\"hi\"\", twice\",1\n");

    const Outcome wrong = cosim_test::runCosim({"--start-value", "e", "medium", fmu});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err, "cosim: --start-value e: 'medium' is neither a 32-bit integer nor an "
                         "item of Mode (off, low, high)\n");
}

// The fixture ends the simulation at endTime: the step across it returns
// fmi2Discard. With pendingPolls it also answers every step with fmi2Pending
// and refuses any call but fmi2GetStatus until the step is done.
TEST_F(FeedthroughTest, AnFmuThatEndsTheSimulationEndsTheRun) {
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        int exitCode;
        std::string rows;
        std::string err;
    } cases[] = {
        {"between two points",
         {"--start-value", "endTime", "2.5"},
         0,
         "0,2\n1,2\n2,2\n2.5,2\n",
         "cosim: the FMU ended the simulation at 2.5\n"},
        {"on a point, which has its row already",
         {"--start-value", "endTime", "2"},
         0,
         "0,2\n1,2\n2,2\n",
         "cosim: the FMU ended the simulation at 2\n"},
        {"asynchronous steps",
         {"--start-value", "endTime", "2.5", "--start-value", "pendingPolls", "3"},
         0,
         "0,2\n1,2\n2,2\n2.5,2\n",
         "cosim: the FMU ended the simulation at 2.5\n"},
        {"asynchronous steps to the stop time",
         {"--start-value", "pendingPolls", "2"},
         0,
         "0,2\n1,2\n2,2\n3,2\n4,2\n",
         ""},
        {"a discarded step without the end",
         {"--start-value", "endTime", "-2.5"},
         1,
         "0,2\n1,2\n2,2\n",
         "cosim: fmi2DoStep returned fmi2Discard at time 2, and the FMU did not say that it "
         "ended the simulation\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(),
                         {"--start-value", "ud", "2", "--output-variable", "yd", fmu});
        const Outcome run = cosim_test::runCosim(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "\"time\",\"yd\"\n" + c.rows);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(FeedthroughTest, WhatTheFmuLogs) {
    const std::string instantiated = "feedthrough: logAll [fmi2OK]: instantiated at 0";
    const std::string stepped = "feedthrough: logSteps [fmi2OK]: stepped to 1";
    const std::string ended = "feedthrough: logEvents [fmi2OK]: the simulation ends at 2.5";
    const std::string warned = "feedthrough: logStatusWarning [fmi2Warning]: b is switched on at 0";
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    } cases[] = {
        {{}, {warned}, {instantiated, stepped, ended}},
        {{"--debug-logging"}, {warned, instantiated, stepped, ended}, {}},
        {{"--log-category", "logEvents"}, {warned, instantiated, ended}, {stepped}},
        {{"--debug-logging", "--log-fmi-calls"},
         {"loggingOn=fmi2True",
          "fmi2SetDebugLogging(loggingOn=fmi2True, nCategories=0, categories=NULL) -> fmi2OK"},
         {}},
        {{"--log-category", "logEvents", "--log-category", "logSteps", "--log-fmi-calls"},
         {stepped, ended,
          "fmi2SetDebugLogging(loggingOn=fmi2True, nCategories=2, categories={\"logEvents\", "
          "\"logSteps\"}) -> fmi2OK"},
         {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(),
                         {"--start-value", "b", "true", "--start-value", "endTime", "2.5", fmu});
        const Outcome run = cosim_test::runCosim(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const std::string& line : c.shown) {
            EXPECT_NE(run.err.find(line), std::string::npos) << line << " not in:\n" << run.err;
        }
        for (const std::string& line : c.hidden) {
            EXPECT_EQ(run.err.find(line), std::string::npos) << line << " in:\n" << run.err;
        }
    }
}

TEST_F(FeedthroughTest, NonFiniteInputsOnlyWhenAllowed) {
    const std::string input = file("input.csv", "time,u\n0,1\n\n1,nan\n2,-inf\n");
    const Outcome refused = cosim_test::runCosim({"--input-file", input, fmu});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "cosim: " + input +
                               ": line 4: the value 'nan' of 'u' is not a finite number "
                               "(--allow-non-finite lets it through)\n");
    EXPECT_EQ(refused.out, "");

    const Outcome allowed = cosim_test::runCosim(
        {"--allow-non-finite", "--input-file", input, "--output-variable", "y", fmu});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_EQ(allowed.out, "\"time\",\"y\"\n0,1\n1,1\n2,nan\n3,-inf\n4,-inf\n");
}

} // namespace
