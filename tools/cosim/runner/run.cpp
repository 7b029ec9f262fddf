/*
 * Carries one simulation from the parsed options to CSV output and an optional plot, and turns
 * failures into a message and exit status 1. simulate() first reads the description and the input,
 * makes the plan and checks for gnuplot, and only then loads the binary and starts an instance.
 * Its loop applies the inputs at a grid point, reads the outputs, writes the row and steps on to
 * the next point. The signal handler just leaves a flag, which the loop tests between two steps.
 */
#include "run.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "archive.h"
#include "failure.h"
#include "file_uri.h"
#include "fmu_binary.h"
#include "model_description.h"
#include "numbers.h"
#include "plan.h"
#include "plot.h"
#include "progress.h"

namespace cosim {

namespace fs = std::filesystem;

namespace {

// The platform folder of binaries/ that holds this machine's binary.
#if defined(__linux__) && defined(__x86_64__)
constexpr const char* platform = "linux64";
#elif defined(__linux__) && defined(__i386__)
constexpr const char* platform = "linux32";
#else
#error "cosim knows the FMI 2.0 binary folder of x86 Linux only"
#endif

// A handler may portably write this type, and volatile makes the loop read it afresh at each test.
volatile std::sig_atomic_t interruption = 0;

// The first Ctrl-C ends the run between two steps, so that the instance is
// freed and the temporary folder removed; a second one ends the process.
extern "C" void interrupt(int signal) {
    interruption = signal;
    // With the default action back in place, the next signal of the same kind ends the process at
    // once.
    std::signal(signal, SIG_DFL);
}

std::string readFile(const fs::path& file, const std::string& label) {
    std::error_code error;
    // Linux lets a folder be opened for reading and fails only at the read, so folders are ruled
    // out first to give a clear message.
    if (fs::is_directory(file, error)) {
        throw Failure(label + ": " + file.string() + " is a folder, not a file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw Failure(label + ": cannot open " + file.string() + ": " + std::strerror(errno));
    }
    std::ostringstream text;
    // An empty file sets the fail bit of `text`, not the bad bit of `in`, so it passes the check
    // below and gives an empty string.
    text << in.rdbuf();
    if (in.bad()) {
        throw Failure(label + ": cannot read " + file.string());
    }
    return text.str();
}

// Where the FMU's files are: the folder given, or the archive unpacked into
// the temporary folder.
fs::path openFmu(const std::string& given, const TemporaryFolder& temporary) {
    std::error_code error;
    const fs::file_status status = fs::status(given, error);
    if (error || !fs::exists(status)) {
        throw Failure(given + ": no such file or folder");
    }
    if (fs::is_directory(status)) {
        // Made absolute because the path later becomes part of the resource URI given to the FMU.
        return fs::absolute(given).lexically_normal();
    }
    // The result lies inside `temporary`, which therefore has to outlive every use of the returned
    // path.
    const fs::path folder = temporary.path() / "fmu";
    fs::create_directory(folder);
    unpackArchive(given, folder);
    return folder;
}

ModelDescription readDescription(const std::string& given, const fs::path& folder) {
    const fs::path file = folder / "modelDescription.xml";
    if (!fs::exists(file)) {
        throw Failure(given + ": no modelDescription.xml in it: not an FMU");
    }
    Result<ModelDescription> description = parseModelDescription(readFile(file, given));
    if (!description) {
        throw Failure(given + ": " + description.error());
    }
    return std::move(*description);
}

fs::path binaryOf(const std::string& given, const fs::path& folder,
                  const ModelDescription& description) {
    const fs::path file = folder / "binaries" / platform / (description.modelIdentifier + ".so");
    if (fs::is_regular_file(file)) {
        return file;
    }
    std::string present;
    std::error_code error;
    // With an error code given, a missing binaries folder yields an empty loop instead of an
    // exception, and the message then says "none".
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "binaries", error)) {
        present += (present.empty() ? "" : ", ") + entry.path().filename().string();
    }
    throw Failure(given + ": no binary for this platform (binaries/" + platform + "/" +
                  description.modelIdentifier +
                  ".so); the FMU has binaries for: " + (present.empty() ? "none" : present));
}

// Writes to the given path, or to standard output when there is none. Only a file opened here is
// closed by the destructor, which ignores errors; finish() is the call that reports them.
class OutputFile {
  public:
    OutputFile(const std::optional<std::string>& path, std::string label)
        : label_(std::move(label)) {
        if (!path) {
            file_ = stdout;
            return;
        }
        file_ = std::fopen(path->c_str(), "w");
        if (file_ == nullptr) {
            throw Failure("cannot write " + *path + ": " + std::strerror(errno));
        }
        owned_ = true;
    }
    ~OutputFile() {
        if (owned_) {
            std::fclose(file_);
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const std::string& text) {
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
            throw Failure("cannot write " + label_ + ": " + std::strerror(errno));
        }
    }
    void finish() {
        if (std::fflush(file_) != 0 || std::ferror(file_)) {
            throw Failure("cannot write " + label_ + ": " + std::strerror(errno));
        }
    }

