/*
 * Unpacks the entries of a zip archive that a run needs, or all of them, below a given
 * destination, and creates and removes temporary folders. unpackArchive works in two passes: the
 * first goes through the archive's directory, refuses bad names, links and sizes and lists what to
 * unpack; the second creates the folders and has writeEntry copy the bytes. Nothing is written
 * until the first pass has accepted the whole archive. A Failure in the second pass leaves behind
 * what was already written, so the destination's owner has to clear it.
 */
#include "fmi/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/failure.h"

namespace cosim {

namespace fs = std::filesystem;

// An unset and an empty TMPDIR both fall back to /tmp.
TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && *base != '\0' ? std::string(base) : "/tmp");
    pattern += "/cosim-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated buffer, not
    // the string's c_str().
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw Failure("cannot create a temporary folder from " + pattern + ": " +
                      std::strerror(errno));
    }
    // The buffer now holds the name as created, for example /tmp/cosim-a1B2c3, while `pattern`
    // still ends in X's.
    path_ = name.data();
}

TemporaryFolder::~TemporaryFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the process, possibly while a Failure is already on its way.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

namespace {

// zip_discard closes the archive without writing anything back, which suits one opened read-only.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
// The entry belongs to the archive, so it has to be closed first; writeEntry's scope ends before
// unpackArchive's and sees to that.
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
// Owns an open file descriptor, or a negative number from a failed open(), which is not closed.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// The entry's path below the destination (empty for the destination itself,
// as in "./"), or nullopt when the name is absolute or climbs out with "..".
std::optional<fs::path> safeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/') {
        return std::nullopt;
    }
    // Rebuilt part by part, so that equal paths written differently come out the same: "a//./b/"
    // becomes a/b.
    fs::path relative;
    std::size_t start = 0;
    // The bound is <= so that the last part, which no '/' follows, is handled too; its end is
    // name.size(), and the next start, one beyond it, ends the loop.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        // Only a whole part counts: "a..b" is an ordinary name, but "a/../b" is refused even
        // though it would stay inside.
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            relative /= std::string(part);
        }
        start = end + 1;
    }
    return relative;
}

