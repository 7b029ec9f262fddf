// Runs the cosim program the way a user does and captures what it prints.
#ifndef COSIM_TESTS_RUN_COSIM_H
#define COSIM_TESTS_RUN_COSIM_H

#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cosim_test {

struct Outcome {
    int exitCode = -1; // or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Starts cosim with the arguments, its standard output and error going to
// the files `out` and `err` (which may be /dev/null); -1 when it cannot be
// started. `environment` entries (NAME=value) replace or add variables of the
// test's own environment.
pid_t startCosim(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& out,
                 const std::string& err);

// Runs cosim with the arguments and waits for it to end; `environment` as
// for startCosim.
Outcome runCosim(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment = {});

// A folder for one test, removed with its contents afterwards.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);

// A copy of the unpacked FMU `stage` at `copy`, its description with the
// first `from` replaced by `to`.
void copyWithDescription(const std::filesystem::path& stage, const std::filesystem::path& copy,
                         const std::string& from, const std::string& to);

// Expects each of `calls` in `log`, in this order, each after the end of the
// one before (as --log-fmi-calls prints them).
void expectInOrder(const std::string& log, const std::vector<std::string>& calls);

// Expects the DoStep calls of `log` (as --log-fmi-calls prints them) to go
// from `start` to `stop` through every point start + n x interval, each step
// ending exactly where the next begins; `splits` are the times between two
// points at which a step ends too.
void expectStepsOnTheGrid(const std::string& log, double start, double stop, double interval,
                          const std::vector<double>& splits = {});

// A run that cosim refuses, with the exit code and a part of its message.
struct Refusal {
    const char* label;
    std::vector<std::string> arguments;
    std::string message;
    int exitCode;
};
// Expects the run's exit code and the message in its standard error.
void expectRefused(const Outcome& run, const Refusal& refusal);

// The lines of a CSV text split at commas.
std::vector<std::vector<std::string>> csvCells(const std::string& text);

// The tests of cosim runs on a fixture FMU, each in a scratch folder.
class FixtureTest : public ::testing::Test {
  protected:
    ScratchFolder scratch;

    // Each run gets a temporary folder of its own, which must be empty
    // again when cosim has ended, whether the run failed or not.
    Outcome cosim(const std::vector<std::string>& arguments);

    // A copy of the unpacked FMU `stage` in the scratch folder as `name`,
    // changed by `change`.
    std::string copyOf(const std::string& stage, const std::string& name,
                       const std::function<void(const std::filesystem::path&)>& change);

    // A file of the scratch folder with the text.
    std::string file(const std::string& name, const std::string& text);
};

} // namespace cosim_test

#endif // COSIM_TESTS_RUN_COSIM_H
