/*
 * Runs an FMU once for each row of a runs file, spread over the ranks of a cluster and the threads
 * of each rank, and joins the results in summary.csv. Rank 0 reads the files and broadcasts them,
 * so each rank builds the same table and can pick its share of rows by number alone. Study::run()
 * goes in steps whose outcome the ranks agree on; then worker threads take rows from a shared
 * counter, and finish() gathers the summary rows at rank 0. Complete run files and a fingerprint
 * in .study stay in the output folder, which lets --resume skip finished runs.
 */
#include "study.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
#include <sstream>
#include <thread>

#include "archive.h"
#include "atomic_file.h"
#include "cluster.h"
#include "drivers.h"
#include "failure.h"
#include "input_table.h"
#include "numbers.h"
#include "opened_fmu.h"
#include "output_sink.h"
#include "plot.h"
#include "study_hash.h"
#include "study_summary.h"
#include "study_table.h"
#include "values.h"

namespace cosim {

namespace fs = std::filesystem;

namespace {

// Bad study input: exit status 2.
class BadInput : public Failure {
  public:
    using Failure::Failure;
};

// Set by the first SIGINT or SIGTERM; the runs in flight stop between two
// steps and the study ends without its summary, for --resume to finish.
std::atomic<int> interruption{0};
// A signal handler may touch an atomic only if it is lock-free; with a hidden lock, it could wait
// for the very thread it interrupted.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void interruptStudy(int signal) {
    interruption.store(signal);
    // The next signal of the same kind gets the default action and ends the process without
    // waiting for the runs.
    std::signal(signal, SIG_DFL);
}

// Failures here are BadInput, hence exit status 2. An empty file is no failure and gives an empty
// string.
std::string readStudyFile(const fs::path& file, const std::string& label) {
    std::error_code error;
    if (fs::is_directory(file, error)) {
        throw BadInput(label + ": " + file.string() + " is a folder, not a file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw BadInput(label + ": cannot open " + file.string() + ": " + std::strerror(errno));
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw BadInput(label + ": cannot read " + file.string());
    }
    return text.str();
}

// What rank 0 reads and every rank uses: the runs file, the FMU archive (or
// nothing for an unpacked folder, which every rank reads itself) and each
// input file once, in the order the runs first name them.
struct StudyFiles {
    std::string runsText;
    bool fmuIsFolder = false;
    std::string fmuBytes;
    // inputPaths[i] names the file whose contents are inputTexts[i]; the two grow together and
    // must keep the same length.
    std::vector<std::string> inputPaths;
    std::vector<std::string> inputTexts;

    const std::string& input(const std::string& path) const {
        const auto at = std::find(inputPaths.begin(), inputPaths.end(), path);
        return inputTexts[static_cast<std::size_t>(at - inputPaths.begin())];
    }
};

fs::path folderOf(const std::string& file) {
    // A bare name such as runs.csv gives an empty path, and joining that with in.csv gives plain
    // in.csv, relative to the working directory.
    return fs::path(file).parent_path();
}

StudyFiles readStudyFiles(const Options& options) {
    StudyFiles files;
    files.runsText = readStudyFile(*options.runsFile, "--runs");
    // Parsed here only to learn which input files the runs name. The table is then dropped, and
    // validate() parses the same text again at each rank.
    Result<StudyTable> table = parseStudyCsv(files.runsText);
    if (!table) {
        throw BadInput(*options.runsFile + ": " + table.error());
    }
    auto addInput = [&](const std::string& path, const std::string& label) {
        // Several runs may share an input file; its path is compared as spelled, and the file is
        // read at the first mention.
        if (std::find(files.inputPaths.begin(), files.inputPaths.end(), path) ==
            files.inputPaths.end()) {
            files.inputTexts.push_back(readStudyFile(path, label));
            files.inputPaths.push_back(path);
        }
    };
    if (options.inputFile) {
        addInput(*options.inputFile, "--input-file");
    }
    // Input files named in the runs file are relative to that file's folder, whereas --input-file
    // is taken as given. An absolute path in a row replaces the folder when joined.
    const fs::path runsFolder = folderOf(*options.runsFile);
    for (const StudyRun& run : table->runs) {
        if (run.inputFile) {
            addInput((runsFolder / *run.inputFile).string(),
                     *options.runsFile + ": line " + std::to_string(run.line) + ": input-file");
        }
    }
    std::error_code error;
    const fs::file_status status = fs::status(options.fmu, error);
    if (error || !fs::exists(status)) {
        throw Failure(options.fmu + ": no such file or folder");
    }
    files.fmuIsFolder = fs::is_directory(status);
    if (!files.fmuIsFolder) {
        files.fmuBytes = readStudyFile(options.fmu, options.fmu);
    }
    return files;
}

// Rank 0's files, or its failure, at every rank. The failure's kind comes
// along: 2 for bad input, 1 for anything else.
StudyFiles shareStudyFiles(const Options& options, Cluster& cluster) {
    StudyFiles files;
    std::string failure;
    std::string kind = "0";
    if (cluster.rank() == 0) {
        try {
            files = readStudyFiles(options);
        } catch (const BadInput& bad) {
            // BadInput is caught ahead of its base class Failure; the other way round, the kind
            // would be "1" for both.
            failure = bad.what();
            kind = "2";
        } catch (const Failure& other) {
            failure = other.what();
            kind = "1";
        }
    }
    if (cluster.size() > 1) {
        // Rank 0 sends its outcome before it throws, since the other ranks are already waiting in
        // this call. Every rank must make the same broadcasts in the same order, and after a
        // failure no files follow.
        cluster.broadcast(kind);
        cluster.broadcast(failure);
    }
    if (kind == "2") {
        throw BadInput(failure);
    }
    if (kind == "1") {
        throw Failure(failure);
    }
    if (cluster.size() > 1) {
        // A broadcast carries a string, so the flag and the count travel as text and are parsed
        // again below.
        std::string folder = files.fmuIsFolder ? "1" : "0";
        std::string count = std::to_string(files.inputPaths.size());
        cluster.broadcast(files.runsText);
        cluster.broadcast(folder);
        cluster.broadcast(files.fmuBytes);
        cluster.broadcast(count);
        files.fmuIsFolder = folder == "1";
        const std::size_t inputs = std::stoul(count);
        // The other ranks start with empty vectors and need the slots before the loop can fill
        // them; at rank 0 the sizes already fit.
        files.inputPaths.resize(inputs);
        files.inputTexts.resize(inputs);
        for (std::size_t i = 0; i < inputs; ++i) {
            cluster.broadcast(files.inputPaths[i]);
            cluster.broadcast(files.inputTexts[i]);
        }
    }
    return files;
}

// The FMU, opened from the file at rank 0 and from rank 0's bytes at the
// others, whose machines need not see the file. The binary is loaded later,
// once it is known that there is something to run.
std::unique_ptr<OpenedFmu> openFmu(const Options& options, const StudyFiles& files,
                                   const Cluster& cluster, const TemporaryFolder& temporary) {
    // Turns loadBinary off; Study::run() loads the binary later if this rank has rows to run.
    const OpenSettings settings{false};
    // An unpacked folder is opened by path at each rank, so each machine has to see it.
    if (files.fmuIsFolder || cluster.rank() == 0) {
        return std::make_unique<OpenedFmu>(options.fmu, settings);
    }
    const fs::path archive = temporary.path() / fs::path(options.fmu).filename();
    std::ofstream out(archive, std::ios::binary);
    out.write(files.fmuBytes.data(), static_cast<std::streamsize>(files.fmuBytes.size()));
    // Closing flushes the stream, so the check below covers the last bytes as well, and the
    // archive is complete before it is opened.
    out.close();
    if (!out) {
        throw Failure("cannot write " + archive.string());
    }
    return std::make_unique<OpenedFmu>(archive.string(), settings);
}

// The hash of the files of an unpacked FMU, in the order of their paths.
std::string folderHash(const fs::path& folder) {
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path());
        }
    }
    // Directory iteration has no fixed order; without the sort, the same folder could hash
    // differently from one time to the next.
    std::sort(paths.begin(), paths.end());
    Fnv1a64 hash;
    for (const fs::path& path : paths) {
        // Relative paths keep the hash the same when the whole folder is moved elsewhere.
        const std::string relative = path.lexically_relative(folder).string();
        const std::string bytes = readStudyFile(path, "the FMU");
        // The path, a zero byte, the size, another zero byte, then the contents: the size marks
        // where a file ends, so bytes cannot shift between one file's contents and the next file's
        // name unnoticed.
        hash.add(relative).add(std::string(1, '\0')).add(std::to_string(bytes.size()));
        hash.add(std::string(1, '\0')).add(bytes);
    }
    return hex64(hash.value());
}

