// cosim run on the fixture FMU counter: outputs, inputs, start values and
// failures of an FMU that has nothing in common with hallblock but the FMI.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;
using cosim_test::readText;
using cosim_test::writeText;

class CounterTest : public cosim_test::FixtureTest {
  protected:
    // A copy of the unpacked fixture, changed by `change`.
    std::string folder(const std::string& name,
                       const std::function<void(const fs::path&)>& change = nullptr) {
        return copyOf(COSIM_COUNTER_STAGE, name, change);
    }
};

void replaceInDescription(const fs::path& folder, const std::string& from, const std::string& to) {
    const fs::path file = folder / "modelDescription.xml";
    std::string text = readText(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    writeText(file, text);
}

// A zip archive of the given entries, written with libzip, which stores any
// name it is given.
void writeArchive(const std::string& file,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(CounterTest, RunsTheDefaultExperimentAndWritesTheOutputs) {
    const Outcome run = cosim({COSIM_COUNTER_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"count\"\n0,0\n1,0\n2,0\n3,0\n4,0\n5,0\n");
    EXPECT_EQ(run.err, "");
}

// switchOn holds each value from its row until the next; the count grows by
// the increment of 2 over every step that starts with the switch on. Each
// row is read before the inputs of its time are set, so the switchOn column
// shows the value set at the point before. The change at 2.5 lies between
// two points, and the counter takes only whole steps: it counts it at 3.
TEST_F(CounterTest, InputsHoldFromTheirRowUntilTheNext) {
    const std::string input = file("input.csv", "\"time\",\"switchOn\"\r\n"
                                                "0,true\r\n"
                                                "\r\n"
                                                "2.5,0\r\n"
                                                "4,1\r\n");
    const Outcome run = cosim({"--input-file", input, "--stop-time", "6", "--output-variable",
                               "switchOn", "--output-variable", "count", COSIM_COUNTER_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"switchOn\",\"count\"\n"
                       "0,1,0\n"
                       "1,1,2\n"
                       "2,1,4\n"
                       "3,1,6\n"
                       "4,0,6\n"
                       "5,1,8\n"
                       "6,1,10\n");
    EXPECT_EQ(run.err, "cosim: warning: the inputs change at 2.5, between two output points, and "
                       "the FMU cannot vary its communication step size: it sees such changes at "
                       "the next point\n");
}

// The counter cannot vary its communication step size: 4.5 s in steps of 1
// end at 4, the last whole step, and no step is shortened to reach 4.5.
TEST_F(CounterTest, AFixedStepFmuEndsAtTheLastWholeInterval) {
    const Outcome run = cosim({"--log-fmi-calls", "--start-value", "switchOn", "1", "--stop-time",
                               "4.5", COSIM_COUNTER_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"count\"\n0,0\n1,2\n2,4\n3,6\n4,8\n");
    EXPECT_NE(run.err.find("cosim: note: the FMU cannot vary its communication step size, so the "
                           "run ends at 4, the last whole output interval of 1 before the stop "
                           "time 4.5\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("stopTimeDefined=fmi2True, stopTime=4)"), std::string::npos);
    EXPECT_EQ(run.err.find("communicationStepSize=0.5"), std::string::npos) << run.err;

    const Outcome short_ = cosim({"--stop-time", "0.5", COSIM_COUNTER_FMU});
    EXPECT_EQ(short_.exitCode, 0) << short_.err;
    EXPECT_EQ(short_.out, "\"time\",\"count\"\n0,0\n");
}

// Each point is start + n x interval: adding 0.1 ten times would end at
// 0.9999999999999999, and pass 0.7999999999999999 on the way.
TEST_F(CounterTest, CommunicationPointsDoNotDrift) {
    const Outcome run = cosim({"--stop-time", "1", "--output-interval", "0.1", COSIM_COUNTER_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = cosim_test::csvCells(run.out);
    ASSERT_EQ(rows.size(), 12u);
    for (int n = 0; n <= 10; ++n) {
        EXPECT_EQ(rows[static_cast<std::size_t>(n) + 1][0], cosim::formatReal(n * 0.1));
    }
    EXPECT_EQ(rows[11][0], "1");
}

// Each step is the difference of two points, so it ends exactly where the
// next begins; the fixed-step counter gets sizes that differ from the
// interval by a rounding error (point 9 plus 0.001 would be
// 0.010000000000000002, past point 10).
TEST_F(CounterTest, EachStepEndsOnTheNextPoint) {
    const Outcome run = cosim({"--log-fmi-calls", "--stop-time", "10", "--output-interval", "1e-3",
                               "--output-file", scratch / "out.csv", COSIM_COUNTER_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    cosim_test::expectStepsOnTheGrid(run.err, 0.0, 10.0, 1e-3);
}

// The fixture reads its increment from the resources folder that the URI
// names, so the run only counts when the URI's percent-encoding is right.
TEST_F(CounterTest, RunsAnUnpackedFolderAndLogsEveryCall) {
    const std::string unpacked = folder("counter f\xc3\xbc r 100%");
    const Outcome run = cosim(
        {"--log-fmi-calls", "--start-value", "switchOn", "true", "--stop-time", "2", unpacked});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"count\"\n0,0\n1,2\n2,4\n");
    const std::string uri =
        "file://" +
        fs::path(unpacked).string().replace(unpacked.find("counter"), std::string::npos,
                                            "counter%20f%C3%BC%20r%20100%25") +
        "/resources/";
    const std::vector<std::string> calls = {
        "fmi2GetVersion() -> \"2.0\"",
        "fmi2GetTypesPlatform() -> \"default\"",
        "fmi2Instantiate(instanceName=\"counter\", fmuType=fmi2CoSimulation, "
        "fmuGUID=\"{3f1c2b9e-5d4a-4c7e-9b8f-0a1e2d3c4b5a}\", fmuResourceLocation=\"" +
            uri + "\"",
        "fmi2SetupExperiment(toleranceDefined=fmi2False, tolerance=0, startTime=0, "
        "stopTimeDefined=fmi2True, stopTime=2) -> fmi2OK",
        "fmi2EnterInitializationMode() -> fmi2OK",
        "fmi2SetBoolean(vr={0}, nvr=1, value={fmi2True}) -> fmi2OK",
        "fmi2ExitInitializationMode() -> fmi2OK",
        "fmi2GetInteger(vr={1}, nvr=1) value={0} -> fmi2OK",
        "fmi2DoStep(currentCommunicationPoint=0, communicationStepSize=1, "
        "noSetFMUStatePriorToCurrentPoint=fmi2True) -> fmi2OK",
        "fmi2DoStep(currentCommunicationPoint=1, communicationStepSize=1, "
        "noSetFMUStatePriorToCurrentPoint=fmi2True) -> fmi2OK",
        "fmi2GetInteger(vr={1}, nvr=1) value={4} -> fmi2OK",
        "fmi2Terminate() -> fmi2OK",
        "fmi2FreeInstance()",
    };
    cosim_test::expectInOrder(run.err, calls);
}

// The rows up to the failing step stay written; the FMU's message comes with
// its arguments, then the function that failed.
TEST_F(CounterTest, AFailingStepEndsTheRunWithTheFmusMessage) {
    const Outcome run =
        cosim({"--start-value", "limit", "3", "--start-value", "switchOn", "1", COSIM_COUNTER_FMU});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "\"time\",\"count\"\n0,0\n1,2\n");
    EXPECT_EQ(run.err, "counter: error [fmi2Error]: count 4 would pass the limit 3\n"
                       "cosim: fmi2DoStep returned fmi2Error\n");
}

// The counter exports no fmi2SetDebugLogging: a run still logs what
// loggingOn lets the FMU log.
TEST_F(CounterTest, DebugLoggingWithoutFmi2SetDebugLogging) {
    const Outcome run = cosim({"--debug-logging", "--stop-time", "1", COSIM_COUNTER_FMU});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "\"time\",\"count\"\n0,0\n1,0\n");
    EXPECT_EQ(run.err, "cosim: warning: the FMU's binary does not export fmi2SetDebugLogging; it "
                       "logs as loggingOn lets it\n");
}

TEST_F(CounterTest, HelpNamesEveryOption) {
    const Outcome run = cosim({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option :
         {"--start-time", "--stop-time", "--output-interval", "--start-value", "--input-file",
          "--output-file", "--output-variable", "--plot", "--log-fmi-calls", "--debug-logging",
          "--log-category", "--allow-non-finite", "--max-unpacked-size", "--validate", "--help",
          "--communication-step", "--version", "interpolated linearly", "step change"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    for (const char* option :
         {"--interface-type", "--solver", "--step-size", "--tolerance", "--record-events"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

TEST_F(CounterTest, VersionIsTheProjectsVersion) {
    const Outcome run = cosim({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "cosim (hallblock) " HALLBLOCK_PROJECT_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CounterTest, PlotNeedsGnuplotAndSaysHowToInstallIt) {
    const fs::path empty = scratch.path() / "no-programs";
    fs::create_directories(empty);
    const Outcome run = cosim_test::runCosim({"--plot", scratch / "out.png", COSIM_COUNTER_FMU},
                                             {"PATH=" + empty.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cosim: --plot: gnuplot is not installed; install it with: apt-get "
                       "install gnuplot-nox\n");
    EXPECT_EQ(run.out, "");
}

// Every kind of bad input: a message that names the problem, a non-zero exit
// status, no crash and nothing left behind.
TEST_F(CounterTest, BadInputIsRefusedWithAMessage) {
    const std::string archive = readText(COSIM_COUNTER_FMU);
    const std::string garbage = file("garbage.fmu", "this is no zip archive\n");
    const std::string truncated = file("truncated.fmu", archive.substr(0, archive.size() / 2));
    // One byte changed amid the deflated binary: its checksum no longer fits.
    std::string damaged = archive;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x20);
    const std::string corrupt = file("corrupt.fmu", damaged);
    const std::string escaping = scratch / "escaping.fmu";
    writeArchive(escaping, {{"modelDescription.xml",
                             readText(std::string(COSIM_COUNTER_SOURCE) + "/modelDescription.xml")},
                            {"../../escaped.txt", "outside"}});
    const std::string noDescription =
        folder("no-description", [](const fs::path& f) { fs::remove(f / "modelDescription.xml"); });
    const std::string brokenXml = folder("broken-xml", [](const fs::path& f) {
        replaceInDescription(f, "</ModelVariables>", "</ModelVariable>");
    });
    // Bytes the declared encoding cannot decode: libxml2 reports those outside
    // the parser context, and they must not reach stderr beside cosim's message.
    const std::string undecodable = folder("undecodable", [](const fs::path& f) {
        replaceInDescription(f, "encoding=\"UTF-8\"", "encoding=\"EUC-JP\"");
        replaceInDescription(f, "<ModelVariables>", "<ModelVariables>\x8f\xff\xff");
    });
    const std::string fmi4 = folder("fmi4", [](const fs::path& f) {
        replaceInDescription(f, "fmiVersion=\"2.0\"", "fmiVersion=\"4.0\"");
    });
    const std::string modelExchange = folder("model-exchange", [](const fs::path& f) {
        replaceInDescription(f, "<CoSimulation", "<ModelExchange");
    });
    const std::string win64 = folder("win64", [](const fs::path& f) {
        fs::rename(f / "binaries" / "linux64", f / "binaries" / "win64");
    });
    const std::string withoutStep = folder("without-step", [](const fs::path& f) {
        fs::copy_file(COSIM_COUNTER_WITHOUT_STEP, f / "binaries" / "linux64" / "counter.so",
                      fs::copy_options::overwrite_existing);
    });
    const std::string unparsable = file("unparsable.csv", "time,switchOn\n0,1\n1,maybe\n");
    const std::string backwards = file("backwards.csv", "time,switchOn\n0,1\n2,0\n1,1\n");
    const std::string short_ = file("short.csv", "time,switchOn\n0\n");
    const std::string notInput = file("not-input.csv", "time,count\n0,1\n");
    const std::string notBoolean = file("not-boolean.csv", "time,switchOn\n0,2\n");
    const std::string fmu = COSIM_COUNTER_FMU;

    const cosim_test::Refusal cases[] = {
        {"missing archive", {scratch / "nowhere.fmu"}, "nowhere.fmu: no such file or folder", 1},
        {"not a zip archive",
         {garbage},
         "garbage.fmu: cannot open the archive: Not a zip archive",
         1},
        {"truncated archive", {truncated}, "truncated.fmu: cannot open the archive", 1},
        {"corrupt entry",
         {corrupt},
         "corrupt.fmu: entry 'binaries/linux64/counter.so': the archive is corrupt: ",
         1},
        {"entry leading outside",
         {escaping},
         "escaping.fmu: entry '../../escaped.txt' would be written outside the FMU's folder",
         1},
        {"no model description", {noDescription}, "no modelDescription.xml in it: not an FMU", 1},
        {"broken XML",
         {brokenXml},
         "modelDescription.xml: line 17: Opening and ending tag mismatch",
         1},
        {"undecodable XML", {undecodable}, "modelDescription.xml: line ", 1},
        {"FMI 4.0",
         {fmi4},
         "the FMU is made for FMI version '4.0'; cosim runs FMI 1.0, 2.0 and 3.x FMUs only",
         1},
        {"Model Exchange without its functions",
         {modelExchange},
         "counter.so does not export fmi2EnterEventMode",
         1},
        {"no binary for this platform",
         {win64},
         "no binary for this platform (binaries/linux64/counter.so); the FMU has binaries for: "
         "win64",
         1},
        {"a function missing", {withoutStep}, "counter.so does not export fmi2DoStep", 1},
        {"unknown start value",
         {"--start-value", "speed", "1", fmu},
         "cosim: --start-value speed: the model has no variable of that name",
         1},
        {"start value of an output",
         {"--start-value", "count", "1", fmu},
         "cosim: --start-value count: the FMI 2.0 standard lets no importer set it: the FMU "
         "calculates it (causality output, initial calculated)",
         1},
        {"start value not of the type",
         {"--start-value", "limit", "2.5", fmu},
         "cosim: --start-value limit: '2.5' is not a 32-bit integer",
         1},
        {"unknown output variable",
         {"--output-variable", "speed", fmu},
         "cosim: --output-variable speed: the model has no variable of that name",
         1},
        {"missing input file",
         {"--input-file", scratch / "nowhere.csv", fmu},
         "cosim: --input-file: cannot open ",
         1},
        {"input line that does not parse",
         {"--input-file", unparsable, fmu},
         "unparsable.csv: line 3: the value 'maybe' of 'switchOn' is not a number",
         1},
        {"input time going backwards",
         {"--input-file", backwards, fmu},
         "backwards.csv: line 4: the time 1 is before the time 2 of line 3",
         1},
        {"input line too short",
         {"--input-file", short_, fmu},
         "short.csv: line 2: 1 fields, but the header names 2 columns",
         1},
        {"input column of an output",
         {"--input-file", notInput, fmu},
         "not-input.csv: column 'count': the variable is no input (causality output)",
         1},
        {"input value not of the type",
         {"--input-file", notBoolean, fmu},
         "not-boolean.csv: line 2: 'switchOn' is Boolean: 2 is not a boolean",
         1},
        {"stop before start",
         {"--start-time", "3", "--stop-time", "1", fmu},
         "cosim: the stop time 1 is before the start time 3",
         1},
        {"full disk",
         {"--output-file", "/dev/full", fmu},
         "cosim: cannot write /dev/full: No space left on device",
         1},
        {"unwritable output file",
         {"--output-file", scratch / "no/such/folder/out.csv", fmu},
         "cosim: cannot write ",
         1},
        {"time that is no number",
         {"--stop-time", "soon", fmu},
         "cosim: --stop-time: 'soon' is not a finite number",
         2},
        {"unknown option", {"--speed", "2", fmu}, "cosim: unknown option '--speed'", 2},
        {"no FMU", {"--stop-time", "2"}, "cosim: no FMU given", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome run = cosim(c.arguments);
        cosim_test::expectRefused(run, c);
        // cosim's own message and nothing a library printed on the way.
        EXPECT_EQ(run.err.rfind("cosim: ", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // A set the FMU refuses: its message, then cosim's naming the variable.
    const Outcome refusedSet = cosim({"--start-value", "limit", "-1", fmu});
    EXPECT_EQ(refusedSet.exitCode, 1);
    EXPECT_EQ(refusedSet.err, "counter: error [fmi2Error]: the limit -1 is below zero\n"
                              "cosim: cannot set 'limit': fmi2SetInteger returned fmi2Error: the "
                              "limit -1 is below zero\n");
    EXPECT_EQ(refusedSet.out, "");
}

} // namespace
