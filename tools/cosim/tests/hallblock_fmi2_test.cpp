// cosim on the built hallblock.fmu, against the library driven directly
// through the same sequence of calls: every number in cosim's output must be
// the library's own, to the last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "description/reader.h"
#include "fmi/archive.h"
#include "importer.h"
#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;

// One point of an input: `name` is `value` at `time`. The points of a name,
// in order, make a line through them, with a step where a time repeats.
struct Scheduled {
    // Points of different names may be mixed, but those of one name must be in ascending time,
    // since the search in expected() walks them forwards.
    double time;
    std::string name;
    double value;
};

// Holds one experiment twice: as arguments and CSV text for cosim, and as numbers for expected().
// Both halves must be changed together, or the test compares two different simulations.
struct Experiment {
    const char* label;
    std::vector<std::string> arguments; // besides the FMU and the input file
    std::string inputCsv;               // empty: no input file
    std::vector<Scheduled> schedule;    // the same as the input file
    // These must equal what the arguments say or, where an option is left out, what the FMU's
    // default experiment gives.
    double start, stop, interval;
    std::vector<std::pair<std::string, double>> parameters;
    // In column order, without the time, which comes first in each row.
    std::vector<std::string> outputs;
};

// Unpacks the FMU and parses its description once for the whole suite. The tests share the result
// through static pointers and only read it; expected() creates and frees its own instance on each
// call.
class HallblockTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        unpacked_ = new cosim::TemporaryFolder;
        cosim::unpackArchive(COSIM_HALLBLOCK_FMU, unpacked_->path());
        const cosim::Result<cosim::ModelDescription> read = cosim::parseModelDescription(
            cosim_test::readText(unpacked_->path() / "modelDescription.xml"));
        ASSERT_TRUE(read) << read.error();
        // The description is copied to the heap because the parse result ends with this function,
        // while the tests need it until TearDownTestSuite.
        description_ = new cosim::ModelDescription(*read);
    }
    static void TearDownTestSuite() {
        delete description_;
        delete unpacked_;
    }

    static const cosim::ModelDescription& description() { return *description_; }

    // An unknown name records a failure and gives 0, so the null pointer is not followed and the
    // test, already failed, can go on.
    static fmi2ValueReference reference(const std::string& name) {
        const cosim::Variable* variable = description().find(name);
        EXPECT_NE(variable, nullptr) << name;
        return variable != nullptr ? variable->valueReference : 0;
    }

    // The rows cosim must write, from the library called directly.
    static std::vector<std::vector<double>> expected(const Experiment& e) {
        importer::Library& fmu = importer::builtLibrary();
        // The GUID comes from the unpacked description, so the instance is asked for with the
        // identity the FMU itself declares.
        fmi2Component c =
            fmu.fmi2Instantiate("hallblock", fmi2CoSimulation, description().guid.c_str(),
                                "file:///tmp/", &importer::callbacks, fmi2False, fmi2False);
        EXPECT_NE(c, nullptr);
        auto set = [&](const std::string& name, double value) {
            const fmi2ValueReference vr = reference(name);
            EXPECT_EQ(fmu.fmi2SetReal(c, &vr, 1, &value), fmi2OK);
        };
        // hallblock's inputs are continuous: cosim interpolates them.
        auto inputAt = [&](const std::string& name, double time) {
            // The name must occur in the schedule, because points[k] is read below even if nothing
            // was collected; applySchedule passes only names it found there.
            std::vector<std::pair<double, double>> points;
            for (const Scheduled& s : e.schedule) {
                if (s.name == name) {
                    points.emplace_back(s.time, s.value);
                }
            }
            std::size_t k = 0;
            // Finds the last point at or before the time. With <=, a repeated time leads to its
            // later point: at 3600 controlSignal is 1, not 0.
            while (k + 1 < points.size() && points[k + 1].first <= time) {
                ++k;
            }
            const auto [t0, u0] = points[k];
            // Before the first point and from the last one on, the value is held: controlSignal
            // stays 0.25 after 6000.
            if (time <= t0 || k + 1 == points.size()) {
                return u0;
            }
            const auto [t1, u1] = points[k + 1];
            // Here t0 < time < t1, so the divisor is not zero. At 300, between (0, 1) and (1000,
            // 0.5), this gives 1 + 300 * -0.5 / 1000 = 0.85. Keep the order of the operations:
            // another order can round differently, and the results are compared to the last bit.
            return u0 + (time - t0) * (u1 - u0) / (t1 - t0);
        };
        // Sets each scheduled name once, however many points it has; an empty schedule sets
        // nothing.
        auto applySchedule = [&](double time) {
            std::vector<std::string> names;
            for (const Scheduled& s : e.schedule) {
                if (std::find(names.begin(), names.end(), s.name) == names.end()) {
                    names.push_back(s.name);
                    set(s.name, inputAt(s.name, time));
                }
            }
        };
        const cosim::DefaultExperiment& defaults = description().defaultExperiment;
        EXPECT_EQ(fmu.fmi2SetupExperiment(c, defaults.tolerance ? fmi2True : fmi2False,
                                          defaults.tolerance.value_or(0.0), e.start, fmi2True,
                                          e.stop),
                  fmi2OK);
        // Parameters go in before initialization mode, so that the initial state is calculated
        // from them.
        for (const auto& [name, value] : e.parameters) {
            set(name, value);
        }
        EXPECT_EQ(fmu.fmi2EnterInitializationMode(c), fmi2OK);
        applySchedule(e.start);
        EXPECT_EQ(fmu.fmi2ExitInitializationMode(c), fmi2OK);
        // The inputs of the start time are set a second time after initialization, and the first
        // row is read after that.
        applySchedule(e.start);

        // Rounding up adds a shorter last step where the interval does not divide the span: 1000 /
        // 300 gives 4 steps and rows at 0, 300, 600, 900 and 1000.
        const auto steps = static_cast<int>(std::ceil((e.stop - e.start) / e.interval));
        std::vector<std::vector<double>> rows;
        for (int n = 0; n <= steps; ++n) {
            // The last row takes the stop time itself; in that example start + n * interval would
            // be 1200.
            const double time = n < steps ? e.start + n * e.interval : e.stop;
            std::vector<double> row = {time};
            for (const std::string& name : e.outputs) {
                const fmi2ValueReference vr = reference(name);
                double value = 0.0;
                // Outputs are read before the inputs of this time are set, so an input among them
                // shows the value set at the previous point: in the row of 300, controlSignal is
                // 1, not 0.85.
                EXPECT_EQ(fmu.fmi2GetReal(c, &vr, 1, &value), fmi2OK);
                row.push_back(value);
            }
            rows.push_back(row);
            if (n < steps) {
                applySchedule(time);
                // Only the last step is calculated from the stop time, 1000 - 900 = 100 in the
                // example; the others pass the interval unchanged.
                const double size = n + 1 < steps ? e.interval : e.stop - time;
                EXPECT_EQ(fmu.fmi2DoStep(c, time, size, fmi2True), fmi2OK);
            }
        }
        EXPECT_EQ(fmu.fmi2Terminate(c), fmi2OK);
        fmu.fmi2FreeInstance(c);
        return rows;
    }

  private:
    static cosim::TemporaryFolder* unpacked_;
    static cosim::ModelDescription* description_;
};