// DIR/.study: what the results depend on. --jobs, the number of ranks and
// the logging options change no result and are left out.
std::string fingerprint(const Options& options, const StudyFiles& files, const OpenedFmu& fmu) {
    std::string optionText;
    auto add = [&](const std::string& name, const std::string& value) {
        // The zero bytes keep neighbours apart: without them, "ab" followed by "c" would read the
        // same as "a" followed by "bc". They are added as characters, because a literal "\0" would
        // append nothing.
        optionText += name + '\0' + value + '\0';
    };
    auto time = [](const std::optional<double>& value) {
        // An option left out goes in as "-", which keeps it apart from one given with a value.
        return value ? formatReal(*value) : std::string("-");
    };
    add("--start-time", time(options.startTime));
    add("--stop-time", time(options.stopTime));
    add("--output-interval", time(options.outputInterval));
    for (const auto& [name, value] : options.startValues) {
        add("--start-value", name + '\0' + value);
    }
    for (const std::string& name : options.outputVariables) {
        add("--output-variable", name);
    }
    for (const std::string& statistic : options.summaryStatistics) {
        add("--summary", statistic);
    }
    // Only the contents count, in the order of inputPaths. A file given with --input-file may be
    // renamed between a study and its resumption.
    Fnv1a64 inputs;
    for (const std::string& text : files.inputTexts) {
        inputs.add(std::to_string(text.size())).add(std::string(1, '\0')).add(text);
    }
    // The title line matters to changeOf(), which looks for a newline followed by a key and would
    // otherwise miss the first entry.
    return "cosim study\n"
           "fmu " +
           (files.fmuIsFolder ? folderHash(fmu.folder()) : hashText(files.fmuBytes)) +
           "\n"
           "runs " +
           hashText(files.runsText) +
           "\n"
           "inputs " +
           hex64(inputs.value()) +
           "\n"
           "options " +
           hashText(optionText) + "\n";
}

