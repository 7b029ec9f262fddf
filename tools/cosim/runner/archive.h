// The FMU archive and the private folder it is unpacked into.
#ifndef COSIM_RUNNER_ARCHIVE_H
#define COSIM_RUNNER_ARCHIVE_H

#include <filesystem>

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

// Unpacks the zip archive into `destination`, which must exist. Refuses
// entries whose names would lead out of it. Throws Failure.
void unpackArchive(const std::filesystem::path& archive, const std::filesystem::path& destination);

} // namespace cosim

#endif // COSIM_RUNNER_ARCHIVE_H
