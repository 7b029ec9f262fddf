// hallblock-fmi3.fmu through cosim's FMI 3.0 driver against hallblock.fmu
// through its FMI 2.0 driver: the same model, so for every experiment that
// starts at 0 the two CSV files must be the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description/reader.h"
#include "fmi/archive.h"
#include "tests/run_cosim.h"

namespace {

using cosim_test::Outcome;

// Every variable of the FMI 3.0 description but the independent one.
std::vector<std::string> everyVariable() {
    cosim::TemporaryFolder unpacked;
    cosim::unpackArchive(COSIM_HALLBLOCK_FMI3_FMU, unpacked.path());
    const cosim::Result<cosim::ModelDescription> read = cosim::parseModelDescription(
        cosim_test::readText(unpacked.path() / "modelDescription.xml"));
    // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function has
    // to return one. After a failed read the list stays empty, and the caller's size check then
    // ends the test.
    EXPECT_TRUE(read) << read.error();
    std::vector<std::string> arguments;
    if (read) {
        for (const cosim::Variable& variable : read->variables) {
            if (variable.causality != cosim::Causality::independent) {
                // Two arguments go in for one variable, so the list is twice as long as the number
                // of variables asked for.
                arguments.insert(arguments.end(), {"--output-variable", variable.name});
            }
        }
    }
    return arguments;
}

TEST(Hallblock3Test, WritesTheSameBytesAsTheFmi2Archive) {
    cosim_test::ScratchFolder scratch;
    // The rows at 0, 3600 and 6000 fall on output points of the run with interval 300, while 1000
    // falls between 900 and 1200. Two rows share the time 3600, where controlSignal jumps from 0
    // to 1.
    cosim_test::writeText(scratch / "steps.csv", "time,controlSignal,outdoorTemperature\n"
                                                 "0,1,268\n"
                                                 "1000,0.5,268\n"
                                                 "3600,0,275\n"
                                                 "3600,1,275\n"
                                                 "6000,0.25,280\n");
    std::vector<std::string> all = everyVariable();
    ASSERT_GT(all.size(), 40u);
    // 3600 is 514 x 7 + 2, so the last step is 2 long instead of 7. These four arguments come
    // after the size check, so they cannot make up for missing variables.
    all.insert(all.end(), {"--stop-time", "3600", "--output-interval", "7"});
    const struct {
        const char* label;
        std::vector<std::string> arguments;
    } experiments[] = {
        {"the default experiment", {}},
        {"every variable, a shorter last step", all},
        {"inputs, parameters before initialization, an input's start value",
         {"--input-file", scratch / "steps.csv", "--stop-time", "7200", "--output-interval", "300",
          "--start-value", "floorArea", "80", "--start-value", "heaterFactorB", "45",
          "--output-variable", "roomTemperatureOutput", "--output-variable", "storedHeat",
          "--output-variable", "heaterHeatFlow"}},
        {"an input's start value",
         {"--start-value", "outdoorTemperature", "250", "--stop-time", "600", "--output-interval",
          "0.01"}},
        {"the example heating schedule over two days",
         {"--input-file", COSIM_EXAMPLES "/heating-schedule.csv", "--stop-time", "172800",
          "--output-interval", "60", "--output-variable", "roomTemperatureOutput",
          "--output-variable", "controlSignal", "--output-variable", "heaterHeatFlow"}},
        {"switches between the output points, which end a step there",
         {"--input-file", COSIM_EXAMPLES "/heating-schedule.csv", "--stop-time", "172800",
          "--output-interval", "7000", "--output-variable", "controlSignal", "--output-variable",
          "roomTemperature"}},
    };
    for (const auto& e : experiments) {
        SCOPED_TRACE(e.label);
        std::vector<std::string> arguments = e.arguments;
        // The archive is the last argument and the one thing replaced between the two runs, so a
        // difference in the output comes from the archive or its driver.
        arguments.push_back(COSIM_HALLBLOCK_FMU);
        const Outcome fmi2 = cosim_test::runCosim(arguments);
        arguments.back() = COSIM_HALLBLOCK_FMI3_FMU;
        const Outcome fmi3 = cosim_test::runCosim(arguments);
        ASSERT_EQ(fmi2.exitCode, 0) << fmi2.err;
        ASSERT_EQ(fmi3.exitCode, 0) << fmi3.err;
        EXPECT_EQ(fmi3.err, "");
        // Two empty outputs would be equal as well; the length rules out a comparison of nothing
        // with nothing.
        EXPECT_GT(fmi3.out.size(), 40u);
        // Compared inside EXPECT_TRUE, so a mismatch prints this short message and not the CSV
        // texts, which can cover two days of output.
        EXPECT_TRUE(fmi3.out == fmi2.out) << "the CSV files differ";
    }
}

// Both archives pass every check of cosim --validate.
TEST(Hallblock3Test, BothArchivesValidate) {
    for (const char* fmu : {COSIM_HALLBLOCK_FMU, COSIM_HALLBLOCK_FMI3_FMU}) {
        const Outcome run = cosim_test::runCosim({"--validate", fmu});
        EXPECT_EQ(run.exitCode, 0) << fmu << ":\n" << run.out << run.err;
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