cosim::TemporaryFolder* HallblockTest::unpacked_ = nullptr;
cosim::ModelDescription* HallblockTest::description_ = nullptr;

// Hexadecimal floating point shows a double exactly, so two texts are equal only if the values
// agree to the last bit. It also tells 0 from -0, which == does not.
std::string hex(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

TEST_F(HallblockTest, WritesTheLibrarysOwnValuesToTheLastBit) {
    const cosim::DefaultExperiment& defaults = description().defaultExperiment;
    // The three values are optional and are dereferenced in the first experiment, so the test must
    // stop here if one is absent.
    ASSERT_TRUE(defaults.startTime && defaults.stopTime && defaults.stepSize);
    // expected() does not split steps, so a time at which an input jumps must lie on the output
    // grid: 3600 is 12 * 300, and 21600 is 360 * 60. A mere bend may lie between rows, as at 1000.
    const std::vector<Experiment> experiments = {
        {"the default experiment and the outputs",
         {},
         "",
         {},
         *defaults.startTime,
         *defaults.stopTime,
         *defaults.stepSize,
         {},
         {"roomTemperatureOutput"}},
        {"inputs interpolated between rows, parameters set before initialization",
         {"--stop-time",
          "7200",
          "--output-interval",
          "300",
          "--start-value",
          "floorArea",
          "80",
          "--start-value",
          "heaterFactorB",
          "45",
          "--output-variable",
          "roomTemperatureOutput",
          "--output-variable",
          "storedHeat",
          "--output-variable",
          "controlSignal",
          "--output-variable",
          "outdoorTemperature",
          "--output-variable",
          "heaterHeatFlow"},
         "time,controlSignal,outdoorTemperature\n"
         "0,1,268\n"
         "1000,0.5,268\n"
         "3600,0,275\n"
         "3600,1,275\n"
         "6000,0.25,280\n",
         {{0, "controlSignal", 1},
          {0, "outdoorTemperature", 268},
          {1000, "controlSignal", 0.5},
          {1000, "outdoorTemperature", 268},
          {3600, "controlSignal", 0},
          {3600, "outdoorTemperature", 275},
          {3600, "controlSignal", 1},
          {3600, "outdoorTemperature", 275},
          {6000, "controlSignal", 0.25},
          {6000, "outdoorTemperature", 280}},
         0,
         7200,
         300,
         {{"floorArea", 80}, {"heaterFactorB", 45}},
         {"roomTemperatureOutput", "storedHeat", "controlSignal", "outdoorTemperature",
          "heaterHeatFlow"}},
        {"a shorter last step",
         {"--start-time", "0", "--stop-time", "1000", "--output-interval", "300",
          "--output-variable", "roomTemperature"},
         "",
         {},
         0,
         1000,
         300,
         {},
         {"roomTemperature"}},
        {"the example heating schedule over two days",
         {"--stop-time", "172800", "--output-interval", "60", "--output-variable",
          "roomTemperatureOutput", "--output-variable", "controlSignal"},
         cosim_test::readText(COSIM_EXAMPLES "/heating-schedule.csv"),
         {{0, "controlSignal", 0},
          {21600, "controlSignal", 0},
          {21600, "controlSignal", 1},
          {79200, "controlSignal", 1},
          {79200, "controlSignal", 0},
          {108000, "controlSignal", 0},
          {108000, "controlSignal", 1},
          {165600, "controlSignal", 1},
          {165600, "controlSignal", 0}},
         0,
         172800,
         60,
         {},
         {"roomTemperatureOutput", "controlSignal"}},
    };
    for (const Experiment& e : experiments) {
        SCOPED_TRACE(e.label);
        cosim_test::ScratchFolder scratch;
        std::vector<std::string> arguments = e.arguments;
        if (!e.inputCsv.empty()) {
            cosim_test::writeText(scratch / "input.csv", e.inputCsv);
            arguments.insert(arguments.end(), {"--input-file", scratch / "input.csv"});
        }
        arguments.push_back(COSIM_HALLBLOCK_FMU);
        const Outcome run = cosim_test::runCosim(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");

        const auto cells = cosim_test::csvCells(run.out);
        const std::vector<std::vector<double>> rows = expected(e);
        // The extra line is the header. This check and the one on the cells of each row must be
        // ASSERTs, because the loops index by the size of the expected rows.
        ASSERT_EQ(cells.size(), rows.size() + 1);
        std::string header = "\"time\"";
        for (const std::string& name : e.outputs) {
            header += ",\"" + name + "\"";
        }
        // Compared as raw text, so that the quotes around the names are checked too.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), header);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(cells[r + 1].size(), rows[r].size()) << "row " << r;
            for (std::size_t k = 0; k < rows[r].size(); ++k) {
                const double written = std::strtod(cells[r + 1][k].c_str(), nullptr);
                // Stops at the first wrong cell: the two-day experiment has 2881 rows, and one
                // deviation usually carries on into those after it.
                ASSERT_EQ(hex(written), hex(rows[r][k]))
                    << "row " << r << ", column " << k << ": " << cells[r + 1][k];
            }
        }
    }
}

TEST_F(HallblockTest, DrawsThePlot) {
    // The shell returns 0 only if it finds gnuplot, so a machine without it skips the test instead
    // of failing.
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "gnuplot is not installed";
    }
    cosim_test::ScratchFolder scratch;
    const Outcome run = cosim_test::runCosim(
        {"--output-variable", "roomTemperatureOutput", "--output-variable", "storedHeat", "--plot",
         scratch / "room.png", "--output-file", scratch / "room.csv", COSIM_HALLBLOCK_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string png = cosim_test::readText(scratch / "room.png");
    // These eight bytes are the signature that starts every PNG file; none of them is zero, so
    // comparing with a plain literal works.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_GT(png.size(), 10000u);
    // The first 40 characters end inside the second output's name, enough to show that the CSV
    // file is written alongside the plot with both columns.
    EXPECT_EQ(cosim_test::readText(scratch / "room.csv").substr(0, 40),
              "\"time\",\"roomTemperatureOutput\",\"storedHe");
}

} // namespace
