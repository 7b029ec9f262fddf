// Files that appear complete or not at all: written under a temporary name
// in the same folder and renamed to their own name when everything is in.
// A process killed on the way leaves the temporary file, never a partial
// file under the final name.
#ifndef COSIM_STUDY_ATOMIC_FILE_H
#define COSIM_STUDY_ATOMIC_FILE_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace cosim {

class AtomicFile {
  public:
    // Creates a new `folder/.<name>.XXXXXX.part`, a name of its own even
    // when several processes write the same file into a shared folder.
    // Throws Failure.
    AtomicFile(const std::filesystem::path& folder, const std::string& name);
    // Removes the temporary file unless commit() renamed it.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);
    // Writes what is buffered, optionally makes it durable with fsync, and
    // renames the file to `folder/name`. Throws Failure.
    void commit(bool durable);

  private:
    void flush();

    std::filesystem::path temporary_, target_;
    int fd_ = -1;
    std::string buffer_;
};

// Creates or truncates `path` for writing, refusing to write through a link.
// Throws Failure.
std::FILE* createTemporary(const std::filesystem::path& path);

// Renames `from` to `to`, removing `from` when that fails. Throws Failure.
void renameInto(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes `bytes` as `folder/name` through an AtomicFile, durably.
void writeFileAtomically(const std::filesystem::path& folder, const std::string& name,
                         std::string_view bytes);

} // namespace cosim

#endif // COSIM_STUDY_ATOMIC_FILE_H
