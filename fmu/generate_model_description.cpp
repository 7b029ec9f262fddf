// Writes modelDescription.xml, documentation/index.html and
// documentation/trajectory.svg of the package from the variable table and the
// model's routines. It runs on the build host and reads nothing but
// its arguments, so a cross build of the library needs no binary of it.
//
//   hallblock_model_description <folder> [--fmi-version 2|3] [--platform <name>]...
//                               [--source <file>]...
//
// --platform names a folder under binaries/, --source a file under sources/
// to be compiled, relative to sources/; both in the order they are given.
// With --fmi-version 3 it writes the FMI 3.0 archive's files, and
// sources/buildDescription.xml besides.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "package_contents.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: %s <folder> [--fmi-version 2|3] [--platform <name>]... [--source <file>]...\n",
            argv[0]);
        return 2;
    }
    hallblock::package::PackageContents contents;
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", argv[i]);
            return 2;
        }
        if (std::strcmp(argv[i], "--fmi-version") == 0) {
            const std::string version = argv[i + 1];
            if (version != "2" && version != "3") {
                std::fprintf(stderr, "unknown FMI version %s\n", argv[i + 1]);
                return 2;
            }
            contents.fmiVersion = version == "3" ? 3 : 2;
        } else if (std::strcmp(argv[i], "--platform") == 0) {
            contents.platforms.emplace_back(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--source") == 0) {
            contents.sourceFiles.emplace_back(argv[i + 1]);
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    const std::filesystem::path folder = argv[1];
    namespace package = hallblock::package;
    using package::writeFile;
    if (contents.fmiVersion == 3) {
        const bool written =
            writeFile(folder / "modelDescription.xml", package::modelDescriptionFmi3(contents)) &&
            writeFile(folder / "sources" / "buildDescription.xml",
                      package::buildDescription(contents)) &&
            writeFile(folder / "documentation" / "index.html", package::documentation(contents)) &&
            writeFile(folder / "documentation" / "trajectory.svg", package::trajectorySvg());
        return written ? 0 : 1;
    }
    const bool written =
        writeFile(folder / "modelDescription.xml", package::modelDescription(contents)) &&
        writeFile(folder / "documentation" / "index.html", package::documentation(contents)) &&
        writeFile(folder / "documentation" / "trajectory.svg", package::trajectorySvg());
    return written ? 0 : 1;
}
