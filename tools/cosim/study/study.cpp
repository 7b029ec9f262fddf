#include "study/study.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/archive.h"
#include "fmi/opened_fmu.h"
#include "fmi/validate_fmu.h"
#include "output/csv_sink.h"
#include "output/plot.h"
#include "plan/csv_reader.h"
#include "plan/input_table.h"
#include "plan/values.h"
#include "simulation/simulate.h"
#include "study/atomic_file.h"
#include "study/cluster.h"
#include "study/files.h"
#include "study/folder.h"
#include "study/progress.h"
#include "study/runs_table.h"
#include "study/summary.h"

namespace cosim {

namespace fs = std::filesystem;

namespace {

// Set by the first SIGINT or SIGTERM; the runs in flight stop between two
// steps and the study ends without its summary, for --resume to finish.
std::atomic<int> interruption{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void interruptStudy(int signal) {
    interruption.store(signal);
    std::signal(signal, SIG_DFL);
}

std::size_t defaultJobs(const Cluster& cluster) {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cpus = 1;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        cpus = CPU_COUNT(&set);
    }
    return static_cast<std::size_t>(std::max(1, cpus / std::max(1, cluster.localSize())));
}

struct RowResult {
    bool done = false;   // has its summary row
    bool failed = false; // the row is a failure's
    std::string summaryRow;
};

class Study {
  public:
    Study(const Options& options, Cluster& cluster) : options_(options), cluster_(cluster) {}

    int run();

  private:
    int agree(const std::function<void()>& step);
    std::vector<std::size_t> rowsToRun();
    int finish();
    void validate();
    void runRows(std::vector<std::size_t> rows, std::size_t jobs);
    void runRow(std::size_t index);
    void writeSummary(const std::vector<std::string>& gathered);
    void plot(const std::vector<std::string>& rows);