// What a changed line of DIR/.study means.
std::string changeOf(const std::string& was, const std::string& now) {
    const char* parts[][2] = {{"fmu ", "the FMU"},
                              {"runs ", "the runs file"},
                              {"inputs ", "an input file"},
                              {"options ", "the options that change results"}};
    // The first entry that differs, in the order of the table above, names the change, even if
    // several differ.
    for (const auto& part : parts) {
        const std::string key = part[0];
        auto line = [&](const std::string& text) {
            const std::size_t at = text.find(std::string("\n") + key);
            // Returns the line with its leading newline but without its closing one. A missing
            // line gives an empty string and so differs from a present one.
            return at == std::string::npos ? std::string()
                                           : text.substr(at, text.find('\n', at + 1) - at);
        };
        if (line(was) != line(now)) {
            return part[1];
        }
    }
    return "the study";
}

std::size_t defaultJobs(const Cluster& cluster) {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cpus = 1;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        // Counts the processors this process may use, not those of the machine. They are split
        // among the ranks on this machine: 16 processors and 4 ranks give 4 jobs each, while 2
        // processors and 4 ranks give 0, raised to 1. If the call fails, one job remains.
        cpus = CPU_COUNT(&set);
    }
    return static_cast<std::size_t>(std::max(1, cpus / std::max(1, cluster.localSize())));
}