// Writes the entry's bytes, at most `declared` of them: an entry that
// inflates to more than its header says is corrupt, or made to fill the disk.
std::uint64_t writeEntry(zip_t* archive, zip_uint64_t index, std::uint64_t declared,
                         const fs::path& target, const std::string& label) {
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        throw Failure(label + ": cannot read the entry: " + zip_strerror(archive));
    }
    // O_EXCL: an archive that names the same file twice is refused rather
    // than one copy silently replacing the other.
    Descriptor out{
        open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (out.fd < 0) {
        throw Failure(label + ": cannot write " + target.string() + ": " + std::strerror(errno));
    }
    // A 64 KiB buffer, so memory use does not depend on the entry's size.
    std::vector<char> buffer(1 << 16);
    std::uint64_t total = 0;
    while (true) {
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (got < 0) {
            throw Failure(label + ": the archive is corrupt: " + zip_file_strerror(entry.get()));
        }
        if (got == 0) {
            return total;
        }
        total += static_cast<std::uint64_t>(got);
        // Tested before the block is written, so the file on disk never grows beyond the declared
        // size: with 100 declared and 101 read, nothing of that block is written.
        if (total > declared) {
            throw Failure(label + ": the archive is corrupt: the entry inflates beyond its " +
                          "declared size of " + std::to_string(declared) + " bytes");
        }
        const char* data = buffer.data();
        auto left = static_cast<std::size_t>(got);
        // write() may take fewer bytes than asked for, so the rest is offered again from where it
        // stopped; a call interrupted by a signal is simply repeated.
        while (left > 0) {
            const ssize_t written = write(out.fd, data, left);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw Failure(label + ": cannot write " + target.string() + ": " +
                              std::strerror(errno));
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }
}

// Whether the entry was packed from a symbolic link: its Unix mode, in the
// upper half of the external attributes, says so.
bool symbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    // The upper half is a Unix mode only if a Unix system packed the entry; for others the same
    // bits mean something else and are not looked at.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The platform folder that binaries/<platform>/<file> names, or nullopt.
std::optional<std::string> binaryPlatformOf(const fs::path& relative) {
    auto part = relative.begin();
    // The ++part in the condition moves on to the platform, and the one below to the file. A bare
    // "binaries/linux64/" has no third part and so names no platform; "binaries/linux64/x.so"
    // gives linux64.
    if (part == relative.end() || *part != "binaries" || ++part == relative.end()) {
        return std::nullopt;
    }
    const std::string platform = part->string();
    return ++part == relative.end() ? std::nullopt : std::optional<std::string>(platform);
}

std::string sizeText(std::uint64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

} // namespace

// `relative` must have come through safeRelativePath, as the parts are compared as they stand.
// modelDescription.xml counts only at the top level, and a bare binaries folder does not count.
bool neededEntry(const fs::path& relative, const char* platform) {
    auto part = relative.begin();
    if (part == relative.end()) {
        return false;
    }
    const fs::path first = *part++;
    if (first == "modelDescription.xml") {
        return part == relative.end();
    }
    if (first == "resources") {
        return true;
    }
    return first == "binaries" && part != relative.end() && *part == platform;
}

// `destination` is only joined with the checked relative paths; the platform list is collected in
// the first pass and returned after the second.
std::vector<std::string> unpackArchive(const fs::path& archivePath, const fs::path& destination,
                                       const UnpackLimits& limits) {
    const std::string name = archivePath.string();
    int code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // Copied into a string before zip_error_fini, which releases the text that
        // zip_error_strerror points to.
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Failure(name + ": cannot open the archive: " + reason);
    }

    // Every name is checked, and the sizes of what is needed are added up,
    // before the first byte is written.
    struct Needed {
        zip_uint64_t index;
        fs::path relative;
        bool directory;
        std::uint64_t size;
        std::string label;
    };
    std::vector<Needed> needed;
    std::vector<std::string> platforms;
    std::uint64_t declaredTotal = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* entryName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (entryName == nullptr) {
            throw Failure(name + ": the archive is corrupt: " + zip_strerror(archive.get()));
        }
        const std::string label = name + ": entry '" + entryName + "'";
        const std::optional<fs::path> relative = safeRelativePath(entryName);
        if (!relative) {
            throw Failure(label + " would be written outside the " +
                          (limits.everyEntry ? "package's" : "FMU's") + " folder");
        }
        // Tested before the filter below, so a link is refused even in an entry that would be left
        // packed.
        if (symbolicLink(archive.get(), index)) {
            throw Failure(label + " is a symbolic link: refused, " +
                          (limits.everyEntry ? "a package" : "an FMU") + " has no use for one");
        }
        // Also ahead of the filter, so that platforms other than this machine's are in the answer.
        if (const std::optional<std::string> platform = binaryPlatformOf(*relative)) {
            platforms.push_back(*platform);
        }
        if (!limits.everyEntry && !neededEntry(*relative, limits.platform) &&
            !neededEntry(*relative, limits.platform3)) {
            continue;
        }
        // A zip marks a folder by the '/' at the end of its name, which safeRelativePath drops, so
        // the raw name is asked.
        const bool directory = std::string_view(entryName).back() == '/';
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Both sizes must be known, since the ratio and the total below are computed from them.
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 ||
            (stat.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) !=
                (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) {
            throw Failure(label + ": the archive is corrupt: " + zip_strerror(archive.get()));
        }
        if (limits.plainEntriesOnly &&
            (((stat.valid & ZIP_STAT_COMP_METHOD) != 0 && stat.comp_method != ZIP_CM_STORE &&
              stat.comp_method != ZIP_CM_DEFLATE) ||
             ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
              stat.encryption_method != ZIP_EM_NONE))) {
            throw Failure(label +
                          (stat.encryption_method != ZIP_EM_NONE
                               ? " is encrypted"
                               : " is compressed with method " + std::to_string(stat.comp_method)) +
                          ": a package's entries are stored or deflated, and not encrypted");
        }
        // Dividing rather than multiplying cannot overflow, and a compressed size of 0 is no
        // special case. With the default limits, 200,000,000 bytes packed into 150,000 give
        // 200,000 > 150,000 and are refused; packed into 200,000 they pass.
        if (stat.size > limits.ratioCheckedFrom && stat.size / limits.maxRatio > stat.comp_size) {
            throw Failure(label + " would inflate " + sizeText(stat.comp_size) + " to " +
                          sizeText(stat.size) + ", more than " + std::to_string(limits.maxRatio) +
                          " times as many: refused");
        }
        // Only entries to be unpacked count. With the default of 1 GiB, two of 600 MiB are refused
        // at the second, before the first is written.
        declaredTotal += stat.size;
        if (declaredTotal > limits.maxTotal) {
            throw Failure(name + ": the archive would unpack to more than " +
                          sizeText(limits.maxTotal) + " (--max-unpacked-size)");
        }
        needed.push_back({index, *relative, directory, stat.size, label});
    }

    std::uint64_t written = 0;
    for (const Needed& entry : needed) {
        const fs::path target = destination / entry.relative;
        std::error_code error;
        // An archive may list a file before its folder, or without it, so the parents are created
        // for each entry; folders that exist already are no error.
        fs::create_directories(entry.directory ? target : target.parent_path(), error);
        if (error) {
            throw Failure(entry.label + ": cannot create a folder for it: " + error.message());
        }
        if (!entry.directory) {
            written += writeEntry(archive.get(), entry.index, entry.size, target, entry.label);
        }
        // Each entry keeps to its declared size, so this holds by the check
        // above; it is what the limit is about, so it is checked as well.
        if (written > limits.maxTotal) {
            throw Failure(name + ": the archive unpacks to more than " + sizeText(limits.maxTotal) +
                          " (--max-unpacked-size)");
        }
    }
    // std::unique drops only neighbouring duplicates, hence the sort: win64, linux64, win64
    // becomes linux64, win64.
    std::sort(platforms.begin(), platforms.end());
    platforms.erase(std::unique(platforms.begin(), platforms.end()), platforms.end());
    return platforms;
}

} // namespace cosim
