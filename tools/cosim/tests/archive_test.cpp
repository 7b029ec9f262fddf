// Unpacking FMU archives: only what a run needs, and within the limits that
// keep an archive from filling the disk. The archives are made here with
// libzip; where an archive must lie about its sizes, its headers are patched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fmi/archive.h"
#include "fmi/platform.h"
#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::readText;

// One member of a test archive. The flag comes last and defaults to false, so the tests can write
// a plain file as {name, content} and add `true` for a link.
struct Entry {
    std::string name;
    std::string content;
    bool symbolicLink = false; // packed as a link to the path `content`
};

// Packs `entries` in the order given. The ASSERT macros return from this helper only, so a test
// whose archive could not be made is marked as failed but still runs on.
void writeArchive(const fs::path& file, const std::vector<Entry>& entries) {
    int error = 0;
    // ZIP_TRUNCATE drops what an existing file holds, which lets a test write the same path again
    // in a loop.
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const Entry& entry : entries) {
        // The last argument, 0, leaves the buffer with the caller: libzip keeps the pointer and
        // reads the bytes in zip_close. The entries must therefore live, unmoved, until then, and
        // the loop takes them by reference because a copy would be gone too early.
        zip_source_t* source =
            zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, 0);
        ASSERT_GE(index, 0);
        ASSERT_EQ(
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9),
            0);
        // A Unix archive keeps the file mode in the upper 16 bits of the external attributes,
        // hence the shift below. A link has mode 0120777, that is 0xA1FF, and so the attributes
        // 0xA1FF0000. The file type bits are what tells a link from a regular file.
        const zip_uint32_t mode = (entry.symbolicLink ? S_IFLNK | 0777 : S_IFREG | 0644);
        ASSERT_EQ(zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                   ZIP_OPSYS_UNIX, mode << 16),
                  0);
    }
    // The entries are compressed and the file is written only here, so errors in the sources show
    // up in this result.
    ASSERT_EQ(zip_close(archive), 0);
}

// Overwrites four bytes in place, lowest byte first as ZIP headers store numbers: 1000, or 0x3E8,
// becomes E8 03 00 00. The string must already reach to `at + 4`.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        bytes[at + static_cast<std::size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFF);
    }
}

// Reads a little-endian number: the bytes 13 00 give 19, the length of "resources/zeros.bin". The
// casts to unsigned char keep a byte of 0x80 or more from being sign-extended and spoiling the
// upper bits.
std::uint16_t get16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Writes `size` as the uncompressed size of the entry `name` into its local
// header and its central directory record, as a crafted archive would.
void declareSize(const fs::path& file, const std::string& name, std::uint32_t size) {
    std::string bytes = readText(file);
    int patched = 0;
    // Looks for the headers at every byte position instead of walking the archive's structure. 46
    // is the fixed length of a central directory record, the longer of the two headers, so the
    // fields read and patched below lie inside the string.
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        // In a local header the name's length is at offset 26, the name at 30 and the uncompressed
        // size at 22. Comparing the length as well keeps an entry whose name merely starts with
        // `name` from matching.
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && get16(bytes, at + 26) == name.size() &&
            bytes.compare(at + 30, name.size(), name) == 0) {
            put32(bytes, at + 22, size);
            ++patched;
        }
        // The central directory record holds the same fields further on: the name's length at 28,
        // the name at 46 and the uncompressed size at 24.
        if (bytes.compare(at, 4, "PK\x01\x02") == 0 && get16(bytes, at + 28) == name.size() &&
            bytes.compare(at + 46, name.size(), name) == 0) {
            put32(bytes, at + 24, size);
            ++patched;
        }
    }
    // One local header and one central record make two. Any other count means that the name was
    // not found in both places or that something else matched too, and the file is then left as it
    // was.
    ASSERT_EQ(patched, 2);
    cosim_test::writeText(file, bytes);
}

// Gives the message of the Failure that unpacking throws, or an empty string when the archive
// unpacks, which then fails the caller's comparison. Exceptions of other types pass through to the
// test.
std::string refusal(const fs::path& archive, const fs::path& folder) {
    try {
        cosim::unpackArchive(archive, folder);
    } catch (const cosim::Failure& failure) {
        return failure.what();
    }
    return "";
}