// The output folder, created when missing and checked to be writable, and
// its state: without --resume it must hold no study; with it, the study it
// holds must be this one.
void prepareOutputFolder(const Options& options, const StudyTable& table,
                         const std::string& study) {
    const fs::path dir = *options.outputDir;
    const std::string label = "--output-dir " + dir.string();
    std::error_code error;
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir)) {
        throw BadInput(label + ": cannot create the folder" +
                       (error ? ": " + error.message() : std::string(": a file is in the way")));
    }
    {
        std::string probe = (dir / ".probe.XXXXXX").string();
        // Creating a real file is the test, as a folder can look writable and still refuse, on a
        // read-only file system for instance. mkostemp picks a fresh name, so ranks sharing the
        // folder do not collide.
        const int fd = mkostemp(probe.data(), O_CLOEXEC);
        if (fd < 0) {
            throw BadInput(label + ": cannot write into the folder: " + std::strerror(errno));
        }
        close(fd);
        unlink(probe.c_str());
    }
    const fs::path studyFile = dir / ".study";
    // With --resume but no .study, control goes on to the check for leftovers below, so resuming
    // in an empty folder simply starts the study.
    if (options.resume && fs::exists(studyFile)) {
        const std::string was = readStudyFile(studyFile, label);
        if (was != study) {
            throw BadInput(label + ": " + changeOf(was, study) +
                           " changed since the study began; --resume goes on only with the "
                           "same; start the changed study in another folder");
        }
        return;
    }
    std::vector<std::string> present;
    if (fs::exists(studyFile)) {
        present.push_back(".study");
    }
    if (fs::exists(dir / "summary.csv")) {
        present.push_back("summary.csv");
    }
    for (const StudyRun& run : table.runs) {
        // The list stops at three names, enough for the message: with .study and summary.csv
        // present, one run file is added at most.
        if (present.size() < 3 && fs::exists(dir / (run.name + ".csv"))) {
            present.push_back(run.name + ".csv");
        }
    }
    if (!present.empty()) {
        std::string list;
        for (const std::string& name : present) {
            list += (list.empty() ? "" : ", ") + name;
        }
        throw BadInput(label + " already holds study files (" + list + ")" +
                       (options.resume ? " but no .study to resume from"
                                       : "; give --resume to go on with the study, or another "
                                         "folder"));
    }
}

// A run's file: CSV written under a temporary name in the output folder and
// renamed to DIR/<run>.csv when the run is complete, with the figures of its
// columns for the summary taken from the same rows.
class RunFile final : public OutputSink {
  public:
    // The temporary file sits in the same folder as the target, so the rename stays within one
    // file system. The sink borrows file_ and does not close it.
    RunFile(const fs::path& dir, const std::string& run)
        : temporary_(dir / ("." + run + ".csv.part")), target_(dir / (run + ".csv")),
          file_(createTemporary(temporary_)), csv_(std::in_place, file_, temporary_.string()) {}
    ~RunFile() override {
        // file_ is still set only when finish() did not get as far as closing it. The sink goes
        // first, because its destructor writes to the stream; then the partial file is removed, so
        // a failed run leaves none behind.
        if (file_ != nullptr) {
            csv_.reset();
            std::fclose(file_);
            unlink(temporary_.c_str());
        }
    }
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    void header(const std::vector<Variable>& columns) override {
        csv_->header(columns);
        summary_ = ColumnSummary(columns.size());
    }
    void row(double time, const OutputValues& values) override {
        csv_->row(time, values);
        summary_.add(values.numbers);
    }
    void finish() override {
        // If this throws, file_ is still set and the destructor closes and removes the partial
        // file.
        csv_->finish();
        csv_.reset();
        std::FILE* file = file_;
        // Cleared before the close, so that the destructor cannot close the stream a second time.
        file_ = nullptr;
        // fclose can still report a late write error, so it has to succeed before the file gets
        // its final name.
        if (std::fclose(file) != 0) {
            unlink(temporary_.c_str());
            throw Failure("cannot write " + temporary_.string() + ": " + std::strerror(errno));
        }
        renameInto(temporary_, target_);
    }
    const ColumnSummary& summary() const { return summary_; }

  private:
    // Members are initialized in this order: file_ is created from temporary_, and csv_ needs
    // file_.
    fs::path temporary_, target_;
    std::FILE* file_;
    std::optional<CsvSink> csv_;
    ColumnSummary summary_;
};

