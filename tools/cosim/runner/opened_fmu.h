// An FMU opened for running: its files in a folder (the one given, or the
// archive unpacked into a temporary folder), its model description read and
// its binary loaded. Opened once, it is only read afterwards, so that many
// runs, on as many threads, can share it.
#ifndef COSIM_RUNNER_OPENED_FMU_H
#define COSIM_RUNNER_OPENED_FMU_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "archive.h"
#include "fmu_binary.h"
#include "model_description.h"

namespace cosim {

// The platform folder of binaries/ that holds this machine's binary.
#if defined(__linux__) && defined(__x86_64__)
inline constexpr const char* binaryPlatform = "linux64";
#elif defined(__linux__) && defined(__i386__)
inline constexpr const char* binaryPlatform = "linux32";
#else
#error "cosim knows the FMI 2.0 binary folder of x86 Linux only"
#endif

struct OpenSettings {
    // Without the binary, for looking at an FMU without running its code.
    bool loadBinary = true;
};

class OpenedFmu {
  public:
    // `given` is an .fmu archive or an unpacked FMU folder. Throws Failure
    // with a message that starts with `given`.
    explicit OpenedFmu(const std::string& given, const OpenSettings& settings = {});
    OpenedFmu(const OpenedFmu&) = delete;
    OpenedFmu& operator=(const OpenedFmu&) = delete;

    const std::string& given() const { return given_; }
    const std::filesystem::path& folder() const { return folder_; }
    const ModelDescription& description() const { return description_; }
    // The file:/// URI of the resources folder, for fmi2Instantiate.
    const std::string& resourceUri() const { return resourceUri_; }
    // A folder of this process for files of its own, removed at the end.
    const std::filesystem::path& scratch() const { return temporary_.path(); }

    // Loads the binary unless it is loaded already; done before the runs
    // share the FMU. Throws Failure.
    void loadBinary();
    bool loaded() const { return fmi2_ != nullptr; }
    // The FMI 2.0 functions of the binary; the FMU must have been loaded.
    const FmuBinary& fmi2() const { return *fmi2_; }

  private:
    std::string given_;
    TemporaryFolder temporary_;
    std::filesystem::path folder_;
    ModelDescription description_;
    std::string resourceUri_;
    std::unique_ptr<FmuBinary> fmi2_;
};

// The whole file; `label` leads any message. Throws Failure.
std::string readFile(const std::filesystem::path& file, const std::string& label);

// binaries/<platform>/<modelIdentifier>.so below the FMU's folder.
std::filesystem::path binaryPath(const std::filesystem::path& folder,
                                 const std::string& modelIdentifier);

} // namespace cosim

#endif // COSIM_RUNNER_OPENED_FMU_H
