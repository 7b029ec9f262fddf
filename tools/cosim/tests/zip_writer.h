// Zip archives made by the tests with libzip, entry by entry.
#ifndef COSIM_TESTS_ZIP_WRITER_H
#define COSIM_TESTS_ZIP_WRITER_H

#include <filesystem>
#include <string>
#include <vector>

namespace cosim_test {

struct Entry {
    std::string name;
    std::string content;
    bool symbolicLink = false; // packed as a link to the path `content`
    int method = 8;            // the compression method, deflated by default
};

// Writes the entries, deflated, into a new archive at `file`.
void writeArchive(const std::filesystem::path& file, const std::vector<Entry>& entries);

} // namespace cosim_test

#endif // COSIM_TESTS_ZIP_WRITER_H
