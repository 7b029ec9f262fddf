// cosim on the FMI 3.0 fixture FMU bytes: Binary values read, written to the
// CSV in hexadecimal and set from the command line and from an input file,
// and what is refused on the way. After n steps `counted` holds n bytes of
// 0xa0 + n; `echo` is `seed` (a1 unless set, at most 4 bytes) followed by
// the input `chunk` (at most 3 bytes, by its declared type).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;

const std::string fmu = COSIM_BYTES_FMU;
const std::string header = "\"time\",\"steps\",\"counted\",\"echo\"\n";

class BytesTest : public cosim_test::FixtureTest {};

// The default columns hold the Binary outputs; no value is an empty cell.
TEST_F(BytesTest, WritesBinaryOutputsInLowercaseHexadecimal) {
    const Outcome run = cosim({fmu});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, header + "0,0,,a1\n"
                                "1,1,a1,a1\n"
                                "2,2,a2a2,a1\n"
                                "3,3,a3a3a3,a1\n");
    EXPECT_EQ(run.err, "");
}

// Digits in either case; each row is read before the inputs of its time are
// set, so the chunk of t = 2 shows at t = 3, and the empty one of t = 3 at
// t = 4. The FMU gets each value with its size.
TEST_F(BytesTest, SetsTheSeedAndTheInputInEitherCase) {
    const std::string input = file("input.csv", "time,chunk\n"
                                                "0,0A\n"
                                                "2,ff0B\n"
                                                "3,\n");
    const Outcome run =
        cosim({"--start-value", "seed", "C0FFEE", "--input-file", input, "--output-variable",
               "echo", "--stop-time", "4", "--log-fmi-calls", fmu});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"echo\"\n"
                       "0,c0ffee0a\n"
                       "1,c0ffee0a\n"
                       "2,c0ffee0a\n"
                       "3,c0ffeeff0b\n"
                       "4,c0ffee\n");
    cosim_test::expectInOrder(
        run.err, {"fmi3SetBinary(valueReferences={1}, nValueReferences=1, valueSizes={3}, "
                  "values={\"c0ffee\"}, nValues=1) -> fmi3OK",
                  "fmi3SetBinary(valueReferences={2}, nValueReferences=1, valueSizes={1}, "
                  "values={\"0a\"}, nValues=1) -> fmi3OK",
                  "fmi3SetBinary(valueReferences={2}, nValueReferences=1, valueSizes={0}, "
                  "values={\"\"}, nValues=1) -> fmi3OK"});
}

