// What a study reads and what its results depend on: the runs file, the FMU
// and the input files, read at rank 0 and sent to every rank, and the
// fingerprint of them all that DIR/.study keeps.
#ifndef COSIM_STUDY_FILES_H
#define COSIM_STUDY_FILES_H

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fmi/archive.h"
#include "fmi/opened_fmu.h"
#include "plan/options.h"
#include "study/cluster.h"

namespace cosim {

// Bad study input: exit status 2.
class BadInput : public Failure {
  public:
    using Failure::Failure;
};

// The whole file; `label` leads the message of the BadInput it throws.
std::string readStudyFile(const std::filesystem::path& file, const std::string& label);

// The folder relative paths of the runs file start from.
std::filesystem::path folderOf(const std::string& file);

// What rank 0 reads and every rank uses: the runs file, the FMU archive (or
// nothing for an unpacked folder, which every rank reads itself) and each
// input file once, in the order the runs first name them.
struct StudyFiles {
    std::string runsText;
    bool fmuIsFolder = false;
    std::string fmuBytes;
    std::vector<std::string> inputPaths;
    std::vector<std::string> inputTexts;
};

// Rank 0's files, or its failure, at every rank: BadInput for bad input,
// Failure for anything else.
StudyFiles shareStudyFiles(const Options& options, Cluster& cluster);

// The FMU, opened from the file at rank 0 and from rank 0's bytes at the
// others, whose machines need not see the file. The binary is not loaded.
std::unique_ptr<OpenedFmu> openStudyFmu(const Options& options, const StudyFiles& files,
                                        const Cluster& cluster, const TemporaryFolder& temporary);

// The text of DIR/.study: hashes of the FMU, the runs file, the input files
// and the options that change results.
std::string fingerprint(const Options& options, const StudyFiles& files, const OpenedFmu& fmu);

// What changed between two fingerprints, in words: "the runs file", ...
std::string changeOf(const std::string& was, const std::string& now);

} // namespace cosim

#endif // COSIM_STUDY_FILES_H
