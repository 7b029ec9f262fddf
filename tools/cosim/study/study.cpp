#include "study/study.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "base/failure.h"
#include "fmi/archive.h"
#include "output/plot.h"
#include "plan/input_table.h"
#include "plan/plan.h"
#include "study/agreement.h"
#include "study/atomic_file.h"
#include "study/cluster.h"
#include "study/files.h"
#include "study/folder.h"
#include "study/model.h"
#include "study/pool.h"
#include "study/progress.h"
#include "study/runs_table.h"
#include "study/summary.h"
#include "study/summary_bytes.h"
#include "study/summary_file.h"

namespace cosim {

namespace fs = std::filesystem;

namespace {

bool sameNames(const std::vector<Variable>& a, const std::vector<Variable>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Variable& x, const Variable& y) { return x.name == y.name; });
}

class Study {
  public:
    Study(const Options& options, const RunControl& control, Cluster& cluster)
        : options_(options), control_(control), cluster_(cluster) {}

    int run();

  private:
    bool mine(std::size_t index) const {
        return index % static_cast<std::size_t>(cluster_.size()) ==
               static_cast<std::size_t>(cluster_.rank());
    }
    int interruption() const {
        return control_.interruption != nullptr ? control_.interruption->load() : 0;
    }
    void validate();
    std::vector<std::size_t> rowsToRun();
    void runRows(const std::vector<std::size_t>& rows, std::size_t jobs);
    void runRow(std::size_t index);
    int finish();
    std::vector<RunSummary> gatherSummaries();

