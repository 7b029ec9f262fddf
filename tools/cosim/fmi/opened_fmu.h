// An FMU opened for running: its files in a folder (the one given, or the
// archive unpacked into a temporary folder), its model description read and
// its binary loaded. Opened once, it is only read afterwards, so that many
// runs, on as many threads, can share it.
#ifndef COSIM_FMI_OPENED_FMU_H
#define COSIM_FMI_OPENED_FMU_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "description/model_description.h"
#include "fmi/archive.h"
#include "fmi/fmi1_binary.h"
#include "fmi/fmi2_binary.h"
#include "fmi/fmi3_binary.h"
#include "fmi/platform.h"

namespace cosim {

// The folder of binaries/ that holds this machine's binary, in FMI 2.0's
// names (FMI 1.0's too) and FMI 3.0's.
inline constexpr const char* binaryPlatform =
    platformFolder(hostSystem, hostProcessor, FmiVersion::fmi2);
inline constexpr const char* binaryPlatform3 =
    platformFolder(hostSystem, hostProcessor, FmiVersion::fmi3);

// The folder of binaries/ for the FMU's FMI version.
const char* binaryPlatformOf(const ModelDescription& description);

struct OpenSettings {
    // Without the binary, for looking at an FMU without running its code.
    bool loadBinary = true;
    std::uint64_t maxUnpackedSize = std::uint64_t{1} << 30;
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
    // The resources folder as the native absolute path that FMI 3.0 asks
    // for, ending in '/'; nullopt when the FMU has no such folder.
    const std::optional<std::string>& resourcePath() const { return resourcePath_; }
    // The platform folders of binaries/ that the FMU has, sorted.
    const std::vector<std::string>& platforms() const { return platforms_; }
    // A folder of this process for files of its own, removed at the end.
    const std::filesystem::path& scratch() const { return temporary_.path(); }

    // Loads the binary of the interface (the library its modelIdentifier
    // names) unless it is loaded already; done before the runs share the
    // FMU. An FMI 2.0 FMU may have the binaries of both interfaces loaded,
    // for the components of a system that use one each. Throws Failure.
    void loadBinary(FmuInterface interface = FmuInterface::coSimulation);
    // The FMI 1.0 functions of the binary of an FMI 1.0 FMU, once loaded.
    const Fmi1Binary& fmi1() const { return *fmi1_; }
    // The FMI 2.0 functions of the binary; the FMU must have been loaded:
    // those of co-simulation when they are, else those of Model Exchange.
    const Fmi2Binary& fmi2() const { return fmi2_ ? *fmi2_ : *fmi2Me_; }
    // Those of the interface, which must have been loaded.
    const Fmi2Binary& fmi2(FmuInterface interface) const {
        return interface == FmuInterface::coSimulation ? *fmi2_ : *fmi2Me_;
    }
    // The FMI 3.0 functions of the binary of an FMI 3.0 FMU, once loaded.
    const Fmi3Binary& fmi3() const { return *fmi3_; }
    // Whether an instance of the loaded binary reported a fatal error: then
    // no instance of the FMU may be called again.
    bool fatalReported() const;

  private:
    std::string given_;
    TemporaryFolder temporary_;
    std::vector<std::string> platforms_;
    std::filesystem::path folder_;
    ModelDescription description_;
    std::string resourceUri_;
    std::optional<std::string> resourcePath_;
    std::unique_ptr<Fmi1Binary> fmi1_;
    std::unique_ptr<Fmi2Binary> fmi2_;   // co-simulation
    std::unique_ptr<Fmi2Binary> fmi2Me_; // Model Exchange
    std::unique_ptr<Fmi3Binary> fmi3_;
    FmuInterface fmi3Interface_ = FmuInterface::coSimulation; // the one fmi3_ has
};

// The FMU's files: the folder given, or the archive unpacked within the
// limits into a folder of `temporary`; `platforms` receives the platform
// folders of binaries/ that the folder or the whole archive has. Throws
// Failure.
std::filesystem::path unpackFmu(const std::string& given, const TemporaryFolder& temporary,
                                std::uint64_t maxUnpackedSize, std::vector<std::string>& platforms);

// The whole file; `label` leads any message. Throws Failure.
std::string readFile(const std::filesystem::path& file, const std::string& label);

// binaries/<platform>/<modelIdentifier>.so below the FMU's folder.
std::filesystem::path binaryPath(const std::filesystem::path& folder,
                                 const std::string& modelIdentifier,
                                 const char* platform = binaryPlatform);

} // namespace cosim

#endif // COSIM_FMI_OPENED_FMU_H