// Runs done and failed, and an estimate of the time left, on standard error:
// redrawn in place on a terminal, a line now and then otherwise.
class StudyProgress {
  public:
    explicit StudyProgress(std::size_t total)
        : total_(total), terminal_(isatty(STDERR_FILENO) == 1), began_(Clock::now()),
          last_(began_) {}

    void show(std::size_t done, std::size_t failed, bool final) {
        const Clock::time_point now = Clock::now();
        const auto every = terminal_ ? std::chrono::milliseconds(200) : std::chrono::seconds(30);
        // Nothing is shown in the first second. After that, calls closer together than 200 ms on a
        // terminal, or 30 s elsewhere, are skipped.
        if (!final && (now - began_ < std::chrono::seconds(1) || now - last_ < every)) {
            return;
        }
        // A closing line is printed only if an earlier one was, so a short study stays silent.
        if (final && !shown_) {
            return;
        }
        last_ = now;
        shown_ = true;
        const double elapsed = std::chrono::duration<double>(now - began_).count();
        std::string left = "?";
        if (done > 0) {
            // The average time per finished run, times the runs left: 4 of 10 done after 20 s is 5
            // s a run, so about 30 s remain.
            const double seconds =
                elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
            char text[32];
            std::snprintf(text, sizeof text, "%.0f s", seconds);
            left = text;
        }
        // The carriage return goes back over the previous line, and the trailing blanks cover what
        // a longer one left there. Only the final call moves on to a new line.
        std::fprintf(stderr, "%scosim: %zu of %zu runs done, %zu failed, about %s left%s",
                     terminal_ ? "\r" : "", done, total_, failed, left.c_str(),
                     terminal_ && !final ? "   " : "\n");
        std::fflush(stderr);
    }

  private:
    using Clock = std::chrono::steady_clock;
    std::size_t total_;
    bool terminal_;
    bool shown_ = false;
    Clock::time_point began_, last_;
};

// One per row of the table. A run that was stopped keeps done false, which is how finish() sees
// that the study is incomplete; a failed run is done as well as failed.
struct RowResult {
    bool done = false;   // has its summary row
    bool failed = false; // the row is a failure's
    std::string summaryRow;
};

// One rank's part of the study. While the workers run, they share the table, the input tables and
// the opened FMU for reading; what they change is either atomic, guarded by fatalLock_, or a
// results_ element of their own.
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
    void plot(const std::string& summaryText);

    const Options& options_;
    Cluster& cluster_;
    StudyFiles files_;
    StudyTable table_;
    // Declared before fmu_ and so destroyed after it, as the archive a rank opens may lie in this
    // folder.
    TemporaryFolder temporary_;
    std::unique_ptr<OpenedFmu> fmu_;
    std::map<std::string, InputTable> inputTables_;
    std::vector<std::string> columns_; // of the run files, after "time"
    // Indexed by row of the whole table and sized before the threads start. Each worker writes
    // just the elements of the rows it took, so no lock is needed.
    std::vector<RowResult> results_;
    // A signal's number, or SIGABRT after fmi2Fatal: the runs in flight end
    // between two steps and no new one starts.
    std::atomic<int> stop_{0};
    std::atomic<std::size_t> done_{0}, failed_{0};
    std::mutex fatalLock_;
    // Written under fatalLock_; finish() reads it without the lock, after the workers have been
    // joined.
    std::string fatalRun_;
};

