// Arbitrary bytes as the FMU archive cosim unpacks, then the model
// description it reads from it, as a run does before it loads the binary.
// Unpacking must end with the files in place or with a Failure, the message
// cosim shows before it exits with an error; no other exception may leave it,
// and nothing may be written outside the folder it unpacks into.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/failure.h"
#include "description/reader.h"
#include "fmi/archive.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

using fuzz_support::require;

namespace {

// Every entry below the folder, none a symbolic link that could lead out.
void checkUnpacked(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        require(!entry.is_symlink(), "no symbolic links");
        const fs::path relative = entry.path().lexically_relative(folder);
        require(!relative.empty() && *relative.begin() != "..", "inside the folder");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const cosim::TemporaryFolder root;
    const fs::path archive = root.path() / "input.fmu";
    const fs::path folder = root.path() / "fmu";
    {
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        require(out.good(), "the input is written");
    }
    fs::create_directory(folder);
    try {
        cosim::unpackArchive(archive, folder);
    } catch (const cosim::Failure& failure) {
        const std::string message = failure.what();
        require(message.rfind(archive.string() + ": ", 0) == 0 &&
                    message.size() > archive.string().size() + 2,
                "a failure names the archive and says why");
    }
    // Whatever happened, only the archive and the folder are there.
    std::size_t entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root.path())) {
        require(entry.path() == archive || entry.path() == folder, "nothing beside the folder");
        ++entries;
    }
    require(entries == 2, "the archive and the folder stay");
    checkUnpacked(folder);

    const fs::path description = folder / "modelDescription.xml";
    if (fs::is_regular_file(description)) {
        std::ifstream in(description, std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        const cosim::Result<cosim::ModelDescription> read = cosim::parseModelDescription(xml);
        require(read.ok() || !read.error().empty(), "a refused description says why");
    }
    return 0;
}