    const Options& options_;
    Cluster& cluster_;
    StudyFiles files_;
    StudyTable table_;
    TemporaryFolder temporary_;
    std::unique_ptr<OpenedFmu> fmu_;
    std::map<std::string, InputTable> inputTables_;
    std::vector<std::string> columns_; // of the run files, after "time"
    std::vector<RowResult> results_;
    // A signal's number, or SIGABRT after fmi2Fatal: the runs in flight end
    // between two steps and no new one starts.
    std::atomic<int> stop_{0};
    std::atomic<std::size_t> done_{0}, failed_{0};
    std::mutex fatalLock_;
    std::string fatalRun_;
};

Plan planFor(const Options& options, const StudyRun& run, const ModelDescription& description,
             const std::map<std::string, InputTable>& tables) {
    const Options runOptions = optionsForRun(options, run, folderOf(*options.runsFile));
    std::optional<InputTable> table;
    if (runOptions.inputFile) {
        table = tables.at(*runOptions.inputFile);
    }
    Result<Plan> plan = makePlan(runOptions, description, std::move(table));
    if (!plan) {
        throw BadInput(*options.runsFile + ": line " + std::to_string(run.line) + ": run '" +
                       run.name + "': " + plan.error());
    }
    return std::move(*plan);
}

void Study::validate() {
    const std::string& runsFile = *options_.runsFile;
    Result<StudyTable> table = parseStudyCsv(files_.runsText);
    if (!table) {
        throw BadInput(runsFile + ": " + table.error());
    }
    table_ = std::move(*table);
    if (table_.runs.empty()) {
        throw BadInput(runsFile + ": the study has no runs");
    }
    // A model description with errors refuses every run, as it refuses one.
    if (const std::string errors = refusal(*fmu_); !errors.empty()) {
        throw Failure(errors);
    }
    const ModelDescription& description = fmu_->description();
    if (Result<bool> bound = bindStudyColumns(table_, description); !bound) {
        throw BadInput(runsFile + ": " + bound.error());
    }
    for (std::size_t i = 0; i < files_.inputPaths.size(); ++i) {
        Result<InputTable> read = parseInputCsv(files_.inputTexts[i]);
        if (!read) {
            throw BadInput(files_.inputPaths[i] + ": " + read.error());
        }
        inputTables_.emplace(files_.inputPaths[i], std::move(*read));
    }
    // Every run's plan, before any run starts: a bad row refuses the study.
    for (const StudyRun& run : table_.runs) {
        const Plan plan = planFor(options_, run, description, inputTables_);
        if (columns_.empty()) {
            for (const Variable& variable : plan.outputs) {
                // The summary's figures are numbers.
                if (variable.type == VariableType::String) {
                    throw BadInput("output '" + variable.name +
                                   "': a study's summary takes no String variables");
                }
                columns_.push_back(variable.name);
            }
        }
    }
    if (options_.plotFile) {
        const auto column =
            std::find(table_.columns.begin(), table_.columns.end(), *options_.plotX);
        if (column == table_.columns.end() || *column == "run" || *column == "input-file") {
            throw BadInput("--plot-x " + *options_.plotX +
                           ": the runs file has no column of numbers by that name");
        }
        if (columns_.empty()) {
            throw BadInput("--plot: there is no output variable to draw");
        }
        if (cluster_.rank() == 0) {
            requireGnuplot();
        }
    }
}

void Study::runRow(std::size_t index) {
    const StudyRun& run = table_.runs[index];
    RowResult& result = results_[index];
    std::string lastError;
    RunControl control;
    control.run = "run " + run.name;
    control.logFmiCalls = options_.logFmiCalls;
    control.debugLogging = options_.debugLogging;
    control.logCategories = options_.logCategories;
    control.interruption = &stop_;
    control.lastError = &lastError;
    RunOutcome outcome;
    std::optional<ColumnSummary> summary;
    try {
        const Plan plan = planFor(options_, run, fmu_->description(), inputTables_);
        RunFile file(*options_.outputDir, run.name);
        outcome = simulate(*fmu_, plan, file, control);
        if (outcome.ok()) {
            summary = file.summary();
        }
    } catch (const Failure& failure) {
        outcome.end = RunEnd::failed;
        outcome.message = failure.what();
    }
    const bool fatal = fmu_->fatalReported();
    if (!outcome.ok() && stop_.load() != 0 && !fatal) {
        return; // stopped, not failed: --resume runs it
    }
    if (outcome.ok()) {
        result.summaryRow = summaryRow(run.name, *summary, options_.summaryStatistics);
    } else {
        std::string message = outcome.message;
        if (!lastError.empty()) {
            message += ": " + lastError;
        }
        // One line per run in the summary, whatever the FMU wrote.
        std::replace_if(
            message.begin(), message.end(),
            [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
        std::fprintf(stderr, "cosim: run %s failed: %s\n", run.name.c_str(), message.c_str());
        result.summaryRow =
            failedSummaryRow(run.name, message, columns_.size(), options_.summaryStatistics);
        result.failed = true;
        ++failed_;
        if (fatal) {
            // No call into the FMU is allowed after fmi2Fatal, in any instance.
            std::lock_guard<std::mutex> lock(fatalLock_);
            if (fatalRun_.empty()) {
                fatalRun_ = run.name;
            }
            stop_ = SIGABRT;
        }
    }
    result.done = true;
    ++done_;
}

void Study::runRows(std::vector<std::size_t> rows, std::size_t jobs) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        while (stop_.load() == 0) {
            const std::size_t k = next.fetch_add(1);
            if (k >= rows.size()) {
                return;
            }
            runRow(rows[k]);
        }
    };
    const std::size_t before = done_;
    StudyProgress progress(rows.size());
    std::vector<std::thread> threads;
    jobs = std::max<std::size_t>(1, std::min(jobs, rows.size()));
    for (std::size_t t = 0; t < jobs; ++t) {
        threads.emplace_back(work);
    }
    // The main thread watches for a signal and shows the progress until the
    // workers are done.
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    std::thread joiner([&] {
        for (std::thread& thread : threads) {
            thread.join();
        }
        std::lock_guard<std::mutex> hold(lock);
        finished = true;
        wake.notify_one();
    });
    {
        std::unique_lock<std::mutex> hold(lock);
        while (!wake.wait_for(hold, std::chrono::milliseconds(100), [&] { return finished; })) {
            if (const int signal = interruption.load()) {
                stop_ = signal;
            }
            progress.show(done_ - before, failed_, false);
        }
    }
    joiner.join();
    progress.show(done_ - before, failed_, true);
}

void Study::writeSummary(const std::vector<std::string>& gathered) {
    // Each rank's rows come as "<index> <length> <row>" one after another.
    std::vector<std::string> rows(table_.runs.size());
    for (const std::string& part : gathered) {
        std::size_t at = 0;
        while (at < part.size()) {
            const std::size_t space = part.find(' ', at);
            const std::size_t index = std::stoul(part.substr(at, space - at));
            const std::size_t space2 = part.find(' ', space + 1);
            const std::size_t length = std::stoul(part.substr(space + 1, space2 - space - 1));
            rows[index] = part.substr(space2 + 1, length);
            at = space2 + 1 + length;
        }
    }
    std::string text = summaryHeader(columns_, options_.summaryStatistics);
    for (const std::string& row : rows) {
        text += row;
    }
    writeFileAtomically(*options_.outputDir, "summary.csv", text);
    if (options_.plotFile) {
        plot(rows);
    }
}

// The final values of the summary's rows over the runs file's column
// --plot-x: a point per successful run with a value in that column.
void Study::plot(const std::vector<std::string>& rows) {
    const std::size_t xColumn = static_cast<std::size_t>(
        std::find(table_.columns.begin(), table_.columns.end(), *options_.plotX) -
        table_.columns.begin());
    const Variable* xVariable = fmu_->description().find(*options_.plotX);
    std::string data;
    std::size_t points = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& cell = table_.runs[i].cells[xColumn];
        std::optional<double> x;
        if (xVariable != nullptr) {
            if (Result<double> value = parseValue(*xVariable, cell)) {
                x = *value;
            }
        } else {
            x = parseReal(cell);
        }
        const std::string_view row(rows[i].data(), rows[i].size() - 1); // without its '\n'
        Result<std::vector<std::string>> fields = splitFields(row, i + 2);
        if (!x || !fields || (*fields)[1] != "ok") {
            continue;
        }
        data += formatReal(*x);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            data += ',' + (*fields)[3 + c];
        }
        data += '\n';
        ++points;
    }
    if (points == 0) {
        throw Failure("--plot: no successful run has a value in the column " + *options_.plotX);
    }
    const fs::path dataFile = temporary_.path() / "plot.csv";
    std::ofstream(dataFile, std::ios::binary) << data;
    std::vector<Variable> outputs;
    for (const std::string& name : columns_) {
        outputs.push_back(*fmu_->description().find(name));
    }
    drawFinalValues(dataFile, *options_.plotX, outputs, *options_.plotFile, temporary_.path());
}

