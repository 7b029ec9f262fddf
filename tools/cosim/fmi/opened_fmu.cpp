/*
 * Turns a path to an FMU, archive or folder, into a folder on disk, a parsed description and, when
 * asked, a loaded binary. The constructor runs these steps in turn, each needing the one before,
 * and a step that fails throws Failure led by the path as given. The platform names gathered while
 * unpacking are kept for the message about a missing binary. loadBinary() may also be called
 * later, and keeps what it loads in one pointer for each kind of binary.
 */
#include "fmi/opened_fmu.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/failure.h"
#include "description/fmi3_reader.h"
#include "description/reader.h"
#include "fmi/file_uri.h"

namespace cosim {

namespace fs = std::filesystem;

namespace {

// With the error_code overload a missing "binaries" folder gives an empty list instead of an
// exception. The names are sorted because directory order is unspecified and they end up in a
// message.
std::vector<std::string> platformFolders(const fs::path& folder) {
    std::vector<std::string> platforms;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "binaries", error)) {
        if (entry.is_directory(error)) {
            platforms.push_back(entry.path().filename().string());
        }
    }
    std::sort(platforms.begin(), platforms.end());
    return platforms;
}

} // namespace

// A folder is used where it lies, and the size limit does not apply to it; an archive is unpacked
// into "fmu" under `temporary`, which must therefore outlive the use of the returned path.
// `platforms` is filled either way.
fs::path unpackFmu(const std::string& given, const TemporaryFolder& temporary,
                   std::uint64_t maxUnpackedSize, std::vector<std::string>& platforms) {
    std::error_code error;
    const fs::file_status status = fs::status(given, error);
    if (error || !fs::exists(status)) {
        throw Failure(given + ": no such file or folder");
    }
    if (fs::is_directory(status)) {
        const fs::path folder = fs::absolute(given).lexically_normal();
        platforms = platformFolders(folder);
        return folder;
    }
    const fs::path folder = temporary.path() / "fmu";
    fs::create_directory(folder);
    UnpackLimits limits;
    limits.maxTotal = maxUnpackedSize;
    // Both platform names are passed, as the FMI version is known only once the description has
    // been read from the unpacked folder.
    limits.platform = binaryPlatform;
    limits.platform3 = binaryPlatform3;
    platforms = unpackArchive(given, folder, limits);
    return folder;
}

namespace {

ModelDescription readDescription(const std::string& given, const fs::path& folder) {
    const fs::path file = folder / "modelDescription.xml";
    if (!fs::exists(file)) {
        throw Failure(given + ": no modelDescription.xml in it: not an FMU");
    }
    Result<ModelDescription> description = parseModelDescription(readFile(file, given));
    if (!description) {
        throw Failure(given + ": " + description.error());
    }
    // Moved explicitly, since *description is not a local variable that the return would move by
    // itself.
    return std::move(*description);
}

// Without the binary, the Failure lists the platforms the FMU does have, such as "darwin64,
// win64", or "none".
fs::path existingBinary(const std::string& given, const fs::path& folder,
                        const std::vector<std::string>& platforms,
                        const std::string& modelIdentifier, const char* platform) {
    const fs::path file = binaryPath(folder, modelIdentifier, platform);
    if (fs::is_regular_file(file)) {
        return file;
    }
    std::string present;
    for (const std::string& name : platforms) {
        present += (present.empty() ? "" : ", ") + name;
    }
    throw Failure(given + ": no binary for this platform (binaries/" + platform + "/" +
                  modelIdentifier +
                  ".so); the FMU has binaries for: " + (present.empty() ? "none" : present));
}

} // namespace

