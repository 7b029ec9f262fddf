// Studies on the fixture FMU counter, whose counts are easy to work out by
// hand: with switchOn true it adds its increment of 2 over every step, and a
// step that would pass `limit` fails with the FMU's message.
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

// Each test writes a runs file into its scratch folder, runs a study on it with cosim and compares
// the exit code, the messages and the files written. In these tests exit code 0 means that all
// went well, 1 that the study was carried out but something in it failed, and 2 that it was
// refused. The members are public because the setup functions of the refusal test call them
// through a plain StudyTest reference.
class StudyTest : public ::testing::Test {
  public:
    cosim_test::ScratchFolder scratch;

    std::string file(const std::string& name, const std::string& text) {
        const fs::path path = scratch.path() / name;
        // The name may contain folders, as in study/in/on.csv, so they are made first. A file
        // already there is overwritten.
        fs::create_directories(path.parent_path());
        writeText(path, text);
        return path.string();
    }

    std::string dir(const std::string& name = "out") const { return scratch / name; }

    // Puts the extra options between the output folder and the FMU, which comes last. The run gets
    // the test's own environment unchanged.
    Outcome study(const std::string& runs, const std::string& out,
                  std::vector<std::string> more = {}, const std::string& fmu = COSIM_COUNTER_FMU) {
        std::vector<std::string> arguments = {"--runs", runs, "--output-dir", out};
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(fmu);
        return cosim_test::runCosim(arguments);
    }

    // The files of a folder by name, hidden ones included.
    static std::vector<std::string> names(const std::string& folder) {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            found.push_back(entry.path().filename().string());
        }
        // A directory iterator has no fixed order. Sorted by bytes, .study comes before the names
        // that start with a letter.
        std::sort(found.begin(), found.end());
        return found;
    }
};

// An empty cell leaves the default in place, so a, b and c run to the default stop time of 5. Row
// d is written differently on purpose of the parser's sake: its name is quoted and its switch is 1
// instead of true, and both must read the same as in the other rows.
const std::string fourRuns = "run,switchOn,limit,stop-time\n"
                             "a,true,,\n"
                             "b,false,,\n"
                             "c,true,3,\n"
                             "\"d\",1,100,8\n";

// a counts 0, 2, ..., 10 over 0..5 (mean 5); d to 16 over 0..8 (mean 8); c's
// second step would reach 4, past its limit of 3.
const std::string fourRunsSummary =
    "\"run\",\"status\",\"message\",\"count\",\"count.min\",\"count.max\",\"count.mean\"\n"
    "\"a\",\"ok\",\"\",10,0,10,5\n"
    "\"b\",\"ok\",\"\",0,0,0,0\n"
    "\"c\",\"failed\",\"fmi2DoStep returned fmi2Error: count 4 would pass the limit 3\",,,,\n"
    "\"d\",\"ok\",\"\",16,0,16,8\n";

