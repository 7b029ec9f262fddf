// Studies on hallblock.fmu: 20 rooms of different floor areas and walls,
// each 600 s, whose files must not depend on how many threads ran them,
// must equal what a plain cosim run of the same row writes, and must come
// out the same when a killed study is resumed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/numbers.h"
#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;
using cosim_test::readText;
using cosim_test::writeText;

// Every file of a folder, hidden ones included, with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = readText(entry.path());
    }
    return files;
}

struct Room {
    std::string name;
    double floorArea, wallFactorR;
};

std::vector<Room> rooms() {
    std::vector<Room> all;
    for (int i = 0; i < 20; ++i) {
        all.push_back({"room" + std::to_string(i), 50.0 + 5.0 * i, 0.2 + 0.01 * i});
    }
    return all;
}

// The heat of the room's air at 290 K: 1210 J/(m3.K) x area x 2.5 m x 290 K.
std::string heatOf(double floorArea) {
    return cosim::formatReal(1210.0 * floorArea * 2.5 * 290.0);
}

std::string runsCsv(const std::string& firstRow = "") {
    std::string text = "run,floorArea,wallFactorR,storedHeat,stop-time,output-interval\n";
    text += firstRow;
    for (const Room& room : rooms()) {
        text += room.name + ',' + cosim::formatReal(room.floorArea) + ',' +
                cosim::formatReal(room.wallFactorR) + ',' + heatOf(room.floorArea) + ",,\n";
    }
    return text;
}

class HallblockStudyTest : public ::testing::Test {
  protected:
    cosim_test::ScratchFolder scratch;

    std::vector<std::string> study(const std::string& runs, const std::string& out) const {
        return {"--runs",      runs,           "--output-dir",      out,
                "--stop-time", "600",          "--output-interval", "60",
                "--summary",   "min,max,mean", COSIM_HALLBLOCK_FMU};
    }
};

TEST_F(HallblockStudyTest, FilesAreTheSameForAnyNumberOfJobsAndEqualPlainRuns) {
    const std::string runs = scratch / "runs.csv";
    writeText(runs, runsCsv());
    std::vector<std::string> one = study(runs, scratch / "one");
    one.insert(one.begin(), {std::string("--jobs"), "1"});
    std::vector<std::string> eight = study(runs, scratch / "eight");
    eight.insert(eight.begin(), {std::string("--jobs"), "8"});
    const Outcome first = cosim_test::runCosim(one);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const Outcome second = cosim_test::runCosim(eight);
    ASSERT_EQ(second.exitCode, 0) << second.err;

    const std::map<std::string, std::string> files = contents(scratch / "one");
    EXPECT_EQ(files.size(), 22u); // the runs, summary.csv and .study
    EXPECT_EQ(contents(scratch / "eight"), files);

    // A row gives what the same settings give a plain run.
    const Room room = rooms()[7];
    const std::string plain = scratch / "plain.csv";
    const Outcome single = cosim_test::runCosim(
        {"--start-value", "floorArea", cosim::formatReal(room.floorArea), "--start-value",
         "wallFactorR", cosim::formatReal(room.wallFactorR), "--start-value", "storedHeat",
         heatOf(room.floorArea), "--stop-time", "600", "--output-interval", "60", "--output-file",
         plain, COSIM_HALLBLOCK_FMU});
    ASSERT_EQ(single.exitCode, 0) << single.err;
    EXPECT_EQ(files.at(room.name + ".csv"), readText(plain));

    // The summary's final value is the run file's last row.
    const auto rows = cosim_test::csvCells(files.at("summary.csv"));
    const auto runRows = cosim_test::csvCells(files.at(room.name + ".csv"));
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[8][0], "\"" + room.name + "\"");
    EXPECT_EQ(rows[8][3], runRows.back()[1]);
}

pid_t spawnCosim(const std::vector<std::string>& arguments) {
    return cosim_test::startCosim(arguments, {}, "/dev/null", "/dev/null");
}
// Killed once a short run's file is there and the long first run is still
// going, the study resumes to the same bytes as a study that ran through.
TEST_F(HallblockStudyTest, ResumeAfterAKillGivesTheSameFiles) {
    const std::string runs = scratch / "runs.csv";
    writeText(runs, runsCsv("long,100,0.35,87725000,50000,10000\n"));
    const std::string out = scratch / "killed";
    std::vector<std::string> arguments = study(runs, out);
    arguments.insert(arguments.begin(), {std::string("--jobs"), "2"});

    const pid_t child = spawnCosim(arguments);
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fs::exists(out + "/room0.csv") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the study ended before it was killed";
    ASSERT_TRUE(fs::exists(out + "/room0.csv"));
    ASSERT_FALSE(fs::exists(out + "/long.csv")) << "the long run was complete";
    EXPECT_FALSE(fs::exists(out + "/summary.csv"));

    // Without --resume the folder is refused, and so is a changed study.
    const Outcome again = cosim_test::runCosim(arguments);
    EXPECT_EQ(again.exitCode, 2) << again.err;
    std::vector<std::string> resume = arguments;
    resume.insert(resume.begin(), "--resume");
    writeText(runs, runsCsv("long,100,0.35,87725000,50000,5000\n"));
    const Outcome changed = cosim_test::runCosim(resume);
    EXPECT_EQ(changed.exitCode, 2) << changed.err;
    EXPECT_NE(changed.err.find("the runs file changed since the study began"), std::string::npos)
        << changed.err;

    writeText(runs, runsCsv("long,100,0.35,87725000,50000,10000\n"));
    const Outcome resumed = cosim_test::runCosim(resume);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;

    const std::string through = scratch / "through";
    const Outcome reference = cosim_test::runCosim(study(runs, through));
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    EXPECT_EQ(contents(out), contents(through));
}

// hallblock refuses an interval end its clock cannot reach, with a message
// that carries no componentEnvironment: the thread's run names it, and the
// run next to it finishes.
TEST_F(HallblockStudyTest, AnFmuMessageWithoutEnvironmentIsNamedByItsRun) {
    const std::string runs = scratch / "runs.csv";
    writeText(runs, "run,start-time,stop-time,output-interval\n"
                    "near,0,60,60\n"
                    "far,1e20,1.000000000001e20,1e8\n");
    const Outcome run = cosim_test::runCosim(
        {"--runs", runs, "--output-dir", scratch / "out", "--jobs", "2", COSIM_HALLBLOCK_FMU});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("run far: hallblock: error [fmi2Error]: Unreachable communication "
                           "interval end: 1e+20"),
              std::string::npos)
        << run.err;
    const auto rows = cosim_test::csvCells(readText(scratch / "out/summary.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][1], "\"ok\"");
    EXPECT_EQ(rows[2][1], "\"failed\"");
    EXPECT_EQ(rows[2][2].rfind("\"fmi2DoStep returned fmi2Error: Unreachable communication", 0), 0u)
        << rows[2][2];
}

} // namespace