std::string readFile(const fs::path& file, const std::string& label) {
    std::error_code error;
    // Tested first because opening a folder as a stream can succeed on Linux, and the trouble
    // would show only on reading.
    if (fs::is_directory(file, error)) {
        throw Failure(label + ": " + file.string() + " is a folder, not a file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw Failure(label + ": cannot open " + file.string() + ": " + std::strerror(errno));
    }
    std::ostringstream text;
    // An empty file sets the failbit of `text`, not of `in`, and comes back as an empty string.
    text << in.rdbuf();
    if (in.bad()) {
        throw Failure(label + ": cannot read " + file.string());
    }
    return text.str();
}

const char* binaryPlatformOf(const ModelDescription& description) {
    return isFmi3Version(description.fmiVersion) ? binaryPlatform3 : binaryPlatform;
}

fs::path binaryPath(const fs::path& folder, const std::string& modelIdentifier,
                    const char* platform) {
    return folder / "binaries" / platform / (modelIdentifier + ".so");
}

namespace {

// The path ends in a slash, as FMI 3.0 asks of a resource path: "/a/fmu" gives
// "/a/fmu/resources/". An FMU without that folder has no path at all, whereas resourceUri_ is
// built regardless.
std::optional<std::string> nativeResourcePath(const fs::path& folder) {
    std::error_code error;
    const fs::path resources = fs::absolute(folder / "resources", error).lexically_normal();
    if (error || !fs::is_directory(resources, error)) {
        return std::nullopt;
    }
    return resources.string() + "/";
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here.
// unpackFmu() uses temporary_ and fills platforms_, so both must be declared before folder_, and
// folder_ before the members derived from it.
OpenedFmu::OpenedFmu(const std::string& given, const OpenSettings& settings)
    : given_(given), folder_(unpackFmu(given, temporary_, settings.maxUnpackedSize, platforms_)),
      description_(readDescription(given, folder_)),
      resourceUri_(fileUri((folder_ / "resources").string())),
      resourcePath_(nativeResourcePath(folder_)) {
    // An FMU that offers both interfaces is loaded for Co-Simulation here.
    if (settings.loadBinary) {
        loadBinary(description_.coSimulation ? FmuInterface::coSimulation
                                             : FmuInterface::modelExchange);
    }
}

bool OpenedFmu::fatalReported() const {
    return (fmi1_ && fmi1_->fatalReported()) || (fmi2_ && fmi2_->fatalReported()) ||
           (fmi2Me_ && fmi2Me_->fatalReported()) || (fmi3_ && fmi3_->fatalReported());
}

// Asking again for an interface already loaded does nothing. The pointer is set only once the
// binary has been found and constructed, so a call that threw can be repeated.
void OpenedFmu::loadBinary(FmuInterface interface) {
    if (description_.version == FmiVersion::fmi1) {
        if (fmi1_) {
            return;
        }
        // An FMI 1.0 FMU has one interface, whichever is asked for.
        fmi1_ = std::make_unique<Fmi1Binary>(
            existingBinary(given_, folder_, platforms_, description_.modelIdentifier,
                           binaryPlatform),
            description_.modelIdentifier,
            description_.coSimulation ? FmuInterface::coSimulation : FmuInterface::modelExchange);
        return;
    }
    // Model Exchange may have a model identifier of its own, and thus another .so; without a
    // modelExchange entry the description's general identifier is used.
    const bool me = interface == FmuInterface::modelExchange && description_.modelExchange;
    const std::string& identifier =
        me ? description_.modelExchange->modelIdentifier : description_.modelIdentifier;
    if (isFmi3Version(description_.fmiVersion)) {
        if (fmi3_) {
            // There is a single pointer for FMI 3.0, so a second interface is refused instead of
            // replacing a binary that may be in use.
            if (fmi3Interface_ != interface) {
                throw Failure(given_ +
                              ": cosim loads the binary of an FMI 3.0 FMU for one interface, "
                              "and its components ask for both");
            }
            return;
        }
        fmi3_ = std::make_unique<Fmi3Binary>(
            existingBinary(given_, folder_, platforms_, identifier, binaryPlatform3), interface);
        fmi3Interface_ = interface;
        return;
    }
    // FMI 2.0 has a pointer for each interface, so both can be loaded side by side; the reference
    // makes the test and the assignment below act on the chosen one.
    std::unique_ptr<Fmi2Binary>& binary = interface == FmuInterface::coSimulation ? fmi2_ : fmi2Me_;
    if (binary) {
        return;
    }
    binary = std::make_unique<Fmi2Binary>(
        existingBinary(given_, folder_, platforms_, identifier, binaryPlatform), interface);
}

} // namespace cosim