// Runs `step` at every rank and returns the worst status any rank had: 2
// for bad input, 1 for another failure. What rank 0 found, every rank
// found; a rank prints what it alone did.
int Study::agree(const std::function<void()>& step) {
    int local = 0;
    std::string message;
    try {
        step();
    } catch (const BadInput& bad) {
        local = 2;
        message = bad.what();
    } catch (const Failure& failure) {
        local = 1;
        message = failure.what();
    }
    std::string rootStatus = std::to_string(local);
    cluster_.broadcast(rootStatus);
    const int worst = cluster_.maximum(local);
    if (local != 0 && (cluster_.rank() == 0 || rootStatus == "0")) {
        std::fprintf(stderr, "cosim: %s\n", message.c_str());
    }
    return worst;
}

int Study::run() {
    files_ = shareStudyFiles(options_, cluster_);
    // From here on a rank may fail alone (its machine, its output folder):
    // the ranks agree on each step before the next. In a shared output
    // folder every rank has looked before any writes .study.
    std::string study;
    if (const int worst = agree([&] {
            fmu_ = openStudyFmu(options_, files_, cluster_, temporary_);
            validate();
            study = fingerprint(options_, files_, *fmu_);
            prepareOutputFolder(options_, table_, study);
        })) {
        return worst;
    }
    std::vector<std::size_t> rows;
    if (const int worst = agree([&] {
            writeFileAtomically(*options_.outputDir, ".study", study);
            rows = rowsToRun();
            if (!rows.empty()) {
                // The plans of the rows, made before, have refused an
                // interface the FMU lacks.
                const Result<FmuInterface> interface =
                    chooseInterface(options_, fmu_->description());
                fmu_->loadBinary(interface ? *interface : FmuInterface::coSimulation);
            }
        })) {
        return worst;
    }
    std::size_t jobs = options_.jobs.value_or(defaultJobs(cluster_));
    if (fmu_->description().canBeInstantiatedOnlyOncePerProcess && jobs > 1) {
        if (cluster_.rank() == 0) {
            std::fprintf(stderr, "cosim: note: the FMU can be instantiated only once per "
                                 "process: the runs go one at a time\n");
        }
        jobs = 1;
    }
    if (!rows.empty()) {
        runRows(std::move(rows), jobs);
    }
    return finish();
}

