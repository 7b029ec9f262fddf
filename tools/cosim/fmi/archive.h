// The FMU archive and the private folder it is unpacked into.
#ifndef COSIM_FMI_ARCHIVE_H
#define COSIM_FMI_ARCHIVE_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fmi/platform.h"

namespace cosim {

// A new folder only this process uses, removed with everything in it when
// the object goes, on the way out of a failed run as much as of a good one.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// What an archive may unpack to. Sizes are checked against what the
// archive declares before anything is written, and against what is written.
struct UnpackLimits {
    std::uint64_t maxTotal = std::uint64_t{1} << 30;
    // An entry larger than this may inflate at most `maxRatio` times its
    // compressed size; a larger ratio is what a zip bomb has.
    std::uint64_t ratioCheckedFrom = std::uint64_t{64} << 20;
    std::uint64_t maxRatio = 1000;
    // The folder of binaries/ to unpack, this machine's.
    const char* platform = platformFolder(hostSystem, hostProcessor, FmiVersion::fmi2);
    // FMI 3.0's name for the same platform, unpacked too: which of the two
    // an FMU uses is known only from the description inside the archive.
    const char* platform3 = platformFolder(hostSystem, hostProcessor, FmiVersion::fmi3);
    // Every entry, not only those an FMU's run needs: a system's package,
    // whose files the system description names.
    bool everyEntry = false;
    // Only entries stored or deflated, none encrypted, as a system's package
    // must have them.
    bool plainEntriesOnly = false;
};

// Whether a run needs the entry: modelDescription.xml, the binaries of this
// platform and the resources, but not the sources or the documentation.
bool neededEntry(const std::filesystem::path& relative, const char* platform);

// Unpacks what a run needs of the zip archive (or all of it, as the limits
// say) into `destination`, which must
// exist, and answers the platform folders of binaries/ that the archive has,
// sorted, those left packed too. Refuses entries whose names would lead out
// of it, symbolic links wherever they are, and archives beyond the limits.
// Throws Failure.
std::vector<std::string> unpackArchive(const std::filesystem::path& archive,
                                       const std::filesystem::path& destination,
                                       const UnpackLimits& limits = {});

} // namespace cosim

#endif // COSIM_FMI_ARCHIVE_H