TEST(Archive, UnpacksOnlyWhatARunNeeds) {
    cosim_test::ScratchFolder scratch;
    const fs::path archive = scratch.path() / "parts.fmu";
    writeArchive(archive, {{"modelDescription.xml", "<x/>"},
                           {"binaries/linux64/m.so", "so"},
                           {"binaries/win64/m.dll", "dll"},
                           {"resources/data/table.txt", "1 2 3"},
                           {"sources/m.c", "int x;"},
                           {"documentation/index.html", "<html/>"},
                           {"extra/modelDescription.xml", "<y/>"}});
    const fs::path folder = scratch.path() / "fmu";
    fs::create_directory(folder);
    // The result names both platforms, although the list of files below has the binary of linux64
    // alone.
    EXPECT_EQ(cosim::unpackArchive(archive, folder),
              (std::vector<std::string>{"linux64", "win64"}));
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // Directories are passed over, so only the files count. The iterator's order is
        // unspecified, which is why the list is sorted before it is compared.
        if (entry.is_regular_file()) {
            files.push_back(entry.path().lexically_relative(folder).string());
        }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"binaries/linux64/m.so", "modelDescription.xml",
                                               "resources/data/table.txt"}));
    EXPECT_EQ(readText(folder / "resources/data/table.txt"), "1 2 3");
}

// Refused before anything is written: the folder stays empty.
TEST(Archive, RefusesArchivesBeyondTheLimits) {
    cosim_test::ScratchFolder scratch;
    const fs::path folder = scratch.path() / "fmu";
    fs::create_directory(folder);

    // 100 MiB declared from a few hundred compressed bytes.
    const fs::path bomb = scratch.path() / "bomb.fmu";
    writeArchive(bomb, {{"modelDescription.xml", "<x/>"},
                        {"resources/zeros.bin", std::string(1 << 16, '\0')}});
    // 100u << 20 is 104857600, the number in the message below. The content really holds 65536
    // bytes; only the two size fields are changed.
    declareSize(bomb, "resources/zeros.bin", 100u << 20);
    const std::string message = refusal(bomb, folder);
    // The message is checked in two pieces, and what stands between them is left open, so the test
    // does not depend on how small zlib makes the zeros.
    EXPECT_NE(message.find("bomb.fmu: entry 'resources/zeros.bin' would inflate "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(" to 104857600 bytes, more than 1000 times as many: refused"),
              std::string::npos)
        << message;
    EXPECT_TRUE(fs::is_empty(folder));

    // Declared 64 MiB, within the ratio: what the limit alone decides.
    cosim::UnpackLimits small;
    // 1 << 20 is 1048576 bytes, as the message repeats. The 2 MiB of zeros, 2097152 bytes, go
    // beyond it with a truthful header.
    small.maxTotal = 1 << 20;
    const fs::path large = scratch.path() / "large.fmu";
    writeArchive(large, {{"modelDescription.xml", "<x/>"},
                         {"resources/zeros.bin", std::string(2 << 20, '\0')}});
    try {
        // Called directly because `refusal` unpacks with the default limits. Without ADD_FAILURE
        // the test would pass silently if nothing were thrown.
        cosim::unpackArchive(large, folder, small);
        ADD_FAILURE() << "unpacked";
    } catch (const cosim::Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  large.string() + ": the archive would unpack to more than 1048576 bytes "
                                   "(--max-unpacked-size)");
    }
    EXPECT_TRUE(fs::is_empty(folder));
}

