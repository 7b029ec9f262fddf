// cosim on the FMI 3.0 fixture FMU integrator: the calls in the order FMI 3.0
// asks for, every element type cosim reads and writes, an FMU that ends the
// simulation, one that returns early, and the FMU's own messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;

// Replaces the first `from` in the file by `to`.
void replaceIn(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = cosim_test::readText(file);
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), to);
    cosim_test::writeText(file, text);
}

const std::string header = "\"time\",\"x\",\"steps\",\"doubled\",\"positive\"\n";

class IntegratorTest : public cosim_test::FixtureTest {
  protected:
    // A copy of the unpacked fixture, changed by `change`.
    std::string folder(const std::string& name,
                       const std::function<void(const fs::path&)>& change = nullptr) {
        return copyOf(COSIM_INTEGRATOR_STAGE, name, change);
    }
};

// x starts at the offset 10 of the resources folder and grows by u = 1 a
// second; "positive" is a Boolean, "steps" a UInt16, "doubled" an Int64.
TEST_F(IntegratorTest, RunsTheDefaultExperiment) {
    const Outcome run = cosim({COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, header + "0,10,0,0,1\n1,11,1,0,1\n2,12,2,0,1\n3,13,3,0,1\n");
    EXPECT_EQ(run.err, "");
}

// The gain is a Float32 set before initialization, level an Int8 input.
// Each row is read before the inputs of its time are set, so "doubled",
// which follows level at once, shows at t = 2 the level set at t = 1; x
// turns with u after the step from 2.
TEST_F(IntegratorTest, RecordsThenSetsInputsThenSteps) {
    const std::string input = file("input.csv", "time,u,level\n"
                                                "0,1,-3\n"
                                                "2,1,-3\n"
                                                "2,-4,5\n");
    const Outcome run = cosim({"--start-value", "gain", "0.5", "--input-file", input, "--stop-time",
                               "4", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, header + "0,10,0,-6,1\n"
                                "1,10.5,1,-6,1\n"
                                "2,11,2,-6,1\n"
                                "3,9,3,10,1\n"
                                "4,7,4,10,1\n");
}

// A Float32 is written as the float it is: 0.1, not 0.10000000149011612,
// which is 0.1f as a double, and what x grows by.
TEST_F(IntegratorTest, WritesAFloat32InItsShortestForm) {
    const Outcome run = cosim({"--start-value", "gain", "0.1", "--output-variable", "gain",
                               "--output-variable", "x", "--stop-time", "1", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"gain\",\"x\"\n0,0.1,10\n1,0.1,10.100000001490116\n");
}

// A String set before initialization and one read back, quoted, a quote
// doubled.
TEST_F(IntegratorTest, SetsAndWritesStrings) {
    const Outcome run =
        cosim({"--start-value", "label", "a \"quoted\" name", "--output-variable", "greeting",
               "--output-variable", "steps", "--stop-time", "1", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"greeting\",\"steps\"\n"
                       "0,\"hello, a \"\"quoted\"\" name\",0\n"
                       "1,\"hello, a \"\"quoted\"\" name\",1\n");
}

// With --debug-logging the FMU's messages of status fmi3OK are printed too;
// --log-category narrows them to the categories named.
TEST_F(IntegratorTest, DebugLoggingShowsTheFmusOwnMessages) {
    const Outcome all = cosim({"--debug-logging", "--stop-time", "2", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.err, "integrator: logSteps [fmi3OK]: step 1 ends at 1\n"
                       "integrator: logSteps [fmi3OK]: step 2 ends at 2\n");
    const Outcome errorsOnly = cosim({"--debug-logging", "--log-category", "logStatusError",
                                      "--stop-time", "2", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(errorsOnly.exitCode, 0) << errorsOnly.err;
    EXPECT_EQ(errorsOnly.err, "");
}

// A study runs the FMI 3.0 driver as it runs the FMI 2.0 one, a file per
// run.
TEST_F(IntegratorTest, RunsAStudy) {
    const std::string runs = file("runs.csv", "run,gain\nslow,0.5\nfast,2\n");
    const Outcome run = cosim({"--runs", runs, "--output-dir", scratch / "out", "--jobs", "2",
                               "--stop-time", "2", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(cosim_test::readText(scratch.path() / "out" / "slow.csv"),
              header + "0,10,0,0,1\n1,10.5,1,0,1\n2,11,2,0,1\n");
    EXPECT_EQ(cosim_test::readText(scratch.path() / "out" / "fast.csv"),
              header + "0,10,0,0,1\n1,12,1,0,1\n2,14,2,0,1\n");
}

// The step from 1 returns at 1.5; the run writes a row there and goes on
// from it to the next point. "integral" is an alias of x.
TEST_F(IntegratorTest, GoesOnFromAnEarlyReturn) {
    const Outcome run =
        cosim({"--log-fmi-calls", "--start-value", "earlyAt", "1.5", "--output-variable",
               "integral", "--output-variable", "steps", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"integral\",\"steps\"\n"
                       "0,10,0\n1,11,1\n1.5,11.5,2\n2,12,3\n3,13,4\n");
    EXPECT_NE(run.err.find("fmi3DoStep(currentCommunicationPoint=1, communicationStepSize=1, "
                           "noSetFMUStatePriorToCurrentPoint=true) eventHandlingNeeded=false, "
                           "terminateSimulation=false, earlyReturn=true, "
                           "lastSuccessfulTime=1.5 -> fmi3OK"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("fmi3DoStep(currentCommunicationPoint=1.5, communicationStepSize=0.5,"),
              std::string::npos)
        << run.err;

    // An FMU that does not say it might return early is not allowed to.
    const std::string steady = folder("steady", [](const fs::path& f) {
        const fs::path description = f / "modelDescription.xml";
        std::string text = cosim_test::readText(description);
        const std::string flag = "mightReturnEarlyFromDoStep=\"true\"";
        ASSERT_NE(text.find(flag), std::string::npos);
        text.replace(text.find(flag), flag.size(), "mightReturnEarlyFromDoStep=\"false\"");
        cosim_test::writeText(description, text);
    });
    const Outcome notAllowed =
        cosim({"--start-value", "earlyAt", "1.5", "--output-variable", "steps", steady});
    EXPECT_EQ(notAllowed.exitCode, 0) << notAllowed.err;
    EXPECT_EQ(notAllowed.out, "\"time\",\"steps\"\n0,0\n1,1\n2,2\n3,3\n");
}

// Each step ends exactly on the next point, and a step split at an input
// change between two points goes to the change and from it to the next point.
TEST_F(IntegratorTest, EachStepEndsOnTheNextPoint) {
    const std::string input = file("jump.csv", "time,u\n0,1\n5.0005,1\n5.0005,2\n");
    const Outcome run =
        cosim({"--log-fmi-calls", "--stop-time", "10", "--output-interval", "1e-3", "--input-file",
               input, "--output-file", scratch / "out.csv", COSIM_INTEGRATOR_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    cosim_test::expectStepsOnTheGrid(run.err, 0.0, 10.0, 1e-3, {5.0005});
}

// An FMU that asks to end the simulation ends the run normally, with a row
// of the time it reached: after a full step, or, when it refuses the step
// with fmi3Discard as some FMUs do, at the time it stayed at.
TEST_F(IntegratorTest, EndsWhereTheFmuEndsTheSimulation) {
    const struct {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--start-value", "stopAfter", "2"},
         header + "0,10,0,0,1\n1,11,1,0,1\n2,12,2,0,1\n",
         "cosim: the FMU ended the simulation at 2\n"},
        {{"--start-value", "stopAfter", "2", "--start-value", "discardAtStop", "true"},
         header + "0,10,0,0,1\n1,11,1,0,1\n",
         "cosim: the FMU ended the simulation at 1\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--stop-time", "5", COSIM_INTEGRATOR_FMU});
        const Outcome run = cosim(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// The message comes through the FMI 3.0 logger as finished text, with "##"
// printed as '#' and the value references between '#' as the variables'
// names.
TEST_F(IntegratorTest, AFailingStepEndsTheRunWithTheFmusMessage) {
    const Outcome run = cosim({"--start-value", "limit", "11.5", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, header + "0,10,0,0,1\n1,11,1,0,1\n");
    EXPECT_EQ(run.err, "integrator: logStatusError [fmi3Error]: x would pass limit (12), # of "
                       "steps: 1\n"
                       "cosim: fmi3DoStep returned fmi3Error\n");
}

// The resources folder goes to the FMU as the native path it is, with a
// trailing '/', however odd its name; the FMU reads its offset from there.
TEST_F(IntegratorTest, GivesTheResourcesAsANativePathAndCallsInOrder) {
    const std::string unpacked = folder("integrator f\xc3\xbc r 100%");
    const Outcome run = cosim({"--log-fmi-calls", "--start-value", "gain", "2", "--start-value",
                               "u", "0.25", "--stop-time", "1", unpacked});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, header + "0,10,0,0,1\n1,10.5,1,0,1\n");
    const std::vector<std::string> calls = {
        "fmi3GetVersion() -> \"3.0\"",
        "fmi3InstantiateCoSimulation(instanceName=\"integrator\", "
        "instantiationToken=\"{8b0d6c3e-2f47-4a19-9c5e-71d2a4e0b3f6}\", resourcePath=\"" +
            unpacked +
            "/resources/\", visible=false, loggingOn=true, eventModeUsed=false, "
            "earlyReturnAllowed=true, requiredIntermediateVariables=NULL, "
            "nRequiredIntermediateVariables=0,",
        "fmi3SetDebugLogging(loggingOn=true, nCategories=1, categories={\"logStatusError\"}) -> "
        "fmi3OK",
        "fmi3SetFloat32(valueReferences={7}, nValueReferences=1, values={2}, nValues=1) -> fmi3OK",
        "fmi3EnterInitializationMode(toleranceDefined=false, tolerance=0, startTime=0, "
        "stopTimeDefined=true, stopTime=1) -> fmi3OK",
        "fmi3SetFloat64(valueReferences={1}, nValueReferences=1, values={0.25}, nValues=1) -> "
        "fmi3OK",
        "fmi3ExitInitializationMode() -> fmi3OK",
        "fmi3GetFloat64(valueReferences={2}, nValueReferences=1, nValues=1) values={10} -> fmi3OK",
        "fmi3GetUInt16(valueReferences={3}, nValueReferences=1, nValues=1) values={0} -> fmi3OK",
        "fmi3GetInt64(valueReferences={5}, nValueReferences=1, nValues=1) values={0} -> fmi3OK",
        "fmi3GetBoolean(valueReferences={6}, nValueReferences=1, nValues=1) values={true} -> "
        "fmi3OK",
        "fmi3DoStep(currentCommunicationPoint=0, communicationStepSize=1,",
        "fmi3GetFloat64(valueReferences={2}, nValueReferences=1, nValues=1) values={10.5} -> "
        "fmi3OK",
        "fmi3Terminate() -> fmi3OK",
        "fmi3FreeInstance()",
    };
    cosim_test::expectInOrder(run.err, calls);
}

TEST_F(IntegratorTest, RefusesWhatItCannotRun) {
    const std::string withoutResources =
        folder("without-resources", [](const fs::path& f) { fs::remove_all(f / "resources"); });
    const std::string fmi2Folder = folder("fmi2-folder", [](const fs::path& f) {
        fs::rename(f / "binaries" / "x86_64-linux", f / "binaries" / "linux64");
    });
    const std::string withoutStep = folder("without-step", [](const fs::path& f) {
        fs::copy_file(COSIM_INTEGRATOR_WITHOUT_STEP,
                      f / "binaries" / "x86_64-linux" / "integrator.so",
                      fs::copy_options::overwrite_existing);
    });
    const std::string modelExchangeToo = folder("model-exchange-too", [](const fs::path& f) {
        replaceIn(f / "modelDescription.xml", "<UnitDefinitions>",
                  "<ModelExchange modelIdentifier=\"integrator\"/><UnitDefinitions>");
    });
    const std::string scheduledOnly = folder("scheduled-only", [](const fs::path& f) {
        replaceIn(f / "modelDescription.xml", "<CoSimulation ", "<ScheduledExecution ");
    });
    const std::string fmu = COSIM_INTEGRATOR_FMU;
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        // The Model Exchange interface it claims, run from the same
        // library, which has none of its functions.
        {"Model Exchange asked for",
         {"--interface-type", "me", modelExchangeToo},
         "integrator.so does not export fmi3InstantiateModelExchange\n"},
        // A limit of cosim's, not a fault of the FMU.
        {"Scheduled Execution only",
         {scheduledOnly},
         "scheduled-only: modelDescription.xml: cosim cannot run FMI 3.0 Scheduled Execution, "
         "and the FMU offers neither Co-Simulation nor Model Exchange\n"},
        // No resources folder: the FMU is given a null path and refuses.
        {"no resources",
         {withoutResources},
         "integrator: logStatusError [fmi3Error]: cannot read offset.txt\n"
         "cosim: fmi3InstantiateCoSimulation failed: it returned no instance\n"},
        {"binary in the FMI 2.0 folder",
         {fmi2Folder},
         "no binary for this platform (binaries/x86_64-linux/integrator.so); the FMU has "
         "binaries for: linux64\n"},
        {"a function missing", {withoutStep}, "integrator.so does not export fmi3DoStep\n"},
        {"Int8 out of range",
         {"--start-value", "level", "300", fmu},
         "cosim: --start-value level: '300' is not an Int8 (-128 to 127)\n"},
        {"UInt32 below zero",
         {"--start-value", "stopAfter", "-1", fmu},
         "cosim: --start-value stopAfter: '-1' is not a UInt32 (0 to 4294967295)\n"},
        {"an output",
         {"--start-value", "x", "1", fmu},
         "cosim: --start-value x: the FMI 3.0 standard lets no importer set it: the FMU "
         "calculates it (causality output, initial calculated)\n"},
        {"an element past the end of an array",
         {"--output-variable", "history[3]", fmu},
         "cosim: --output-variable history[3]: 'history[3]' is no element of the array "
         "'history' of 2 elements (indices from 1, one per dimension)\n"},
        {"refused by the FMU",
         {"--start-value", "level", "-120", fmu},
         "integrator: logStatusError [fmi3Error]: level below -100\n"
         "cosim: cannot set 'level': fmi3SetInt8 returned fmi3Error: level below -100\n"},
        {"the independent variable",
         {"--start-value", "time", "1", fmu},
         "cosim: --start-value time: the FMI 3.0 standard lets no importer set it: it is the "
         "independent variable\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome run = cosim(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // --validate says the same, as no fault of the FMU.
    const Outcome validated = cosim({"--validate", scheduledOnly});
    EXPECT_EQ(validated.exitCode, 1);
    EXPECT_EQ(validated.out, "modelDescription.xml: cosim cannot run FMI 3.0 Scheduled Execution, "
                             "and the FMU offers neither Co-Simulation nor Model Exchange\n");
    // Its Co-Simulation interface runs as before.
    EXPECT_EQ(cosim({"--stop-time", "1", modelExchangeToo}).exitCode, 0);
    // A Binary of a binary without fmi3GetBinary, after the header.
    const Outcome blob = cosim({"--output-variable", "blob", fmu});
    EXPECT_EQ(blob.exitCode, 1);
    EXPECT_NE(blob.err.find("cosim: the FMU's binary does not export fmi3GetBinary\n"),
              std::string::npos)
        << blob.err;
}

} // namespace