// This rank's rows that have no complete run file yet; the complete ones
// give their summary rows from the file.
std::vector<std::size_t> Study::rowsToRun() {
    std::vector<std::size_t> rows;
    results_.resize(table_.runs.size());
    const fs::path dir = *options_.outputDir;
    const auto rank = static_cast<std::size_t>(cluster_.rank());
    const auto ranks = static_cast<std::size_t>(cluster_.size());
    for (std::size_t i = rank; i < table_.runs.size(); i += ranks) {
        const StudyRun& run = table_.runs[i];
        const fs::path file = dir / (run.name + ".csv");
        if (options_.resume && fs::exists(file)) {
            // A run file exists only once complete; it gives the summary row.
            Result<ColumnSummary> summary =
                summarizeRunFile(readStudyFile(file, "--resume"), columns_);
            if (summary) {
                results_[i].summaryRow = summaryRow(run.name, *summary, options_.summaryStatistics);
                results_[i].done = true;
                continue;
            }
            std::fprintf(stderr, "cosim: %s: %s; the run goes again\n", file.c_str(),
                         summary.error().c_str());
        }
        rows.push_back(i);
    }
    return rows;
}

int Study::finish() {
    const auto rank = static_cast<std::size_t>(cluster_.rank());
    const auto ranks = static_cast<std::size_t>(cluster_.size());
    // Each rank's rows for the summary; the study is complete when every rank
    // finished all of its own.
    bool complete = true;
    bool anyFailed = false;
    std::string mine;
    for (std::size_t i = rank; i < table_.runs.size(); i += ranks) {
        const RowResult& result = results_[i];
        complete = complete && result.done;
        anyFailed = anyFailed || result.failed;
        mine += std::to_string(i) + ' ' + std::to_string(result.summaryRow.size()) + ' ' +
                result.summaryRow;
    }
    const bool everyRankComplete = cluster_.maximum(complete ? 0 : 1) == 0;
    if (!everyRankComplete) {
        if (!fatalRun_.empty()) {
            std::fprintf(stderr,
                         "cosim: run %s: the FMU reported fmi2Fatal, after which it may not be "
                         "called again: the study stops; --resume goes on with it\n",
                         fatalRun_.c_str());
        } else if (interruption.load() != 0) {
            std::fprintf(stderr, "cosim: interrupted by %s; --resume goes on with the study\n",
                         strsignal(interruption.load()));
        } else if (!complete) {
            std::fprintf(stderr, "cosim: the study stopped; --resume goes on with it\n");
        }
        // The ranks still meet for the gather that every rank expects.
        return 1;
    }
    const std::vector<std::string> gathered = cluster_.gather(mine);
    int status = anyFailed ? 1 : 0;
    if (cluster_.rank() == 0) {
        try {
            writeSummary(gathered);
        } catch (const Failure& failure) {
            std::fprintf(stderr, "cosim: %s\n", failure.what());
            status = 1;
        }
    }
    return cluster_.maximum(status);
}

} // namespace

int runStudy(const Options& options) {
    std::signal(SIGINT, interruptStudy);
    std::signal(SIGTERM, interruptStudy);
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<Cluster> cluster;
    try {
        cluster = joinCluster();
    } catch (const Failure& failure) {
        std::fprintf(stderr, "cosim: %s\n", failure.what());
        return 2;
    }
    int status = 0;
    std::string message;
    try {
        Study study(options, *cluster);
        status = study.run();
    } catch (const BadInput& bad) {
        status = 2;
        message = bad.what();
    } catch (const Failure& failure) {
        status = 1;
        message = failure.what();
    } catch (const std::bad_alloc&) {
        status = 1;
        message = "out of memory";
    } catch (const std::exception& error) {
        status = 1;
        message = error.what();
    }
    // Rank 0 read the files, and every rank failed the same way on them.
    if (!message.empty() && cluster->rank() == 0) {
        std::fprintf(stderr, "cosim: %s\n", message.c_str());
    }
    return status;
}

} // namespace cosim