// Called twice per run: validate() builds each plan to check it and drops it, and runRow() builds
// it again when the run starts, so the plans of a large study are not all held at once.
Plan planFor(const Options& options, const StudyRun& run, const ModelDescription& description,
             const std::map<std::string, InputTable>& tables) {
    const Options runOptions = optionsForRun(options, run, folderOf(*options.runsFile));
    std::optional<InputTable> table;
    if (runOptions.inputFile) {
        // The plan gets a copy, so the tables in the map stay whole for other runs that use the
        // same file. The key must be spelled as readStudyFiles() spelled it.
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
    const ModelDescription& description = fmu_->description();
    // The columns are bound to the model's variables before any plan is made from the rows.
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
        // The columns come from the first plan that has outputs, and the summary uses this one
        // list for all runs.
        if (columns_.empty()) {
            for (const Variable& variable : plan.outputs) {
                columns_.push_back(variable.name);
            }
        }
    }
    if (options_.plotFile) {
        const auto column =
            std::find(table_.columns.begin(), table_.columns.end(), *options_.plotX);
        // These two columns hold names, which cannot be placed on an axis.
        if (column == table_.columns.end() || *column == "run" || *column == "input-file") {
            throw BadInput("--plot-x " + *options_.plotX +
                           ": the runs file has no column of numbers by that name");
        }
        if (columns_.empty()) {
            throw BadInput("--plot: there is no output variable to draw");
        }
        // Only rank 0 draws, so the other machines need no gnuplot.
        if (cluster_.rank() == 0) {
            requireGnuplot();
        }
    }
}

// Ends in one of three ways: success gives a summary row, failure gives a failure row, and a run
// stopped by a signal gives neither. Exceptions of type Failure end here, so one bad run does not
// stop the others.
void Study::runRow(std::size_t index) {
    const StudyRun& run = table_.runs[index];
    RowResult& result = results_[index];
    std::string lastError;
    RunControl control;
    control.run = "run " + run.name;
    control.logFmiCalls = options_.logFmiCalls;
    // The run watches stop_ rather than the signal flag, so that a fatal report from another run
    // stops it too.
    control.interruption = &stop_;
    control.lastError = &lastError;
    RunOutcome outcome;
    std::optional<ColumnSummary> summary;
    try {
        const Plan plan = planFor(options_, run, fmu_->description(), inputTables_);
        RunFile file(*options_.outputDir, run.name);
        outcome = simulate(*fmu_, plan, file, control);
        if (outcome.ok()) {
            // Copied out now, because the file object is gone at the end of this block.
            summary = file.summary();
        }
    } catch (const Failure& failure) {
        // Also covers a run file that could not be created, in which case simulate() was not
        // reached.
        outcome.end = RunEnd::failed;
        outcome.message = failure.what();
    }
    const bool fatal = fmu_->fmi2().fatalReported();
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
        std::fprintf(stderr, "cosim: run %s failed: %s\n", run.name.c_str(), message.c_str());
        // The number of columns is passed along so that a failure's row can match the width of the
        // others.
        result.summaryRow =
            failedSummaryRow(run.name, message, columns_.size(), options_.summaryStatistics);
        result.failed = true;
        ++failed_;
        if (fatal) {
            // No call into the FMU is allowed after fmi2Fatal, in any instance.
            std::lock_guard<std::mutex> lock(fatalLock_);
            // Several runs may get here at once; the first one keeps its name in the message.
            if (fatalRun_.empty()) {
                fatalRun_ = run.name;
            }
            // Any value but zero keeps the workers from taking new rows; this one stands for the
            // fatal report.
            stop_ = SIGABRT;
        }
    }
    // Set for failures too, so a study with failed runs still gets its summary. Having no run
    // file, a failed run goes again under --resume.
    result.done = true;
    ++done_;
}

void Study::runRows(std::vector<std::size_t> rows, std::size_t jobs) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        while (stop_.load() == 0) {
            // fetch_add hands each position to exactly one worker. Idle workers push the counter
            // past the end, which does no harm as the result is checked before use.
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
    // No more threads than rows, and at least one.
    jobs = std::max<std::size_t>(1, std::min(jobs, rows.size()));
    for (std::size_t t = 0; t < jobs; ++t) {
        threads.emplace_back(work);
    }
    // The main thread watches for a signal and shows the progress until the
    // workers are done.
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    // Joining blocks, so a thread of its own does it and leaves the main thread free to poll. The
    // flag is set under the lock, which keeps the wake-up from slipping in between the main
    // thread's check and its wait.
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
        // wait_for returns false when 100 ms pass without an end, and the body then runs once; it
        // returns true as soon as the flag is set.
        while (!wake.wait_for(hold, std::chrono::milliseconds(100), [&] { return finished; })) {
            if (const int signal = interruption.load()) {
                // The handler only sets the global flag; here it reaches the runs, at most about
                // 100 ms later.
                stop_ = signal;
            }
            progress.show(done_ - before, failed_, false);
        }
    }
    // Must come before the lock, the condition variable and the thread list go out of scope, as
    // the joiner uses all three.
    joiner.join();
    progress.show(done_ - before, failed_, true);
}