// A header that understates the entry: the bytes beyond it are never written.
TEST(Archive, AnEntryThatInflatesBeyondItsDeclaredSizeIsCorrupt) {
    cosim_test::ScratchFolder scratch;
    const fs::path archive = scratch.path() / "understated.fmu";
    writeArchive(archive, {{"modelDescription.xml", "<x/>"},
                           {"resources/zeros.bin", std::string(1 << 20, '\0')}});
    // The declared size is now 1000 bytes, while the compressed data still gives 1048576. A sum of
    // the declared sizes would not show this; it comes out only while the entry is inflated.
    declareSize(archive, "resources/zeros.bin", 1000);
    const fs::path folder = scratch.path() / "fmu";
    fs::create_directory(folder);
    const std::string message = refusal(archive, folder);
    EXPECT_NE(message.find("understated.fmu: entry 'resources/zeros.bin': the archive is corrupt: "
                           "the entry inflates beyond its declared size of 1000 bytes"),
              std::string::npos)
        << message;
    const fs::path written = folder / "resources/zeros.bin";
    // The refusal may come after part of the entry was written, so a missing file and one of up to
    // 1000 bytes both pass.
    EXPECT_LE(fs::exists(written) ? fs::file_size(written) : 0, 1000u);
}

// A link could point anywhere on the machine that unpacks it: refused by
// name, in the folders a run skips as much as in those it unpacks.
TEST(Archive, RefusesSymbolicLinksWherever) {
    cosim_test::ScratchFolder scratch;
    // One link in a folder that is unpacked, one in a folder that is skipped, and one that takes
    // the place of the folder binaries itself.
    for (const char* name : {"resources/passwd", "documentation/index.html", "binaries"}) {
        const fs::path archive = scratch.path() / "linked.fmu";
        // The plain resources/data.txt comes before the link. Finding the folder empty afterwards
        // shows that the link is refused before earlier entries are written.
        writeArchive(archive, {{"modelDescription.xml", "<x/>"},
                               {"resources/data.txt", "1"},
                               {name, "/etc/passwd", true}});
        const fs::path folder = scratch.path() / "fmu";
        // All three rounds use the same folder, and create_directory keeps an existing one as it
        // is. Removing it first stops files left by one round from failing the next.
        fs::remove_all(folder);
        fs::create_directory(folder);
        EXPECT_EQ(refusal(archive, folder), archive.string() + ": entry '" + name +
                                                "' is a symbolic link: refused, an FMU has no "
                                                "use for one")
            << name;
        EXPECT_TRUE(fs::is_empty(folder)) << name;
    }
}

