/*
 * Starts the cosim executable as a child process, collects its exit code and output, and checks
 * its logs and CSV text. A fixture run goes from FixtureTest::cosim through runCosim to
 * startCosim, which sends the child's output to files that runCosim reads back once the child has
 * ended. Scratch folders hold those files and the fixture's copies, and disappear with the object
 * that owns them. The checking helpers report through GoogleTest macros, so a failed check marks
 * the running test instead of throwing.
 */
#include "tests/run_cosim.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace cosim_test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "cosim-test-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so the buffer must be writable and holds the real
    // folder name only after this call.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

void copyWithDescription(const fs::path& stage, const fs::path& copy, const std::string& from,
                         const std::string& to) {
    fs::copy(stage, copy, fs::copy_options::recursive);
    const fs::path file = copy / "modelDescription.xml";
    std::string text = readText(file);
    const std::size_t at = text.find(from);
    // A failed ASSERT returns from this function only: the copy then exists with its description
    // unchanged, and the caller carries on.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    writeText(file, text);
}

void expectInOrder(const std::string& log, const std::vector<std::string>& calls) {
    std::size_t from = 0;
    for (const std::string& call : calls) {
        const std::size_t at = log.find(call, from);
        EXPECT_NE(at, std::string::npos) << call << "\nnot found, in order, in:\n" << log;
        // Searching on from the end of a match means a call listed twice must occur twice. A
        // missing call leaves the position alone, so the later ones are still checked.
        from = at == std::string::npos ? from : at + call.size();
    }
}

// With start 0, stop 1, interval 0.4 and a split at 0.5, the points are 0, 0.4, 0.5 and 0.8, and
// the last step ends at 1. The interval must be positive, and the splits must ascend and lie
// strictly between grid points: one equal to a point would be listed twice.
void expectStepsOnTheGrid(const std::string& log, double start, double stop, double interval,
                          const std::vector<double>& splits) {
    // The points the steps must begin at, in order.
    std::vector<double> points;
    std::size_t split = 0;
    for (std::uint64_t n = 0;; ++n) {
        // Multiplying instead of adding up intervals keeps rounding errors from accumulating,
        // which matters because the times are compared exactly below.
        const double point = start + static_cast<double>(n) * interval;
        if (!(point < stop)) {
            break;
        }
        points.push_back(point);
        const double next = std::fmin(start + static_cast<double>(n + 1) * interval, stop);
        for (; split < splits.size() && splits[split] < next; ++split) {
            points.push_back(splits[split]);
        }
    }
    const std::string call = "DoStep(currentCommunicationPoint=";
    const std::string size = ", communicationStepSize=";
    std::size_t step = 0;
    for (std::size_t at = log.find(call); at != std::string::npos; at = log.find(call, at)) {
        at += call.size();
        char* end = nullptr;
        const double from = std::strtod(log.c_str() + at, &end);
        // strtod leaves `end` just behind the number, where the step size label has to follow.
        const std::size_t sizeAt = static_cast<std::size_t>(end - log.c_str());
        ASSERT_EQ(log.compare(sizeAt, size.size(), size), 0) << log.substr(at, 80);
        const double length = std::strtod(log.c_str() + sizeAt + size.size(), nullptr);
        ASSERT_LT(step, points.size()) << "a step from " << from << " past the last point";
        const double next = step + 1 < points.size() ? points[step + 1] : stop;
        EXPECT_EQ(from, points[step]) << "step " << step;
        EXPECT_EQ(from + length, next) << "step " << step << " from " << from;
        ++step;
    }
    // Catches a log that stops early; surplus steps already failed inside the loop.
    EXPECT_EQ(step, points.size());
}

// Quotes stay in the cells and do not protect commas. An empty field in the middle is kept, but
// one at the end of a line is not: "a,,b" gives three cells, "a,b," two.
std::vector<std::vector<std::string>> csvCells(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, ',')) {
            cells.push_back(cell);
        }
        rows.push_back(cells);
    }
    return rows;
}

Outcome FixtureTest::cosim(const std::vector<std::string>& arguments) {
    const fs::path temporary = scratch.path() / "tmp";
    fs::create_directories(temporary);
    Outcome outcome = runCosim(arguments, {"TMPDIR=" + temporary.string()});
    EXPECT_TRUE(fs::is_empty(temporary)) << "cosim left files behind";
    return outcome;
}

// An empty `change` leaves the copy as it is. Each name serves once per test, since fs::copy
// throws on files that already exist.
std::string FixtureTest::copyOf(const std::string& stage, const std::string& name,
                                const std::function<void(const fs::path&)>& change) {
    const fs::path copy = scratch.path() / name;
    fs::copy(stage, copy, fs::copy_options::recursive);
    if (change) {
        change(copy);
    }
    return copy.string();
}

std::string FixtureTest::file(const std::string& name, const std::string& text) {
    writeText(scratch.path() / name, text);
    return scratch / name;
}

pid_t startCosim(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& out,
                 const std::string& err) {
    std::vector<std::string> words = {COSIM_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers refer into `words`, which must stay unmodified until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const std::string& given : environment) {
            // Both sides are cut after the '=', so a given TMPDIR=/a drops an inherited
            // TMPDIR=/tmp but keeps TMPDIRS=x. Without this the child would get the name twice.
            replaced |=
                variable.substr(0, variable.find('=') + 1) == given.substr(0, given.find('=') + 1);
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    // posix_spawn returns its error number and searches no PATH.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        child = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

Outcome runCosim(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment) {
    // Output goes to files, not pipes, so the child cannot block on a full pipe while the parent
    // waits. The folder lasts until both are read.
    ScratchFolder capture;
    const std::string out = capture / "stdout";
    const std::string err = capture / "stderr";
    const pid_t child = startCosim(arguments, environment, out, err);
    if (child < 0) {
        throw std::runtime_error("cannot run " COSIM_EXECUTABLE);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    // A child killed by SIGKILL, signal 9, gives 137.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readText(out);
    outcome.err = readText(err);
    return outcome;
}

void expectRefused(const Outcome& run, const Refusal& refusal) {
    EXPECT_EQ(run.exitCode, refusal.exitCode);
    EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
}

} // namespace cosim_test