// What is no Binary value, or too long for the variable's maxSize, is
// refused before the FMU sees it, naming the option or the file, line and
// column; a plot, a study's summary and the x axis of a study's plot take no
// Binary values.
TEST_F(BytesTest, RefusesWhatIsNoValueOfTheVariable) {
    const std::string odd = file("odd.csv", "time,chunk\n0,0a\n1,abc\n");
    const std::string letters = file("letters.csv", "time,chunk\n0,xy\n");
    const std::string tooLong = file("long.csv", "time,chunk\n0,\n1,01020304\n");
    const std::string runs = file("runs.csv", "run,seed\na,01\n");
    const std::string badRuns = file("bad-runs.csv", "run,seed\na,01\nb,012\n");
    const cosim_test::Refusal cases[] = {
        {"odd digits",
         {"--start-value", "seed", "abc", fmu},
         "cosim: --start-value seed: an odd number of hexadecimal digits (3): a byte takes two\n",
         1},
        {"no digit",
         {"--start-value", "seed", "0x01", fmu},
         "cosim: --start-value seed: the character 'x' at position 2 is no hexadecimal digit "
         "(0-9, a-f, A-F)\n",
         1},
        {"longer than maxSize",
         {"--start-value", "seed", "0102030405", fmu},
         "cosim: --start-value seed: 5 bytes are more than the maxSize 4 of 'seed'\n",
         1},
        {"odd digits in the input file",
         {"--input-file", odd, fmu},
         "odd.csv: line 3: 'chunk' is Binary: an odd number of hexadecimal digits (3): a byte "
         "takes two\n",
         1},
        {"no digits in the input file",
         {"--input-file", letters, fmu},
         "letters.csv: line 2: 'chunk' is Binary: the character 'x' at position 1 is no "
         "hexadecimal digit (0-9, a-f, A-F)\n",
         1},
        {"longer than the declared type's maxSize",
         {"--input-file", tooLong, fmu},
         "long.csv: line 3: 'chunk' is Binary: 4 bytes are more than the maxSize 3 of "
         "'chunk'\n",
         1},
        {"a plot",
         {"--plot", scratch / "p.png", fmu},
         "cosim: --plot: the Binary variable 'counted' cannot be drawn\n",
         1},
        {"a study's summary",
         {"--runs", runs, "--output-dir", scratch / "out", fmu},
         "output 'counted': a study's summary takes no Binary variables\n",
         2},
        {"a study's plot over Binary values",
         {"--runs", runs, "--output-dir", scratch / "out", "--output-variable", "steps", "--plot",
          scratch / "p.png", "--plot-x", "seed", fmu},
         "--plot-x seed: the runs file has no column of numbers by that name\n",
         2},
        {"a study's start value",
         {"--runs", badRuns, "--output-dir", scratch / "out", "--output-variable", "steps", fmu},
         "runs.csv: line 3: column 'seed': an odd number of hexadecimal digits (3): a byte takes "
         "two\n",
         2},
    };
    for (const cosim_test::Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome run = cosim(c.arguments);
        cosim_test::expectRefused(run, c);
        EXPECT_EQ(run.out, "");
    }
}

// An FMU that hands out more bytes than its own maxSize ends the run there,
// after the rows before.
TEST_F(BytesTest, AValueLongerThanTheFmuDeclaresEndsTheRun) {
    const std::string limited = copyOf(COSIM_BYTES_STAGE, "limited", [](const fs::path& f) {
        std::string text = cosim_test::readText(f / "modelDescription.xml");
        const std::string from = "<Binary name=\"counted\" valueReference=\"4\"";
        ASSERT_NE(text.find(from), std::string::npos);
        text.insert(text.find(from) + from.size(), " maxSize=\"2\"");
        cosim_test::writeText(f / "modelDescription.xml", text);
    });
    const Outcome run = cosim({"--output-variable", "counted", limited});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "\"time\",\"counted\"\n0,\n1,a1\n2,a2a2\n");
    EXPECT_NE(run.err.find("fmi3GetBinary gave 3 bytes for 'counted', more than its maxSize 2\n"),
              std::string::npos)
        << run.err;
}

// A Binary structural parameter goes to the FMU in Configuration Mode, with
// its bytes.
TEST_F(BytesTest, SetsABinaryStructuralParameterInConfigurationMode) {
    const std::string structural = copyOf(COSIM_BYTES_STAGE, "structural", [](const fs::path& f) {
        std::string text = cosim_test::readText(f / "modelDescription.xml");
        const std::string from = "causality=\"parameter\"";
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), "causality=\"structuralParameter\"");
        cosim_test::writeText(f / "modelDescription.xml", text);
    });
    const Outcome run = cosim({"--start-value", "seed", "0B0c", "--output-variable", "echo",
                               "--stop-time", "1", "--log-fmi-calls", structural});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"echo\"\n0,0b0c\n1,0b0c\n");
    cosim_test::expectInOrder(run.err, {"fmi3EnterConfigurationMode() -> fmi3OK",
                                        "fmi3SetBinary(valueReferences={1}, nValueReferences=1, "
                                        "valueSizes={2}, values={\"0b0c\"}, nValues=1) -> fmi3OK",
                                        "fmi3ExitConfigurationMode() -> fmi3OK"});
}

} // namespace
