// What the archive holds beside the generated files, and the writers of
// those files. Each writer returns the whole file; equal contents give equal
// bytes, since nothing depends on the time or the machine.
#ifndef HALLBLOCK_FMU_PACKAGE_CONTENTS_H
#define HALLBLOCK_FMU_PACKAGE_CONTENTS_H

#include <filesystem>
#include <string>
#include <vector>

namespace hallblock::package {

struct PackageContents {
    // The FMI version of the archive: 2 for hallblock.fmu, 3 for
    // hallblock-fmi3.fmu.
    int fmiVersion = 2;
    // The folders under binaries/, e.g. linux64.
    std::vector<std::string> platforms;
    // The files under sources/ to compile, relative to it, with forward slashes.
    std::vector<std::string> sourceFiles;
};

// The one command that builds the library from the sources folder on Linux.
std::string compileCommand(const PackageContents& contents);

std::string modelDescription(const PackageContents& contents);
// The FMI 3.0 archive's description and the build description of its sources.
std::string modelDescriptionFmi3(const PackageContents& contents);
std::string buildDescription(const PackageContents& contents);
std::string documentation(const PackageContents& contents);
// How to use the model through FMI 3.0, and where it differs from FMI 2.0.
std::string usageFmi3();
std::string trajectorySvg();

// The room temperature at each communication point of the default
// experiment, as the model's routines compute it from the start values.
struct TrajectoryPoint {
    double time;
    double roomTemperature;
};
std::vector<TrajectoryPoint> defaultTrajectory();

// Text for an attribute value or element content, with &, <, >, " and '
// written as references.
std::string escaped(const char* text);
// Appends ` name="value"`, the value escaped.
void attribute(std::string& xml, const char* name, const std::string& value);
// The shortest decimal form that reads back as the same double.
std::string decimal(double value);
// Writes the text to the file, making its folders; false, after a message on
// stderr, when it cannot.
bool writeFile(const std::filesystem::path& path, const std::string& text);

} // namespace hallblock::package

#endif // HALLBLOCK_FMU_PACKAGE_CONTENTS_H