void Study::writeSummary(const std::vector<std::string>& gathered) {
    // Each rank's rows come as "<index> <length> <row>" one after another.
    std::vector<std::string> rows(table_.runs.size());
    for (const std::string& part : gathered) {
        std::size_t at = 0;
        while (at < part.size()) {
            // With "0 5 a,ok" and a newline, then "2 5 b,ok" and a newline, the first pass finds
            // index 0 and length 5, takes the five characters from position 4 and goes on at 9.
            // Going by length, a row may contain blanks and newlines.
            const std::size_t space = part.find(' ', at);
            const std::size_t index = std::stoul(part.substr(at, space - at));
            const std::size_t space2 = part.find(' ', space + 1);
            const std::size_t length = std::stoul(part.substr(space + 1, space2 - space - 1));
            rows[index] = part.substr(space2 + 1, length);
            at = space2 + 1 + length;
        }
    }
    std::string text = summaryHeader(columns_, options_.summaryStatistics);
    // Joined by row index, so the summary follows the runs file whichever rank or thread did the
    // work.
    for (const std::string& row : rows) {
        text += row;
    }
    // Written before the plot, so a plot that fails leaves a finished summary.csv.
    writeFileAtomically(*options_.outputDir, "summary.csv", text);
    if (options_.plotFile) {
        plot(text);
    }
}

void Study::plot(const std::string& summaryText) {
    // validate() has made sure that the column exists, so the search cannot run off the end.
    const std::size_t xColumn = static_cast<std::size_t>(
        std::find(table_.columns.begin(), table_.columns.end(), *options_.plotX) -
        table_.columns.begin());
    // Null when the column is no variable of the model; its cells are then read as plain numbers.
    const Variable* xVariable = fmu_->description().find(*options_.plotX);
    std::string data;
    std::size_t line = 0;
    std::size_t start = 0;
    std::size_t points = 0;
    while (start < summaryText.size()) {
        // Relies on each row being one line with a newline at its end, since line numbers are
        // turned into run numbers below.
        const std::size_t end = summaryText.find('\n', start);
        const std::string_view text(summaryText.data() + start, end - start);
        start = end + 1;
        if (line++ == 0) {
            continue;
        }
        const StudyRun& run = table_.runs[line - 2];
        const std::string& cell = run.cells[xColumn];
        std::optional<double> x;
        if (xVariable != nullptr) {
            Result<double> value = parseValue(*xVariable, cell);
            if (value) {
                x = *value;
            }
        } else {
            x = parseReal(cell);
        }
        Result<std::vector<std::string>> fields = splitFields(text, line);
        // Failed runs, and rows whose x value cannot be read, give no point.
        if (!x || !fields || (*fields)[1] != "ok") {
            continue;
        }
        data += formatReal(*x);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            // Three fields come before the values, so column 0 is field 3.
            data += ',' + (*fields)[3 + c];
        }
        data += '\n';
        ++points;
    }
    if (points == 0) {
        throw Failure("--plot: no successful run has a value in the column " + *options_.plotX);
    }
    const fs::path dataFile = temporary_.path() / "plot.csv";
    // The unnamed stream is destroyed at the end of the statement, which closes the file before it
    // is drawn from.
    std::ofstream(dataFile, std::ios::binary) << data;
    std::vector<Variable> outputs;
    for (const std::string& name : columns_) {
        // The names in columns_ came from plans made with this same description, so each is
        // expected to be found.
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
    // Exceptions are caught above because both cluster calls below need every rank, the failed
    // ones included. The broadcast replaces each rank's text with rank 0's status.
    std::string rootStatus = std::to_string(local);
    cluster_.broadcast(rootStatus);
    const int worst = cluster_.maximum(local);
    // If rank 0 succeeds and rank 2 fails with 1, rank 2 prints and all ranks return 1. If rank 0
    // fails as well, it alone prints, so a shared error appears once.
    if (local != 0 && (cluster_.rank() == 0 || rootStatus == "0")) {
        std::fprintf(stderr, "cosim: %s\n", message.c_str());
    }
    return worst;
}

