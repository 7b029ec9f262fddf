// Studies over a system of fixture FMUs with answers worked out by hand: a
// feedthrough a whose Boolean switches the counter c and whose Real, doubled
// plus one, the integrator i integrates with the gain that gain.ssv binds.
// Each run's columns are start values of Component.variable; resume keeps
// what nothing changed and refuses a changed description, parameter file or
// FMU; bad columns and a String summary are refused before any run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;
using cosim_test::readText;
using cosim_test::writeText;

// The sources are relative, so the text works only beside the fmus folder and gain.ssv that SetUp
// lays out. The transformation turns a.yd into 2 * a.yd + 1 before it reaches i.u: a.ud = 1
// arrives as 3, and a.ud = -0.5 as 0. Stop time 4 with a step of 1 gives five rows, at 0 to 4,
// which the expected values below count on.
const std::string description =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<ssd:SystemStructureDescription xmlns:ssd="http://ssp-standard.org/SSP1/SystemStructureDescription"
    xmlns:ssc="http://ssp-standard.org/SSP1/SystemStructureCommon" name="s" version="1.0">
  <ssd:System name="s">
    <ssd:Elements>
      <ssd:Component name="a" source="fmus/feedthrough">
        <ssd:Connectors>
          <ssd:Connector name="yd" kind="output"><ssc:Real/></ssd:Connector>
          <ssd:Connector name="yb" kind="output"><ssc:Boolean/></ssd:Connector>
        </ssd:Connectors>
      </ssd:Component>
      <ssd:Component name="c" source="fmus/counter">
        <ssd:Connectors>
          <ssd:Connector name="switchOn" kind="input"><ssc:Boolean/></ssd:Connector>
        </ssd:Connectors>
      </ssd:Component>
      <ssd:Component name="i" source="fmus/integrator.fmu">
        <ssd:Connectors>
          <ssd:Connector name="u" kind="input"><ssc:Real/></ssd:Connector>
        </ssd:Connectors>
        <ssd:ParameterBindings><ssd:ParameterBinding source="gain.ssv"/></ssd:ParameterBindings>
      </ssd:Component>
    </ssd:Elements>
    <ssd:Connections>
      <ssd:Connection startElement="a" startConnector="yb" endElement="c" endConnector="switchOn"/>
      <ssd:Connection startElement="a" startConnector="yd" endElement="i" endConnector="u">
        <ssc:LinearTransformation factor="2" offset="1"/>
      </ssd:Connection>
    </ssd:Connections>
  </ssd:System>
  <ssd:DefaultExperiment stopTime="4"><ssd:Annotations>
    <ssc:Annotation type="org.hallblock.cosim"><cosim:Experiment xmlns:cosim="urn:hallblock:cosim"
        communicationStepSize="1"/></ssc:Annotation>
  </ssd:Annotations></ssd:DefaultExperiment>
</ssd:SystemStructureDescription>
)";

// The text of the number goes into the attribute unescaped, so pass a plain numeral. With "0.5"
// and i.u = 3 the integrator climbs 1.5 per unit of time.
std::string gainSet(const std::string& gain) {
    return "<?xml version=\"1.0\"?>\n<ssv:ParameterSet "
           "xmlns:ssv=\"http://ssp-standard.org/SSP1/SystemStructureParameterValues\" "
           "version=\"1.0\" name=\"gain\"><ssv:Parameters><ssv:Parameter name=\"gain\">"
           "<ssv:Real value=\"" +
           gain + "\"/></ssv:Parameter></ssv:Parameters></ssv:ParameterSet>\n";
}

// i.x over 0..4 is 10 (its resources say) + gain (2 a.ud + 1) t; c counts 2 a step while a.b is
// true, and a step past c.limit fails.
const std::string runsText = "run,a.ud,a.b,c.limit,i.gain\n"
                             "one,1,true,,\n"
                             "off,-0.5,false,,\n"
                             "limited,0,true,3,\n"
                             "gain2,1,,,2\n";

const std::string header = "\"run\",\"status\",\"message\",\"c.count\",\"i.x\",\"c.count.min\","
                           "\"c.count.max\",\"c.count.mean\",\"i.x.min\",\"i.x.max\","
                           "\"i.x.mean\"\n";
// Four steps of 2 bring the count to 8, and 10 + 0.5 * 3 * 4 = 16. The means are those of the five
// rows: 0, 2, 4, 6, 8 give 4, and 10, 11.5, 13, 14.5, 16 give 13.
const std::string oneRow = "\"one\",\"ok\",\"\",8,16,0,8,4,10,16,13\n";
// In "off" the integrator's input is 2 * -0.5 + 1 = 0, so i.x stays at 10. In "limited" the first
// step counts to 2 and the second, from time 1, would reach 4; a failed run leaves its eight value
// cells empty. In "gain2" the blank a.b leaves the counter at 0, and the row's own gain beats
// gain.ssv: 10 + 2 * 3 * 4 = 34.
const std::string rest = "\"off\",\"ok\",\"\",0,10,0,0,0,10,10,10\n"
                         "\"limited\",\"failed\",\"c at time 1: fmi2DoStep returned fmi2Error: "
                         "count 4 would pass the limit 3\",,,,,,,,\n"
                         "\"gain2\",\"ok\",\"\",0,34,0,0,0,10,34,22\n";

class SystemStudyTest : public cosim_test::FixtureTest {
  protected:
    void SetUp() override {
        const fs::path fmus = scratch.path() / "fmus";
        fs::create_directory(fmus);
        fs::create_directory_symlink(COSIM_FEEDTHROUGH, fmus / "feedthrough");
        // This one is copied, not linked, because the resume test writes a file into its
        // resources. Through a link that file would land in the fixture the build shares.
        fs::copy(COSIM_COUNTER_STAGE, fmus / "counter", fs::copy_options::recursive);
        fs::create_symlink(COSIM_INTEGRATOR_FMU, fmus / "integrator.fmu");
        system = file("s.ssd", description);
        file("gain.ssv", gainSet("0.5"));
        runs = file("runs.csv", runsText);
    }

