/*
 * Packs the given entries into a zip file through libzip: each is added with its own compression
 * method and Unix mode, and zip_close writes the archive. It returns void because gtest's ASSERT
 * macros need that to leave early.
 */
#include "tests/zip_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace cosim_test {

void writeArchive(const std::filesystem::path& file, const std::vector<Entry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const Entry& entry : entries) {
        // With 0 as its last argument the source only borrows the content, so `entries` must
        // outlive zip_close, which reads it.
        zip_source_t* source =
            zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, 0);
        ASSERT_GE(index, 0);
        ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), entry.method,
                                           entry.method == ZIP_CM_DEFLATE ? 9 : 0),
                  0);
        const zip_uint32_t mode = (entry.symbolicLink ? S_IFLNK | 0777 : S_IFREG | 0644);
        ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                   ZIP_OPSYS_UNIX, mode << 16),
                  0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

} // namespace cosim_test
