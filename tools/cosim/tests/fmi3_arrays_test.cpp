// cosim on the FMI 3.0 fixture FMUs with arrays: matrix (y = A u, A a 2x2
// parameter, u a 2-vector input) and vector (v = w time, v and w of n
// elements, n a structural parameter that the FMU takes only in
// Configuration Mode): a column per element, whole arrays set and read, the
// columns following n, and what cosim refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;

struct RunCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string out;
};

class ArraysTest : public cosim_test::FixtureTest {
  protected:
    // Each case's arguments and a stop time of 1 on the FMU.
    template <std::size_t N> void expectRuns(const RunCase (&cases)[N], const std::string& fmu) {
        for (const RunCase& c : cases) {
            SCOPED_TRACE(c.label);
            std::vector<std::string> arguments = c.arguments;
            arguments.insert(arguments.end(), {"--stop-time", "1", fmu});
            const Outcome run = cosim(arguments);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, c.out);
            EXPECT_EQ(run.err, "");
        }
    }

    // A copy of the unpacked vector FMU whose description has `from`
    // replaced by `to`.
    std::string vectorWith(const std::string& name, const std::string& from,
                           const std::string& to) {
        return copyOf(COSIM_VECTOR_STAGE, name, [&](const fs::path& folder) {
            const fs::path file = folder / "modelDescription.xml";
            std::string text = cosim_test::readText(file);
            ASSERT_NE(text.find(from), std::string::npos) << from;
            text.replace(text.find(from), from.size(), to);
            cosim_test::writeText(file, text);
        });
    }
};

// A = [1 2; 3 4] and u = [1 1] by default: y = [3 7], trace 5. Elements
// are named 1-based and row-major; some elements of an array as columns
// still read the whole array, in one call with y and trace's other values.
TEST_F(ArraysTest, MatrixColumnsPerElement) {
    const std::string input = file("input.csv", "time,u[2],u[1]\n0,1,2\n");
    const RunCase cases[] = {
        {"the outputs", {}, "\"time\",\"y[1]\",\"y[2]\",\"trace\"\n0,3,7,5\n1,3,7,5\n"},
        {"a matrix set row-major",
         {"--start-value", "A", "1 0 2 1"},
         "\"time\",\"y[1]\",\"y[2]\",\"trace\"\n0,1,3,2\n1,1,3,2\n"},
        {"an array by its name",
         {"--output-variable", "A"},
         "\"time\",\"A[1,1]\",\"A[1,2]\",\"A[2,1]\",\"A[2,2]\"\n0,1,2,3,4\n1,1,2,3,4\n"},
        {"elements in any order, among scalars",
         {"--output-variable", "A[2,1]", "--output-variable", "trace", "--output-variable",
          "A[1,2]", "--output-variable", "y[2]"},
         "\"time\",\"A[2,1]\",\"trace\",\"A[1,2]\",\"y[2]\"\n0,3,5,2,7\n1,3,5,2,7\n"},
        // u = [2 1]: y = [4 10].
        {"input columns in any order",
         {"--input-file", input},
         "\"time\",\"y[1]\",\"y[2]\",\"trace\"\n0,4,10,5\n1,4,10,5\n"},
    };
    expectRuns(cases, COSIM_MATRIX_FMU);
}