  private:
    std::string label_;
    std::FILE* file_ = nullptr;
    bool owned_ = false;
};

void simulate(const Options& options) {
    // Declared first and so destroyed last: the instance, the binary and the plot data all go
    // before the folder that may hold their files.
    TemporaryFolder temporary;
    const fs::path folder = openFmu(options.fmu, temporary);
    const ModelDescription description = readDescription(options.fmu, folder);

    std::optional<InputTable> inputTable;
    if (options.inputFile) {
        Result<InputTable> table = parseInputCsv(readFile(*options.inputFile, "--input-file"));
        if (!table) {
            throw Failure(*options.inputFile + ": " + table.error());
        }
        inputTable = std::move(*table);
    }
    // The table is moved into the plan; from here on its rows are reached through plan.inputTable.
    Result<Plan> planned = makePlan(options, description, std::move(inputTable));
    if (!planned) {
        throw Failure(planned.error());
    }
    const Plan& plan = *planned;
    // Checked before the FMU is loaded, so that a long run does not end with a plot that cannot be
    // drawn.
    if (options.plotFile) {
        if (plan.outputs.empty()) {
            throw Failure("--plot: there is no output variable to draw");
        }
        requireGnuplot();
    }
    const VariableSet startBefore(plan.startBefore);
    const VariableSet startInInitialization(plan.startInInitialization);
    const VariableSet inputs(plan.inputs);
    const VariableSet outputs(plan.outputs);

    // Declared before the instance, so that on the way out the instance is destroyed first, while
    // the binary is still there.
    FmuBinary binary(binaryOf(options.fmu, folder, description));
    OutputFile out(options.outputFile, options.outputFile.value_or("standard output"));
    std::unique_ptr<OutputFile> plotData;
    const fs::path plotDataFile = temporary.path() / "plot.csv";
    if (options.plotFile) {
        // The plot is drawn from this second copy of the rows, which works even when the main
        // output is standard output and cannot be read back.
        plotData = std::make_unique<OutputFile>(plotDataFile.string(), plotDataFile.string());
    }

    Instance instance(binary, options.logFmiCalls);
    instance.checkPlatform();
    instance.instantiate(description.modelIdentifier, description.guid,
                         fileUri((folder / "resources").string()));
    const TimeGrid& grid = plan.grid;
    // FMI 2.0 fixes the order from here: experiment, initialization mode, steps, terminate. The
    // first argument tells the FMU whether a tolerance is given; when it is false, the 0.0 has no
    // meaning.
    instance.setupExperiment(plan.tolerance.has_value(), plan.tolerance.value_or(0.0), grid.start,
                             grid.stop);
    // Two groups of start values: these go in before initialization mode, the others once the FMU
    // is inside it.
    instance.set(startBefore, plan.startBeforeValues);
    instance.enterInitializationMode();
    instance.set(startInInitialization, plan.startInInitializationValues);

    // A row lying a billionth of an interval past a point counts at it.
    const double slack = grid.interval * 1e-9;
    // When rowAt finds no row for the time, nothing is set and the FMU keeps the inputs it has.
    // With an interval of 0.1 the slack is 1e-10.
    auto applyInputs = [&](double time) {
        if (const std::optional<std::size_t> row = rowAt(plan.inputTable, time, slack)) {
            instance.set(inputs, plan.inputTable.rows[*row]);
        }
    };
    // Applied inside initialization mode, so that the FMU computes its initial state with the
    // inputs of the start time.
    applyInputs(grid.start);
    instance.exitInitializationMode();

    out.write(csvHeader(plan.outputs));
    std::vector<double> values;
    Progress progress(grid.start, grid.stop);
    // n counts grid points, and the loop ends after the row but before the step: with 10 steps it
    // writes 11 rows and calls doStep 10 times.
    for (std::uint64_t n = 0;; ++n) {
        const double time = grid.point(n);
        applyInputs(time);
        instance.get(outputs, values);
        const std::string row = csvRow(time, values);
        out.write(row);
        if (plotData) {
            plotData->write(row);
        }
        if (n == grid.steps) {
            break;
        }
        // Tested after the end check, so a signal arriving at the last point does not spoil a run
        // that is already complete. The throw unwinds simulate(), which frees the instance and the
        // folder.
        if (interruption != 0) {
            throw Failure(std::string("interrupted by ") + strsignal(interruption) + " at time " +
                          formatReal(time));
        }
        instance.doStep(time, grid.step(n));
        progress.update(grid.point(n + 1));
    }
    instance.terminate();
    out.finish();
    if (plotData) {
        plotData->finish();
        // Closes the file before drawPlot reads it.
        plotData.reset();
        drawPlot(plotDataFile, plan.outputs, *options.plotFile, temporary.path());
    }
}

} // namespace

// Returns 0 only when the whole simulation, plot included, went through. Catching here also
// guarantees that the stack unwinds and the destructors in simulate() run.
int run(const Options& options) {
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    // A closed pipe shows as a write error, which ends the run cleanly.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        simulate(options);
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "cosim: %s\n", failure.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "cosim: out of memory\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cosim: %s\n", error.what());
    }
    return 1;
}

} // namespace cosim