    const Options& options_;
    const RunControl& control_;
    Cluster& cluster_;
    StudyFiles files_;
    StudyTable table_;
    TemporaryFolder temporary_;
    std::unique_ptr<StudyModel> model_;
    std::vector<Variable> columns_; // of the run files, after "time"
    // Made once when the study is checked, for this rank's rows; each is
    // dropped when its run starts. The plans hold no input table: each
    // input file's table, bound to the model's inputs, is kept once, and a
    // run takes a copy of its own when it starts, so that only the runs in
    // flight hold one.
    std::vector<std::optional<RunPlan>> plans_;
    std::vector<const InputTable*> planTables_;
    std::map<std::string, InputTable> boundTables_;
    // This rank's runs that have their summary row.
    std::vector<std::optional<RunSummary>> summaries_;
    // A signal's number, or SIGABRT after a fatal status: the runs in flight end
    // between two steps and no new one starts.
    std::atomic<int> stop_{0};
    std::atomic<std::size_t> done_{0}, failed_{0};
    std::mutex fatalLock_;
    std::string fatalRun_;
};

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
    // A model with errors refuses every run, as it refuses one.
    model_->check(cluster_.rank() == 0);
    const ColumnLookup lookup = [this](const std::string& column) {
        return model_->column(column);
    };
    if (Result<bool> bound = bindStudyColumns(table_, lookup); !bound) {
        throw BadInput(runsFile + ": " + bound.error());
    }
    std::map<std::string, InputTable> inputTables;
    for (std::size_t i = 0; i < files_.inputPaths.size(); ++i) {
        Result<InputTable> read = parseInputCsv(files_.inputTexts[i]);
        if (!read) {
            throw BadInput(files_.inputPaths[i] + ": " + read.error());
        }
        inputTables.emplace(files_.inputPaths[i], std::move(*read));
    }
    // Every run's plan, before any run starts: a bad row refuses the study
    // at every rank alike.
    plans_.resize(table_.runs.size());
    planTables_.resize(table_.runs.size(), nullptr);
    const fs::path runsFolder = folderOf(runsFile);
    for (std::size_t i = 0; i < table_.runs.size(); ++i) {
        const StudyRun& run = table_.runs[i];
        const Options runOptions = optionsForRun(options_, run, runsFolder);
        std::optional<InputTable> inputTable;
        if (runOptions.inputFile) {
            inputTable = inputTables.at(*runOptions.inputFile);
        }
        Result<RunPlan> plan = model_->plan(runOptions, std::move(inputTable));
        if (!plan) {
            throw BadInput(runsFile + ": line " + std::to_string(run.line) + ": run '" + run.name +
                           "': " + plan.error());
        }
        if (i == 0) {
            // What a single run would warn of, such as outputs left out of
            // the columns, once for the study.
            if (cluster_.rank() == 0) {
                for (const std::string& warning : plan->warnings()) {
                    std::fprintf(stderr, "cosim: warning: %s\n", warning.c_str());
                }
                for (const std::string& note : plan->notes()) {
                    std::fprintf(stderr, "cosim: note: %s\n", note.c_str());
                }
            }
            for (const Variable& variable : plan->outputs()) {
                // The summary's figures are numbers.
                if (kindOf(variable.type) != ValueKind::number) {
                    throw BadInput("output '" + variable.name + "': a study's summary takes no " +
                                   fmi3Name(variable.type) + " variables");
                }
                columns_.push_back(variable);
            }
        } else if (!sameNames(plan->outputs(), columns_)) {
            // A structural parameter can change the columns of a run.
            throw BadInput(runsFile + ": line " + std::to_string(run.line) + ": run '" + run.name +
                           "' writes other columns than run '" + table_.runs[0].name +
                           "' (its arrays are sized otherwise), and a study's summary takes "
                           "the same columns from every run");
        }
        if (runOptions.inputFile) {
            // The same file binds the same way for every run.
            const auto kept =
                boundTables_.try_emplace(*runOptions.inputFile, std::move(plan->inputTable()))
                    .first;
            plan->inputTable() = InputTable();
            planTables_[i] = &kept->second;
        }
        if (mine(i)) {
            plans_[i] = std::move(*plan);
        }
    }
    if (options_.plotFile) {
        const auto column =
            std::find(table_.columns.begin(), table_.columns.end(), *options_.plotX);
        // A String's or a Binary's start values are no numbers to draw over.
        const Result<ColumnVariable> xColumn = model_->column(*options_.plotX);
        const Variable* x = xColumn ? xColumn->variable : nullptr;
        if (column == table_.columns.end() || *column == "run" || *column == "input-file" ||
            (x != nullptr && kindOf(x->type) != ValueKind::number)) {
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
    std::optional<RunPlan> plan = std::move(plans_[index]);
    plans_[index].reset();
    std::string lastError;
    RunControl control = control_;
    control.run = "run " + run.name;
    control.interruption = &stop_;
    control.lastError = &lastError;
    RunOutcome outcome;
    std::optional<ColumnSummary> figures;
    try {
        if (planTables_[index] != nullptr) {
            plan->inputTable() = *planTables_[index];
        }
        RunFile file(*options_.outputDir, run.name);
        outcome = model_->simulate(*plan, file, control);
        if (outcome.ok()) {
            figures = file.summary();
        }
    } catch (const Failure& failure) {
        outcome.end = RunEnd::failed;
        outcome.message = failure.what();
    }
    const bool fatal = model_->fatalStatus() != nullptr;
    if (!outcome.ok() && stop_.load() != 0 && !fatal) {
        return; // stopped, not failed: --resume runs it
    }
    if (outcome.ok()) {
        summaries_[index] = successSummary(*figures, options_.summaryStatistics);
    } else {
        std::string message = outcome.message;
        // A refused set quotes the FMU's message already.
        const std::string quoted = ": " + lastError;
        if (!lastError.empty() &&
            (message.size() < quoted.size() ||
             message.compare(message.size() - quoted.size(), quoted.size(), quoted) != 0)) {
            message += quoted;
        }
        RunSummary summary = failureSummary(std::move(message));
        std::fprintf(stderr, "cosim: run %s failed: %s\n", run.name.c_str(),
                     summary.message.c_str());
        summaries_[index] = std::move(summary);
        ++failed_;
        if (fatal) {
            // No call into the FMU is allowed after a fatal status, in any
            // instance.
            std::lock_guard<std::mutex> lock(fatalLock_);
            if (fatalRun_.empty()) {
                fatalRun_ = run.name;
            }
            stop_ = SIGABRT;
        }
    }
    ++done_;
}

void Study::runRows(const std::vector<std::size_t>& rows, std::size_t jobs) {
    const std::size_t before = done_;
    StudyProgress progress(rows.size());
    runOnThreads(
        rows.size(), jobs, [&](std::size_t k) { runRow(rows[k]); }, stop_,
        [&](bool last) {
            if (const int signal = interruption()) {
                stop_ = signal;
            }
            progress.show(done_ - before, failed_, last);
        });
}

int Study::run() {
    files_ = shareStudyFiles(options_, cluster_);
    // From here on a rank may fail alone (its machine, its output folder):
    // the ranks agree on each step before the next. In a shared output
    // folder every rank has looked before any writes .study.
    std::string study;
    if (const int worst = agree(cluster_, [&] {
            model_ =
                openStudyModel(options_, studyModelPath(options_, files_, cluster_, temporary_));
            validate();
            study = fingerprint(options_, files_, model_->fingerprint(files_));
            prepareOutputFolder(options_, table_, study);
        })) {
        return worst;
    }
    std::vector<std::size_t> rows;
    if (const int worst = agree(cluster_, [&] {
            writeFileAtomically(*options_.outputDir, ".study", study);
            rows = rowsToRun();
            if (!rows.empty()) {
                // The plans of the rows have refused an interface an FMU
                // lacks.
                model_->load(*plans_[rows.front()]);
            }
        })) {
        return worst;
    }
    std::size_t jobs = options_.jobs.value_or(std::max<std::size_t>(
        1, usableProcessors() / static_cast<std::size_t>(std::max(1, cluster_.localSize()))));
    if (model_->onlyOncePerProcess() && jobs > 1) {
        if (cluster_.rank() == 0) {
            std::fprintf(stderr,
                         "cosim: note: %s can be instantiated only once per process: the runs "
                         "go one at a time\n",
                         namesSystem(options_.fmu) ? "an FMU of the system" : "the FMU");
        }
        jobs = 1;
    }
    if (!rows.empty()) {
        runRows(rows, jobs);
    }
    return finish();
}

// This rank's rows that have no complete run file yet; the complete ones
// give their summaries from the file.
std::vector<std::size_t> Study::rowsToRun() {
    std::vector<std::size_t> rows;
    summaries_.resize(table_.runs.size());
    const fs::path dir = *options_.outputDir;
    for (std::size_t i = 0; i < table_.runs.size(); ++i) {
        if (!mine(i)) {
            continue;
        }
        const fs::path file = dir / (table_.runs[i].name + ".csv");
        if (options_.resume && fs::exists(file)) {
            // A run file exists only once complete; it gives the summary.
            Result<ColumnSummary> figures =
                summarizeRunFile(readStudyFile(file, "--resume"), columns_);
            if (figures) {
                summaries_[i] = successSummary(*figures, options_.summaryStatistics);
                plans_[i].reset();
                continue;
            }
            std::fprintf(stderr, "cosim: %s: %s; the run goes again\n", file.c_str(),
                         figures.error().c_str());
        }
        rows.push_back(i);
    }
    return rows;
}

// Every run's summary at rank 0, in the order of the runs file: its own as
// they are, the other ranks' sent as bytes. Elsewhere nothing.
std::vector<RunSummary> Study::gatherSummaries() {
    std::vector<NumberedSummary> own;
    if (cluster_.rank() != 0) {
        for (std::size_t i = 0; i < summaries_.size(); ++i) {
            if (summaries_[i]) {
                own.push_back({i, std::move(*summaries_[i])});
            }
        }
    }
    const std::vector<std::string> gathered = cluster_.gather(encodeSummaries(own));
    if (cluster_.rank() != 0) {
        return {};
    }
    for (std::size_t from = 1; from < gathered.size(); ++from) {
        Result<std::vector<NumberedSummary>> decoded = decodeSummaries(gathered[from]);
        if (!decoded) {
            throw Failure("rank " + std::to_string(from) + ": " + decoded.error());
        }
        for (NumberedSummary& numbered : *decoded) {
            if (numbered.index >= summaries_.size()) {
                throw Failure("rank " + std::to_string(from) + " sent the summary of run " +
                              std::to_string(numbered.index + 1) + " of " +
                              std::to_string(summaries_.size()));
            }
            summaries_[numbered.index] = std::move(numbered.summary);
        }
    }
    std::vector<RunSummary> all;
    for (std::size_t i = 0; i < summaries_.size(); ++i) {
        if (!summaries_[i]) {
            throw Failure("no rank sent the summary of run " + table_.runs[i].name);
        }
        all.push_back(std::move(*summaries_[i]));
    }
    return all;
}

int Study::finish() {
    // The study is complete when every rank finished all of its own runs.
    bool complete = true;
    bool anyFailed = false;
    for (std::size_t i = 0; i < table_.runs.size(); ++i) {
        if (mine(i)) {
            complete = complete && summaries_[i].has_value();
            anyFailed = anyFailed || (summaries_[i] && !summaries_[i]->ok());
        }
    }
    const bool everyRankComplete = cluster_.maximum(complete ? 0 : 1) == 0;
    if (!everyRankComplete) {
        if (!fatalRun_.empty()) {
            std::fprintf(stderr,
                         "cosim: run %s: the FMU reported %s, after which it may not be called "
                         "again: the study stops; --resume goes on with it\n",
                         fatalRun_.c_str(), model_->fatalStatus());
        } else if (interruption() != 0) {
            std::fprintf(stderr, "cosim: interrupted by %s; --resume goes on with the study\n",
                         strsignal(interruption()));
        } else if (!complete) {
            std::fprintf(stderr, "cosim: the study stopped; --resume goes on with it\n");
        }
        return 1;
    }
    int status = anyFailed ? 1 : 0;
    try {
        const std::vector<RunSummary> summaries = gatherSummaries();
        if (cluster_.rank() == 0) {
            writeSummaryFile(*options_.outputDir, table_, columns_, options_.summaryStatistics,
                             summaries);
            if (options_.plotFile) {
                const Result<ColumnVariable> x = model_->column(*options_.plotX);
                plotFinalValues(table_, x ? x->variable : nullptr, *options_.plotX, columns_,
                                summaries, *options_.plotFile, temporary_.path());
            }
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "cosim: %s\n", failure.what());
        status = 1;
    }
    return cluster_.maximum(status);
}

} // namespace

int runStudy(const Options& options, const RunControl& control) {
    std::unique_ptr<Cluster> cluster;
    try {
        cluster = joinCluster();
    } catch (const Failure& failure) {
        std::fprintf(stderr, "cosim: %s\n", failure.what());
        return 2;
    }
    int status = 0;
    std::string message;
    if (const int thrown = statusOf(
            [&] {
                Study study(options, control, *cluster);
                status = study.run();
            },
            message)) {
        status = thrown;
    }
    // Rank 0 read the files, and every rank failed the same way on them.
    if (!message.empty() && cluster->rank() == 0) {
        std::fprintf(stderr, "cosim: %s\n", message.c_str());
    }
    return status;
}

} // namespace cosim
