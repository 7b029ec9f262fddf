/*
 * Writes files under a temporary name and renames them into place. An AtomicFile gathers bytes in
 * a buffer that flush() empties into the descriptor; commit() flushes, syncs if asked, closes and
 * renames, in that order. While fd_ is not negative, the destructor still has a file to close and
 * unlink. createTemporary and renameInto are the two ends of the same path for callers that write
 * through a FILE.
 */
#include "study/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/failure.h"

namespace cosim {

namespace {

constexpr std::size_t bufferSize = std::size_t{1} << 16;

std::string reason() {
    return std::strerror(errno);
}

} // namespace

AtomicFile::AtomicFile(const std::filesystem::path& folder, const std::string& name)
    : temporary_(folder / ("." + name + ".XXXXXX.part")), target_(folder / name) {
    // A name no other process, on this machine or another one sharing the
    // folder, is using.
    std::string pattern = temporary_.string();
    // The 5 is the length of ".part", which follows the Xs; the two must change together. The call
    // replaces the Xs in `pattern` itself, so the real name is copied back.
    fd_ = mkostemps(pattern.data(), 5, O_CLOEXEC);
    temporary_ = pattern;
    if (fd_ < 0) {
        throw Failure("cannot write " + temporary_.string() + ": " + reason());
    }
    // mkostemps creates the file for its owner alone; this lets others read it.
    fchmod(fd_, 0644);
    buffer_.reserve(bufferSize);
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(temporary_.c_str());
    }
}

void AtomicFile::flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        // A write may take only a part: 40000 of 65536 bytes leave 25536 for the next round.
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw Failure("cannot write " + temporary_.string() + ": " + reason());
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
}

void AtomicFile::write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > bufferSize) {
        flush();
    }
    // The buffer is empty here for a piece this large, since even one byte held would have passed
    // the limit above and been flushed. So assign overwrites nothing.
    if (bytes.size() >= bufferSize) {
        buffer_.assign(bytes);
        flush();
        return;
    }
    buffer_.append(bytes);
}

void AtomicFile::commit(bool durable) {
    flush();
    if (durable && fsync(fd_) != 0) {
        throw Failure("cannot write " + temporary_.string() + ": " + reason());
    }
    const int fd = fd_;
    // Given up before close, so that the destructor does not close the same number again, which
    // another open may have got by then.
    fd_ = -1;
    if (close(fd) != 0) {
        unlink(temporary_.c_str());
        throw Failure("cannot write " + temporary_.string() + ": " + reason());
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const std::string why = reason();
        unlink(temporary_.c_str());
        throw Failure("cannot rename " + temporary_.string() + " to " + target_.string() + ": " +
                      why);
    }
}

std::FILE* createTemporary(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    std::FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        // Taken before close, which may change errno.
        const std::string why = reason();
        if (fd >= 0) {
            close(fd);
        }
        throw Failure("cannot write " + path.string() + ": " + why);
    }
    return file;
}

void renameInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        const std::string why = reason();
        unlink(from.c_str());
        throw Failure("cannot rename " + from.string() + " to " + to.string() + ": " + why);
    }
}

void writeFileAtomically(const std::filesystem::path& folder, const std::string& name,
                         std::string_view bytes) {
    AtomicFile file(folder, name);
    file.write(bytes);
    file.commit(true);
}

} // namespace cosim
