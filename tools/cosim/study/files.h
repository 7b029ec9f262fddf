// What a study reads and what its results depend on: the runs file, the FMU
// or the system package and the input files, read at rank 0 and sent to
// every rank, and the fingerprint of them all that DIR/.study keeps.
#ifndef COSIM_STUDY_FILES_H
#define COSIM_STUDY_FILES_H

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fmi/archive.h"
#include "fmi/opened_fmu.h"
#include "fmi/system_package.h"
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

// What rank 0 reads and every rank uses: the runs file, the FMU archive or
// the system package (or nothing for an unpacked FMU folder or a system
// description on disk, which every rank reads itself) and each input file
// once, in the order the runs first name them.
struct StudyFiles {
    std::string runsText;
    bool readAtEachRank = false;
    std::string modelBytes;
    std::vector<std::string> inputPaths;
    std::vector<std::string> inputTexts;
};

// Rank 0's files, or its failure, at every rank: BadInput for bad input,
// Failure for anything else.
StudyFiles shareStudyFiles(const Options& options, Cluster& cluster);

// The file or folder this rank opens the FMU or the system from: the one
// given at rank 0, a copy of rank 0's bytes at the others, whose machines
// need not see the file.
std::string studyModelPath(const Options& options, const StudyFiles& files, const Cluster& cluster,
                           const TemporaryFolder& temporary);

// The lines of DIR/.study that hash the FMU.
std::string fmuFingerprint(const StudyFiles& files, const OpenedFmu& fmu);
// Those that hash a system: its description, its parameter files and every
// FMU, each as the package holds it.
std::string systemFingerprint(const SystemPackage& package);

// The text of DIR/.study: the model's lines, then hashes of the runs file,
// the input files and the options that change results.
std::string fingerprint(const Options& options, const StudyFiles& files, const std::string& model);

// What changed between two fingerprints, in words: "the runs file", ...
std::string changeOf(const std::string& was, const std::string& now);

} // namespace cosim

#endif // COSIM_STUDY_FILES_H