    // The options in `more` follow the fixed ones and the system's path comes last. With `outputs`
    // false neither columns nor summary statistics are named, so the components' default outputs
    // apply, a.ys among them.
    Outcome study(std::vector<std::string> more = {}, bool outputs = true) {
        std::vector<std::string> arguments = {"--runs", runs, "--output-dir", out};
        if (outputs) {
            arguments.insert(arguments.end(), {"--output-variable", "i.x", "--output-variable",
                                               "c.count", "--summary", "min,max,mean"});
        }
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(system);
        return cosim(arguments);
    }

    std::string system;
    std::string runs;
    // Only the path is set here and the folder is not created, so a test can tell from its absence
    // that a study was refused before it began.
    const std::string out = scratch / "out";
};

TEST_F(SystemStudyTest, EveryRowRunsTheSystemWithItsStartValues) {
    const Outcome run = study({"--jobs", "2"});
    // One failed row is enough for exit code 1, though the other three rows finish and are
    // reported.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cosim: run limited failed: c at time 1: fmi2DoStep returned "
                           "fmi2Error"),
              std::string::npos)
        << run.err;
    // With two jobs the runs may end in any order; the summary still has to list them as runs.csv
    // does.
    EXPECT_EQ(readText(out + "/summary.csv"), header + oneRow + rest);
    // The row at 0 holds what the first propagation set: i.u = 3 from the
    // start, the counter switched on.
    EXPECT_EQ(readText(out + "/one.csv"),
              "\"time\",\"c.count\",\"i.x\"\n0,0,10\n1,2,11.5\n2,4,13\n3,6,14.5\n4,8,16\n");
}

TEST_F(SystemStudyTest, ResumeSkipsWhatNothingChangedAndRefusesAChangedSystem) {
    ASSERT_EQ(study().exitCode, 1);
    const std::string summary = readText(out + "/summary.csv");

    // A complete run file is taken as it stands: its forged final values
    // show that the run did not go again.
    writeText(out + "/one.csv", "\"time\",\"c.count\",\"i.x\"\n0,0,0\n4,7,5\n");
    // With the summary gone, resume has to build it again from the files of the single runs.
    fs::remove(out + "/summary.csv");
    const Outcome resumed = study({"--resume"});
    EXPECT_EQ(resumed.exitCode, 1) << resumed.err;
    // The figures come from the forged file's two rows: c.count 0 and 7 give the mean 3.5, i.x 0
    // and 5 give 2.5.
    EXPECT_EQ(readText(out + "/summary.csv"),
              header + "\"one\",\"ok\",\"\",7,5,0,7,3.5,0,5,2.5\n" + rest);

    const std::string resumedSummary = readText(out + "/summary.csv");
    // Each case alters one thing that resume compares, by editing a file or by adding an option,
    // and names the part of the message that tells which it was.
    const struct {
        const char* label;
        std::function<void()> change;
        std::vector<std::string> more;
        const char* message;
    } cases[] = {
        {"a parameter file",
         [&] { file("gain.ssv", gainSet("0.25")); },
         {},
         "a parameter file (.ssv, .ssm) of the system changed"},
        {"the system description",
         [&] { file("s.ssd", description + "<!-- again -->\n"); },
         {},
         "the system description changed"},
        {"an FMU",
         [&] { file("fmus/counter/resources/note.txt", "changed\n"); },
         {},
         "an FMU of the system changed"},
        {"the algorithm",
         [] {},
         {"--algorithm", "gauss-seidel"},
         "the options that change results changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        std::vector<std::string> more = c.more;
        more.push_back("--resume");
        const Outcome run = study(more);
        // Exit code 2 marks a refused study, as against the 1 of a study in which a run failed.
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refusal must leave the earlier results as they were.
        EXPECT_EQ(readText(out + "/summary.csv"), resumedSummary);
        // Back as it was, for the next case.
        file("gain.ssv", gainSet("0.5"));
        file("s.ssd", description);
        fs::remove(scratch.path() / "fmus/counter/resources/note.txt");
    }
    // As it was, the study goes on.
    EXPECT_EQ(study({"--resume"}).exitCode, 1);
    // If the forged values had made no difference, the comparisons above would prove nothing about
    // skipped runs.
    EXPECT_NE(summary, resumedSummary);
}

TEST_F(SystemStudyTest, BadColumnsAndAStringSummaryAreRefusedBeforeAnyRun) {
    const struct {
        const char* label;
        std::string runs;
        bool outputs;
        std::string message;
    } cases[] = {
        {"no component", "run,z.x\nr,1\n", true,
         "runs.csv: column 'z.x': no component of the system is named by the part before a '.'"},
        {"no variable", "run,a.nothing\nr,1\n", true,
         "runs.csv: column 'a.nothing': the component 'a': "},
        {"an output", "run,a.y\nr,1\n", true,
         "runs.csv: column 'a.y': the FMI 2.0 standard lets no importer set it"},
        {"a value that does not parse", "run,c.limit\nr,many\n", true,
         "runs.csv: line 2: column 'c.limit': 'many' is not a 32-bit integer"},
        {"a String output", "run,a.ud\nr,1\n", false,
         "output 'a.ys': a study's summary takes no String variables"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // This replaces the good runs.csv from SetUp, while the system stays valid, so the columns
        // or the outputs alone cause the refusal.
        writeText(runs, c.runs);
        const Outcome run = study({}, c.outputs);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Even the output folder must not appear, since the checks come before anything is
        // written.
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