TEST_F(StudyTest, EveryRowRunsAndAFailedRunIsReportedWithoutStoppingTheOthers) {
    const std::string runs = file("runs.csv", fourRuns);
    // Three jobs for four runs let runs overlap, yet the summary must list them in the order of
    // the rows.
    const Outcome run = study(runs, dir(), {"--summary", "min,max,mean", "--jobs", "3"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("run c: counter: error [fmi2Error]: count 4 would pass the limit 3"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("cosim: run c failed: fmi2DoStep returned fmi2Error"), std::string::npos)
        << run.err;
    // There is no c.csv: c fails in its second step, and a failed run leaves no result file, only
    // its row in the summary.
    EXPECT_EQ(names(dir()),
              (std::vector<std::string>{".study", "a.csv", "b.csv", "d.csv", "summary.csv"}));
    EXPECT_EQ(readText(dir() + "/summary.csv"), fourRunsSummary);
    EXPECT_EQ(readText(dir() + "/a.csv"), "\"time\",\"count\"\n0,0\n1,2\n2,4\n3,6\n4,8\n5,10\n");
    EXPECT_EQ(readText(dir() + "/b.csv"), "\"time\",\"count\"\n0,0\n1,0\n2,0\n3,0\n4,0\n5,0\n");
}

TEST_F(StudyTest, AllRunsGoodExitsZeroAndTheSummaryHasFinalValuesOnly) {
    // The columns stand in another order than in fourRuns, as they are matched by name. With a
    // stop time of 2, x takes two steps and ends at 4, while y has no value for the switch and
    // stays at 0.
    const std::string runs = file("runs.csv", "run,limit,switchOn\nx,,true\ny,,\n");
    const Outcome run = study(runs, dir(), {"--stop-time", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(
        readText(dir() + "/summary.csv"),
        "\"run\",\"status\",\"message\",\"count\"\n\"x\",\"ok\",\"\",4\n\"y\",\"ok\",\"\",0\n");
}

// The row's input file is found beside RUNS.csv, and its values win over
// the row's start value of the same input: switchOn is on until 3.
TEST_F(StudyTest, InputFilesAreFoundBesideTheRunsFileAndWinOverStartColumns) {
    // The run named file steps with the switch on from 0, 1 and 2 and with it off from 3 and 4,
    // which makes 3 x 2 = 6. The run named start has an empty input-file cell, so its start value
    // holds for all five steps and gives 10.
    file("study/in/on.csv", "time,switchOn\n0,true\n3,false\n");
    const std::string runs = file("study/runs.csv", "run,switchOn,input-file\n"
                                                    "file,false,in/on.csv\n"
                                                    "start,true,\n");
    const Outcome run = study(runs, dir());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readText(dir() + "/summary.csv"), "\"run\",\"status\",\"message\",\"count\"\n"
                                                "\"file\",\"ok\",\"\",6\n"
                                                "\"start\",\"ok\",\"\",10\n");
}

TEST_F(StudyTest, BadStudyInputIsRefusedBeforeAnyRun) {
    const struct {
        const char* label;
        std::string runs;
        std::vector<std::string> more;
        std::string message;
        std::function<void(StudyTest&)> setup;
    } cases[] = {
        {"unknown column",
         "run,limit,speed\na,3,1\n",
         {},
         "runs.csv: column 'speed': the model has no variable of that name",
         nullptr},
        {"bad run name",
         "run,limit\nok,3\n../up,3\n",
         {},
         "runs.csv: line 3: the run name '../up'",
         nullptr},
        {"two runs of one name",
         "run,limit\na,3\na,4\n",
         {},
         "runs.csv: line 3: a second run named 'a'",
         nullptr},
        {"the summary's name", "run,limit\nsummary,3\n", {}, "the run name 'summary'", nullptr},
        {"a value that does not parse",
         "run,limit\na,3\nb,three\n",
         {},
         "runs.csv: line 3: column 'limit': 'three' is not a 32-bit integer",
         nullptr},
        {"a time that does not parse",
         "run,stop-time\na,later\n",
         {},
         "runs.csv: line 2: the stop-time 'later' is not a finite number",
         nullptr},
        {"a row's plan",
         "run,stop-time\na,5\nb,-1\n",
         {},
         "runs.csv: line 3: run 'b': the stop time -1 is before the start time 0",
         nullptr},
        {"a missing input file",
         "run,input-file\na,\nb,none.csv\n",
         {},
         "runs.csv: line 3: input-file: cannot open",
         nullptr},
        {"a bad input file",
         "run,input-file\na,bad.csv\n",
         {},
         "bad.csv: line 2: the value",
         [](StudyTest& t) { t.file("bad.csv", "time,switchOn\n0,maybe\n"); }},
        {"an empty study", "run,limit\n", {}, "runs.csv: the study has no runs", nullptr},
        {"an output folder that cannot be made",
         "run\na\n",
         {"--output-dir", "", "x"},
         "cannot create the folder",
         nullptr},
        {"plot over a column that is not there",
         "run,limit\na,3\n",
         {"--plot", "p.png", "--plot-x", "speed"},
         "--plot-x speed: the runs file has no column",
         nullptr},
        {"a folder that holds a study",
         "run\na\n",
         {},
         "already holds study files (.study, summary.csv, a.csv); give --resume",
         [](StudyTest& t) {
             // A real study fills the output folder, so that the study under test finds .study,
             // summary.csv and a.csv there. The ASSERT below leaves only this function, not the
             // test.
             const Outcome first = t.study(t.file("runs.csv", "run\na\n"), t.dir());
             ASSERT_EQ(first.exitCode, 0) << first.err;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder must go before the setup runs, since the setup of the last case puts a study
        // into it.
        fs::remove_all(dir());
        if (c.setup) {
            c.setup(*this);
        }
        const std::string runs = file("runs.csv", c.runs);
        std::vector<std::string> more = c.more;
        std::string out = dir();
        // A leading --output-dir is a marker of this table and is not passed on: it selects the
        // blocked folder, and the extra options are dropped.
        if (!more.empty() && more[0] == "--output-dir") {
            // A file where the folder should be: not even root can create it.
            out = file("blocked", "") + "/out";
            more.clear();
        }
        // The names are taken after the setup and before the run. A path below a plain file counts
        // as not existing, so the blocked case starts from an empty list.
        const std::vector<std::string> before =
            fs::exists(out) ? names(out) : std::vector<std::string>{};
        const Outcome run = study(runs, out, more);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The refused study may have made the folder, but then it must be empty; a folder that was
        // there before must hold the same names.
        if (fs::exists(out)) {
            EXPECT_EQ(names(out), before.empty() ? std::vector<std::string>{} : before);
        }
    }
}

TEST_F(StudyTest, ResumeSkipsCompleteRunsRunsTheRestAndRebuildsTheSummary) {
    const std::string runs = file("runs.csv", fourRuns);
    const std::vector<std::string> options = {"--summary", "min,max,mean"};
    // Exit code 1 comes from run c, which passes its limit; the other three runs leave complete
    // files to resume from.
    ASSERT_EQ(study(runs, dir(), options).exitCode, 1);
    const std::string bFile = readText(dir() + "/b.csv");

    // b lost; a's file is taken as it stands, so a changed one shows in the
    // summary; c failed and runs again.
    fs::remove(dir() + "/b.csv");
    fs::remove(dir() + "/summary.csv");
    writeText(dir() + "/a.csv", "\"time\",\"count\"\n0,0\n1,3\n");
    // The options that shape the results must be those of the first study, or the resume would be
    // refused. The number of jobs is not one of them, so it can be added here.
    std::vector<std::string> resume = options;
    resume.insert(resume.end(), {"--resume", "--jobs", "2"});
    const Outcome run = study(runs, dir(), resume);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cosim: run c failed"), std::string::npos) << run.err;
    EXPECT_EQ(readText(dir() + "/b.csv"), bFile);
    std::string expected = fourRunsSummary;
    const std::string aRow = "\"a\",\"ok\",\"\",10,0,10,5\n";
    // Only the row of a differs: its edited file holds the counts 0 and 3, so the final value is
    // 3, the minimum 0, the maximum 3 and the mean 1.5. The row of c is the same because it fails
    // again in the same way.
    expected.replace(expected.find(aRow), aRow.size(), "\"a\",\"ok\",\"\",3,0,3,1.5\n");
    EXPECT_EQ(readText(dir() + "/summary.csv"), expected);

    // A run file that is not this study's is run again.
    writeText(dir() + "/a.csv", "\"time\",\"other\"\n0,0\n");
    // The header now names a column other than count, so the file cannot stand for run a, although
    // it is a well-formed CSV.
    const Outcome again = study(runs, dir(), resume);
    EXPECT_EQ(again.exitCode, 1) << again.err;
    EXPECT_NE(again.err.find("a.csv: its columns are not the study's; the run goes again"),
              std::string::npos)
        << again.err;
    // Run a was computed anew, so its final count is 10 again and not the 3 of the edited file.
    EXPECT_EQ(readText(dir() + "/summary.csv"), fourRunsSummary);
}

// The summary writes each final value as the run's file does in its type,
// and a resumed study reads the files back to the same bytes: a Float32 of
// 0.1 stays 0.1, where its figures are of the double nearest it.
TEST_F(StudyTest, FinalValuesKeepTheirTypesThroughAResume) {
    const std::string runs = file("runs.csv", "run,gain\na,0.1\nb,3.3\n");
    std::vector<std::string> options = {"--output-variable", "gain", "--output-variable", "doubled",
                                        "--stop-time",       "2",    "--summary",         "max"};
    const Outcome first = study(runs, dir(), options, COSIM_INTEGRATOR_FMU);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string summary = readText(dir() + "/summary.csv");
    // In the row of b the final value is printed as 3.3, the short form of the Float32, while its
    // maximum shows the same number widened to a double, 3.299999952316284.
    EXPECT_EQ(summary,
              "\"run\",\"status\",\"message\",\"gain\",\"doubled\",\"gain.max\",\"doubled.max\"\n"
              "\"a\",\"ok\",\"\",0.1,0,0.10000000149011612,0\n"
              "\"b\",\"ok\",\"\",3.3,0,3.299999952316284,0\n");
    // With the summary gone, the one compared below must come from the resumed study, which has
    // the run files to read the values from.
    fs::remove(dir() + "/summary.csv");
    options.push_back("--resume");
    const Outcome resumed = study(runs, dir(), options, COSIM_INTEGRATOR_FMU);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_EQ(readText(dir() + "/summary.csv"), summary);
}

// One finished study serves all the cases. Each changes a single thing, either the text of the
// runs file or one option, so that the message can be tied to its cause.
TEST_F(StudyTest, ResumeRefusesAChangedStudy) {
    const std::string runs = file("runs.csv", fourRuns);
    ASSERT_EQ(study(runs, dir()).exitCode, 1);
    const std::string summary = readText(dir() + "/summary.csv");
    const struct {
        const char* label;
        std::string runs;
        std::vector<std::string> more;
        const char* message;
    } cases[] = {
        {"a changed runs file", fourRuns + "e,true,,\n", {}, "the runs file changed"},
        {"another stop time", fourRuns, {"--stop-time", "4"}, "the options that change results"},
        {"another start value",
         fourRuns,
         {"--start-value", "limit", "9"},
         "the options that change results"},
        {"another summary", fourRuns, {"--summary", "max"}, "the options that change results"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The runs file is written anew each time, because the first case changes it and the cases
        // after it need the original text to get as far as the check of the options.
        writeText(runs, c.runs);
        std::vector<std::string> more = c.more;
        more.push_back("--resume");
        const Outcome run = study(runs, dir(), more);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused resume must leave the summary as it was, which also gives the next case the
        // same starting point.
        EXPECT_EQ(readText(dir() + "/summary.csv"), summary);
    }
}

TEST_F(StudyTest, AnFmuOfOneInstancePerProcessRunsOneAtATime) {
    const fs::path copy = scratch.path() / "once";
    fs::copy(COSIM_COUNTER_STAGE, copy, fs::copy_options::recursive);
    std::string description = readText(copy / "modelDescription.xml");
    const std::string from = "modelIdentifier=\"counter\"";
    // The attribute goes right behind the model identifier. If the description did not contain
    // that text, replace would throw and the test would fail instead of running an unchanged FMU.
    description.replace(description.find(from), from.size(),
                        from + " canBeInstantiatedOnlyOncePerProcess=\"true\"");
    writeText(copy / "modelDescription.xml", description);

    const std::string runs = file("runs.csv", fourRuns);
    // The unpacked folder is passed as the FMU. Four jobs are asked for, so the limit to one
    // instance has to override the option.
    const Outcome run =
        study(runs, dir(), {"--summary", "min,max,mean", "--jobs", "4"}, copy.string());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cosim: note: the FMU can be instantiated only once per process: "
                           "the runs go one at a time"),
              std::string::npos)
        << run.err;
    // Running one at a time changes only the schedule: the summary equals that of the parallel
    // study, and the exit code 1 is again due to run c.
    EXPECT_EQ(readText(dir() + "/summary.csv"), fourRunsSummary);
}

// The final counts over a column of the runs file, drawn by gnuplot: the
// failed run has no point, and neither has a run without a value there.
TEST_F(StudyTest, PlotsTheFinalValuesOverAColumnOfTheRunsFile) {
    // In both columns only d gives a point: a, b and e have empty cells there, and c has a limit
    // but fails.
    const std::string runs = file("runs.csv", fourRuns + "e,true,,\n");
    const std::string png = scratch / "final.png";
    for (const char* column : {"limit", "stop-time"}) {
        SCOPED_TRACE(column);
        fs::remove_all(dir());
        // The picture of the column before must go, or it could pass for the one this run should
        // draw.
        fs::remove(png);
        const Outcome run = study(runs, dir(), {"--plot", png, "--plot-x", column});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // A PNG file starts with these eight bytes. If no picture was written, the text read is
        // empty and the comparison fails.
        EXPECT_EQ(readText(png).substr(0, 8), "\x89PNG\r\n\x1a\n") << run.err;
    }
    // Without a single point there is nothing to draw.
    const std::string none = file("none.csv", "run,limit\nx,\n");
    fs::remove_all(dir());
    const Outcome empty = study(none, dir(), {"--plot", png, "--plot-x", "limit"});
    // The only run succeeds, so the exit code 1 stands for the plot that could not be drawn; the
    // summary is written all the same.
    EXPECT_EQ(empty.exitCode, 1) << empty.err;
    EXPECT_NE(empty.err.find("--plot: no successful run has a value in the column limit"),
              std::string::npos)
        << empty.err;
    EXPECT_TRUE(fs::exists(dir() + "/summary.csv"));
}

} // namespace
