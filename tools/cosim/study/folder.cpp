/*
 * Checks the output folder before a study starts, then lets each run write its CSV under a hidden
 * temporary name and rename it when complete. A RunFile passes each row both to the CSV and to the
 * column summary; header comes first, then the rows, then finish. file_ carries the state: it is
 * non-null until finish takes it over, and a RunFile destroyed before that deletes its partial
 * file.
 */
#include "study/folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/failure.h"
#include "study/atomic_file.h"
#include "study/files.h"

namespace cosim {

namespace fs = std::filesystem;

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
        // Creating a file is the real test, since permission bits do not show a read-only mount.
        // The random suffix keeps simultaneous probes apart.
        std::string probe = (dir / ".probe.XXXXXX").string();
        const int fd = mkostemp(probe.data(), O_CLOEXEC);
        if (fd < 0) {
            throw BadInput(label + ": cannot write into the folder: " + std::strerror(errno));
        }
        close(fd);
        unlink(probe.c_str());
    }
    const fs::path studyFile = dir / ".study";
    // With --resume but no .study, control goes on to the checks below, so an empty folder simply
    // starts a new study.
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
        // At most three names are listed: with .study and summary.csv present, one run file is
        // added and the remaining runs are not looked up.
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

// Members are initialised in the order the class declares them; csv_ uses file_ and temporary_, so
// it must stay declared after both.
RunFile::RunFile(const fs::path& dir, const std::string& run)
    : temporary_(dir / ("." + run + ".csv.part")), target_(dir / (run + ".csv")),
      file_(createTemporary(temporary_)), csv_(std::in_place, file_, temporary_.string()) {}

RunFile::~RunFile() {
    if (file_ != nullptr) {
        csv_.reset();
        std::fclose(file_);
        unlink(temporary_.c_str());
    }
}

void RunFile::header(const std::vector<Variable>& columns) {
    csv_->header(columns);
    std::vector<VariableType> types;
    for (const Variable& column : columns) {
        types.push_back(column.type);
    }
    summary_ = ColumnSummary(std::move(types));
}

void RunFile::row(double time, const OutputValues& values) {
    csv_->row(time, values);
    summary_.add(values.numbers.data());
}

void RunFile::finish() {
    csv_->finish();
    csv_.reset();
    // fclose ends the stream even when it fails, so file_ is cleared first to keep the destructor
    // from closing it again. That is why the error path removes the temporary file itself. A full
    // disk may show only at this flush, before the rename.
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) {
        unlink(temporary_.c_str());
        throw Failure("cannot write " + temporary_.string() + ": " + std::strerror(errno));
    }
    renameInto(temporary_, target_);
}

} // namespace cosim