// One call per type with nValues counting every element; no Configuration
// Mode without a structural parameter.
TEST_F(ArraysTest, ArraysTravelWholeInOneCallPerType) {
    const Outcome run = cosim(
        {"--log-fmi-calls", "--start-value", "A", "1 0 2 1", "--stop-time", "1", COSIM_MATRIX_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    cosim_test::expectInOrder(
        run.err,
        {"fmi3SetFloat64(valueReferences={1}, nValueReferences=1, values={1, 0, 2, 1}, "
         "nValues=4) -> fmi3OK",
         "fmi3EnterInitializationMode(",
         "fmi3GetFloat64(valueReferences={3, 4}, nValueReferences=2, nValues=3) values={1, 3, 2} "
         "-> fmi3OK"});
    EXPECT_EQ(run.err.find("ConfigurationMode"), std::string::npos) << run.err;
}

// n = 2 by default; a structural parameter given sizes v and w, and a
// value of w is read with the size that n gives, wherever n stands.
TEST_F(ArraysTest, ColumnsFollowTheStructuralParameter) {
    const RunCase cases[] = {
        {"the default size", {}, "\"time\",\"v[1]\",\"v[2]\"\n0,0,0\n1,1,1\n"},
        {"n given",
         {"--start-value", "n", "3"},
         "\"time\",\"v[1]\",\"v[2]\",\"v[3]\"\n0,0,0,0\n1,1,1,1\n"},
        {"w of n elements before n",
         {"--start-value", "w", "1 2 3", "--start-value", "n", "3"},
         "\"time\",\"v[1]\",\"v[2]\",\"v[3]\"\n0,0,0,0\n1,1,2,3\n"},
        {"one element",
         {"--start-value", "n", "1", "--output-variable", "v", "--output-variable", "n"},
         "\"time\",\"v[1]\",\"n\"\n0,0,1\n1,1,1\n"},
    };
    expectRuns(cases, COSIM_VECTOR_FMU);
}

// The structural parameter alone in Configuration Mode, nothing read there
// (the FMU refuses reads), every other value after it.
TEST_F(ArraysTest, StructuralParametersInConfigurationMode) {
    const Outcome run = cosim({"--log-fmi-calls", "--start-value", "w", "1 2 3", "--start-value",
                               "n", "3", "--stop-time", "1", COSIM_VECTOR_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    cosim_test::expectInOrder(
        run.err, {"fmi3InstantiateCoSimulation(", "\nfmi3EnterConfigurationMode() -> fmi3OK\n",
                  "fmi3SetUInt64(valueReferences={1}, nValueReferences=1, values={3}, nValues=1) "
                  "-> fmi3OK\n",
                  "fmi3ExitConfigurationMode() -> fmi3OK\n",
                  "fmi3SetFloat64(valueReferences={2}, nValueReferences=1, values={1, 2, 3}, "
                  "nValues=3) -> fmi3OK\n",
                  "fmi3EnterInitializationMode("});
}

// A study sets the structural parameter per run; runs whose arrays differ
// in size write different columns, which one summary cannot take.
TEST_F(ArraysTest, AStudySetsTheStructuralParameter) {
    const std::string runs = file("runs.csv", "run,n,w\nthree,3,1 2 3\nalso,3,\nfour,4,\n");
    const Outcome differing = cosim(
        {"--runs", runs, "--output-dir", scratch / "out", "--stop-time", "1", COSIM_VECTOR_FMU});
    EXPECT_EQ(differing.exitCode, 2);
    EXPECT_NE(differing.err.find("line 4: run 'four' writes other columns than run 'three' (its "
                                 "arrays are sized otherwise), and a study's summary takes the "
                                 "same columns from every run"),
              std::string::npos)
        << differing.err;

    const std::string same = file("same.csv", "run,n,w\nthree,3,1 2 3\nalso,3,\n");
    const Outcome run = cosim(
        {"--runs", same, "--output-dir", scratch / "out", "--stop-time", "1", COSIM_VECTOR_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string header = "\"time\",\"v[1]\",\"v[2]\",\"v[3]\"\n";
    EXPECT_EQ(cosim_test::readText(scratch.path() / "out" / "three.csv"),
              header + "0,0,0,0\n1,1,2,3\n");
    EXPECT_EQ(cosim_test::readText(scratch.path() / "out" / "also.csv"),
              header + "0,0,0,0\n1,1,1,1\n");
}

// An output cosim cannot hold is named when the default columns leave it
// out.
TEST_F(ArraysTest, AnOutputLeftOutIsNamed) {
    const std::string withClock =
        vectorWith("clocked", "</ModelVariables>",
                   "<Clock name=\"tick\" valueReference=\"9\" causality=\"output\"/>"
                   "</ModelVariables>");
    const std::string warning = "cosim: warning: outputs left out of the columns, as cosim "
                                "cannot hold them: 'tick': it is of type Clock, which cosim "
                                "cannot hold\n";
    const Outcome run = cosim({"--stop-time", "1", withClock});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "\"time\",\"v[1]\",\"v[2]\"\n0,0,0\n1,1,1\n");
    EXPECT_EQ(run.err, warning);
    // A study says it once.
    const std::string runs = file("runs.csv", "run,n\none,1\ntwo,1\n");
    const Outcome study =
        cosim({"--runs", runs, "--output-dir", scratch / "out", "--stop-time", "1", withClock});
    EXPECT_EQ(study.exitCode, 0) << study.err;
    EXPECT_EQ(study.err, warning);
}

TEST_F(ArraysTest, Refusals) {
    const std::string matrix = COSIM_MATRIX_FMU;
    const std::string vector = COSIM_VECTOR_FMU;
    const std::string unbounded = vectorWith("unbounded", " min=\"1\" max=\"100\"", "");
    const std::string wideMax = vectorWith("wide", " max=\"100\"", " max=\"9007199254740992\"");
    const std::string hugeStart =
        vectorWith("huge", "<Dimension valueReference=\"1\"/>\n    </Float64>\n  </ModelVariables>",
                   "<Dimension start=\"4294967296\"/><Dimension start=\"4294967296\"/>\n"
                   "    </Float64>\n  </ModelVariables>");
    const std::string someOfU = file("some.csv", "time,u[2]\n0,1\n");
    const std::string twice = file("twice.csv", "time,u[1],u[2],u[01]\n0,1,2,3\n");
    const std::string whole = file("whole.csv", "time,u\n0,1\n");
    const std::string fromU = "cosim: " + someOfU + ": ";
    const cosim_test::Refusal cases[] = {
        {"too few values",
         {"--start-value", "A", "1 2 3", matrix},
         "cosim: --start-value A: 3 values given for the array 'A' of 2x2 = 4 elements, which "
         "takes one for each element, space-separated and row-major\n",
         1},
        {"too many values",
         {"--start-value", "A", "1 2 3 4 5", matrix},
         "cosim: --start-value A: 5 values given for the array 'A' of 2x2 = 4 elements",
         1},
        {"a value that is none",
         {"--start-value", "A", "1 2 x 4", matrix},
         "cosim: --start-value A: element 3: 'x' is not a number\n",
         1},
        {"one element set",
         {"--start-value", "A[1,2]", "5", matrix},
         "cosim: --start-value A[1,2]: FMI 3.0 sets an array whole: give all values of the array "
         "'A' of 2x2 = 4 elements as one text, space-separated\n",
         1},
        {"an index past the end",
         {"--output-variable", "A[3,1]", matrix},
         "cosim: --output-variable A[3,1]: 'A[3,1]' is no element of the array 'A' of 2x2 = 4 "
         "elements (indices from 1, one per dimension)\n",
         1},
        {"too few indices", {"--output-variable", "A[1]", matrix}, "'A[1]' is no element", 1},
        {"index 0", {"--output-variable", "A[0,1]", matrix}, "'A[0,1]' is no element", 1},
        {"an element of a size that n changed",
         {"--start-value", "n", "3", "--output-variable", "v[4]", vector},
         "'v[4]' is no element of the array 'v' of 3 elements",
         1},
        {"w of the default size while n changes it",
         {"--start-value", "n", "3", "--start-value", "w", "1 2", vector},
         "cosim: --start-value w: 2 values given for the array 'w' of 3 elements",
         1},
        {"part of an array in the input file",
         {"--input-file", someOfU, matrix},
         fromU + "column 'u[2]': FMI 3.0 sets an array whole, and the array 'u' of 2 elements "
                 "has no column 'u[1]'\n",
         1},
        {"an element twice in the input file",
         {"--input-file", twice, matrix},
         "column 'u[01]' names u[1] again, which column 'u[1]' gives\n",
         1},
        {"an array as one column",
         {"--input-file", whole, matrix},
         "column 'u': the array 'u' of 2 elements takes a column per element, named as u[1]\n",
         1},
        {"above the maximum",
         {"--start-value", "n", "101", vector},
         "cosim: --start-value n: 101 is above the maximum 100 that the model description gives "
         "it\n",
         1},
        // 2^53 + 1 is no double: it is held to 2^53 as the integer it is.
        {"above a maximum of 2^53",
         {"--start-value", "n", "9007199254740993", wideMax},
         "cosim: --start-value n: 9007199254740993 is above the maximum 9007199254740992 that the "
         "model description gives it\n",
         1},
        {"below the minimum",
         {"--start-value", "n", "0", vector},
         "cosim: --start-value n: 0 is below the minimum 1 that the model description gives it\n",
         1},
        {"more elements than cosim holds",
         {"--start-value", "n", "1099511627776", unbounded},
         "cosim: the array 'w' is larger than the 16777216 elements cosim holds of one array\n",
         1},
        // Within what cosim holds of one array, too many columns to write.
        {"more columns than cosim writes",
         {"--start-value", "n", "16777216", unbounded},
         "cosim: with 'v' (16777216 columns) the run writes more than the 1048576 columns cosim "
         "writes\n",
         1},
        {"more columns than cosim writes, picked",
         {"--start-value", "n", "16777216", "--output-variable", "w", unbounded},
         "cosim: --output-variable w: with 'w' (16777216 columns) the run writes more than the "
         "1048576 columns cosim writes\n",
         1},
        {"a larger array by its start",
         {hugeStart},
         "cosim: the array 'v' is larger than the 16777216 elements cosim holds of one array\n",
         1},
        // Within the description's limits, beyond the FMU's own.
        {"refused by the FMU",
         {"--start-value", "n", "9", vector},
         "vector: logStatusError [fmi3Error]: n = 9: this FMU holds at most 8 elements\n"
         "cosim: cannot set 'n': fmi3SetUInt64 returned fmi3Error: n = 9: this FMU holds at "
         "most 8 elements\n",
         1},
    };
    for (const cosim_test::Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome run = cosim(c.arguments);
        cosim_test::expectRefused(run, c);
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
