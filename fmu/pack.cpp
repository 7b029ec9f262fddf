// Writes an FMU archive from files laid out in a staging folder, giving the
// same bytes for the same files whenever and wherever it runs:
//
//   hallblock_pack <archive.fmu> <folder> <entry>...
//
// Each entry is the path of a file relative to the folder, with forward
// slashes, and is stored under that name. Entries are written in the byte
// order of their names, whatever order they come in, all with the same time
// (1980-01-01 00:00, the earliest a zip entry can carry) and with mode 0755
// under binaries/ and 0644 elsewhere; nothing of the file system travels
// along: no file times, no owner, no extra fields, no folder entries.
#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr zip_uint16_t dosTimeMidnight = 0;
constexpr zip_uint16_t dosDate1980January1 = (0 << 9) | (1 << 5) | 1;

// A name that stays inside the archive's root: relative, forward slashes, no
// empty, "." or ".." parts.
bool validEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool readFile(const std::string& path, std::string& contents) {
    std::ifstream file(path, std::ios::binary);
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad() && file.is_open();
}

zip_uint32_t unixAttributes(const std::string& name) {
    const zip_uint32_t mode = name.rfind("binaries/", 0) == 0 ? 0755 : 0644;
    return (S_IFREG | mode) << 16;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <archive.fmu> <folder> <entry>...\n", argv[0]);
        return 2;
    }
    const std::string archivePath = argv[1];
    const std::string folder = argv[2];
    const std::set<std::string> names(argv + 3, argv + argc);
    if (names.size() != static_cast<std::size_t>(argc - 3)) {
        std::fprintf(stderr, "%s: an entry is given twice\n", argv[0]);
        return 2;
    }
    for (const std::string& name : names) {
        if (!validEntryName(name)) {
            std::fprintf(stderr, "%s: '%s' is not a relative path inside the folder\n", argv[0],
                         name.c_str());
            return 2;
        }
    }

    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        std::fprintf(stderr, "%s: cannot create %s: %s\n", argv[0], archivePath.c_str(),
                     zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return 1;
    }
    // libzip reads the contents when the archive is closed: they stay here
    // until then.
    std::vector<std::unique_ptr<std::string>> contents;
    for (const std::string& name : names) {
        contents.push_back(std::make_unique<std::string>());
        std::string& data = *contents.back();
        const std::string path = folder + "/" + name;
        if (!readFile(path, data)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
            zip_discard(archive);
            return 1;
        }
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, 0);
        if (index < 0) {
            zip_source_free(source);
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        if (index < 0 || zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(archive, entry, dosTimeMidnight, dosDate1980January1, 0) != 0 ||
            zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX,
                                             unixAttributes(name)) != 0) {
            std::fprintf(stderr, "%s: cannot add %s: %s\n", argv[0], name.c_str(),
                         zip_strerror(archive));
            zip_discard(archive);
            return 1;
        }
    }
    if (zip_close(archive) != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], archivePath.c_str(),
                     zip_strerror(archive));
        zip_discard(archive);
        return 1;
    }
    return 0;
}