int Study::run() {
    // Needs no agree(): a failure of rank 0 is thrown alike at every rank, and runStudy() prints
    // it once.
    files_ = shareStudyFiles(options_, cluster_);
    // From here on a rank may fail alone (its machine, its output folder):
    // the ranks agree on each step before the next. In a shared output
    // folder every rank has looked before any writes .study.
    std::string study;
    if (const int worst = agree([&] {
            // Each call uses the results of those before: validate() needs the description, the
            // fingerprint needs the opened FMU, and the folder check needs the table and the
            // fingerprint.
            fmu_ = openFmu(options_, files_, cluster_, temporary_);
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
                // Skipped when nothing is left to run, so finishing an already complete study
                // needs no binary. It is loaded before the workers start, as they share it.
                fmu_->loadBinary();
            }
        })) {
        return worst;
    }
    std::size_t jobs = options_.jobs.value_or(defaultJobs(cluster_));
    // The limit is per process and each rank is one, so the ranks still work side by side.
    if (fmu_->description().canBeInstantiatedOnlyOncePerProcess && jobs > 1) {
        if (cluster_.rank() == 0) {
            std::fprintf(stderr, "cosim: note: the FMU can be instantiated only once per "
                                 "process: the runs go one at a time\n");
        }
        jobs = 1;
    }
    // A rank may have no rows, because they are complete or because there are more ranks than
    // runs. It still goes on to finish(), where every rank is needed.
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
    // Rows are dealt out in turn: with 3 ranks and 7 runs, rank 0 takes rows 0, 3 and 6, and rank
    // 1 takes rows 1 and 4. finish() has to use the same stride.
    for (std::size_t i = rank; i < table_.runs.size(); i += ranks) {
        const StudyRun& run = table_.runs[i];
        const fs::path file = dir / (run.name + ".csv");
        if (options_.resume && fs::exists(file)) {
            // A run file exists only once complete; it gives the summary row.
            Result<ColumnSummary> summary =
                summarizeRunFile(readStudyFile(file, "--resume"), columns_);
            // A file that cannot be summarized is not fatal: its run goes again and replaces it.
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
        // The length is in bytes and covers the row exactly as stored; writeSummary() depends on
        // this format.
        mine += std::to_string(i) + ' ' + std::to_string(result.summaryRow.size()) + ' ' +
                result.summaryRow;
    }
    // One unfinished rank makes the maximum 1 everywhere, so all ranks take the same branch and
    // either all of them gather or none does.
    const bool everyRankComplete = cluster_.maximum(complete ? 0 : 1) == 0;
    if (!everyRankComplete) {
        // Set only at the rank where the report came in, so that rank prints the message.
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
        // Caught here so that rank 0 still reaches the last maximum(), where the other ranks are
        // waiting for it.
        try {
            writeSummary(gathered);
        } catch (const Failure& failure) {
            std::fprintf(stderr, "cosim: %s\n", failure.what());
            status = 1;
        }
    }
    // Gives every rank the same exit status: 1 if a run failed anywhere or the summary could not
    // be written.
    return cluster_.maximum(status);
}

} // namespace

// Returns 0 when every run succeeded, 2 for bad input or a cluster that cannot be joined, and 1
// for other failures.
int runStudy(const Options& options) {
    std::signal(SIGINT, interruptStudy);
    std::signal(SIGTERM, interruptStudy);
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<Cluster> cluster;
    try {
        // Has its own try block, because without a cluster there is no rank to decide who prints.
        cluster = joinCluster();
    } catch (const Failure& failure) {
        std::fprintf(stderr, "cosim: %s\n", failure.what());
        return 2;
    }
    int status = 0;
    std::string message;
    try {
        // Lives inside the block while the cluster lives outside it, so the study, which holds a
        // reference to the cluster, is destroyed first.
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