// The platforms an archive has binaries for are its entries', although only
// this machine's are unpacked.
TEST(Archive, AnArchiveWithoutThisPlatformNamesThoseItHas) {
    cosim_test::ScratchFolder scratch;
    const fs::path stage = COSIM_COUNTER_STAGE;
    const fs::path archive = scratch.path() / "windows.fmu";
    const std::string binary = readText(stage / "binaries/linux64/counter.so");
    // The shared object's bytes stand in for both DLLs, as only the entry names matter here. The
    // folder binaries/empty/ holds no file and is not reported as a platform; the other two are
    // reported in sorted order, not in the order packed.
    writeArchive(archive, {{"modelDescription.xml", readText(stage / "modelDescription.xml")},
                           {"binaries/win64/counter.dll", binary},
                           {"binaries/win32/counter.dll", binary},
                           {"binaries/empty/", ""}});
    const cosim_test::Outcome refused = cosim_test::runCosim({archive.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "cosim: " + archive.string() +
                               ": no binary for this platform (binaries/linux64/counter.so); the "
                               "FMU has binaries for: win32, win64\n");
}

// The folder of binaries/ for each platform that FMU archives carry; FMI 1.0
// names them as FMI 2.0 does.
TEST(Platform, EachVersionNamesItsFolders) {
    using cosim::FmiVersion;
    using cosim::OperatingSystem;
    using cosim::Processor;
    // One row per system and processor, with the folder name of FMI 1.0 and 2.0 first and that of
    // FMI 3.0 second. The two agree for aarch64 on each system.
    const struct {
        OperatingSystem system;
        Processor processor;
        const char* fmi2;
        const char* fmi3;
    } cases[] = {
        {OperatingSystem::gnuLinux, Processor::x86_64, "linux64", "x86_64-linux"},
        {OperatingSystem::gnuLinux, Processor::x86, "linux32", "x86-linux"},
        {OperatingSystem::gnuLinux, Processor::aarch64, "aarch64-linux", "aarch64-linux"},
        {OperatingSystem::windows, Processor::x86_64, "win64", "x86_64-windows"},
        {OperatingSystem::windows, Processor::x86, "win32", "x86-windows"},
        {OperatingSystem::windows, Processor::aarch64, "aarch64-windows", "aarch64-windows"},
        {OperatingSystem::darwin, Processor::x86_64, "darwin64", "x86_64-darwin"},
        {OperatingSystem::darwin, Processor::x86, "darwin32", "x86-darwin"},
        {OperatingSystem::darwin, Processor::aarch64, "aarch64-darwin", "aarch64-darwin"},
    };
    // The FMI 3.0 name differs in every row, so it serves as the label that tells which row
    // failed. EXPECT_STREQ compares the characters, not the pointers.
    for (const auto& c : cases) {
        EXPECT_STREQ(cosim::platformFolder(c.system, c.processor, FmiVersion::fmi1), c.fmi2)
            << c.fmi3;
        EXPECT_STREQ(cosim::platformFolder(c.system, c.processor, FmiVersion::fmi2), c.fmi2)
            << c.fmi3;
        EXPECT_STREQ(cosim::platformFolder(c.system, c.processor, FmiVersion::fmi3), c.fmi3)
            << c.fmi3;
    }
}

// The fixture counter.fmu packed again with one more entry.
void writeCounterArchive(const fs::path& file, const Entry& extra) {
    const fs::path stage = COSIM_COUNTER_STAGE;
    // The list and its strings are temporaries that last until this call returns, long enough for
    // libzip to read them when the archive is closed.
    writeArchive(file,
                 {{"modelDescription.xml", readText(stage / "modelDescription.xml")},
                  {"binaries/linux64/counter.so", readText(stage / "binaries/linux64/counter.so")},
                  {"resources/increment.txt", readText(stage / "resources/increment.txt")},
                  extra});
}

// The command line's limit, with its suffix, on the fixture counter.fmu with
// 2 MiB of zeros in its resources.
TEST(Archive, TheCommandLineSetsTheLimit) {
    cosim_test::ScratchFolder scratch;
    const fs::path archive = scratch.path() / "padded.fmu";
    writeCounterArchive(archive, {"resources/zeros.bin", std::string(2 << 20, '\0')});
    // 1M stands for 1048576 bytes, which the 2097152 zeros alone exceed.
    const cosim_test::Outcome refused =
        cosim_test::runCosim({"--max-unpacked-size", "1M", archive.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "cosim: " + archive.string() +
                               ": the archive would unpack to more than 1048576 bytes "
                               "(--max-unpacked-size)\n");
    // Nothing on standard output: the refusal comes before even the header of the results.
    EXPECT_EQ(refused.out, "");
    // 3M, or 3145728 bytes, leaves 1048576 bytes for the model description, the binary and the
    // increment file beside the zeros. The same archive now runs to its end, so the limit alone
    // made the difference.
    const cosim_test::Outcome allowed =
        cosim_test::runCosim({"--max-unpacked-size", "3M", "--stop-time", "1", archive.string()});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_EQ(allowed.out, "\"time\",\"count\"\n0,0\n1,0\n");
}

// --validate warns of an entry name with backslashes, which a run leaves
// alone like any entry it does not need.
TEST(Archive, ValidateWarnsOfBackslashesInEntryNames) {
    cosim_test::ScratchFolder scratch;
    const fs::path archive = scratch.path() / "backslashes.fmu";
    // The doubled backslash is C++ escaping; the entry's name holds a single one.
    writeCounterArchive(archive, {"documentation\\index.html", "<html/>"});
    const cosim_test::Outcome validated = cosim_test::runCosim({"--validate", archive.string()});
    // A warning alone is enough for exit status 1 under --validate, and it is printed on standard
    // output as the result of the check.
    EXPECT_EQ(validated.exitCode, 1);
    EXPECT_EQ(validated.out, "documentation\\index.html: warning: the entry name holds a "
                             "backslash, which no ZIP name may: folders are separated with '/'\n");
    const cosim_test::Outcome run = cosim_test::runCosim({"--stop-time", "1", archive.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

} // namespace
