// The command line of cosim.
#ifndef COSIM_PLAN_OPTIONS_H
#define COSIM_PLAN_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace cosim {

struct Options {
    // An .fmu archive or an unpacked FMU folder, or a system: an .ssp
    // package or an .ssd file.
    std::string fmu;
    std::optional<double> startTime;
    std::optional<double> stopTime;
    std::optional<double> outputInterval;
    // The step of the fixed-step master, of which the output interval is a
    // whole multiple; default: the output interval.
    std::optional<double> communicationStep;
    std::vector<std::pair<std::string, std::string>> startValues; // name, value text
    std::optional<std::string> inputFile;
    std::optional<std::string> outputFile;
    std::vector<std::string> outputVariables;
    std::optional<std::string> plotFile;
    bool logFmiCalls = false;
    bool debugLogging = false;
    std::vector<std::string> logCategories;
    bool allowNonFinite = false;
    std::uint64_t maxUnpackedSize = std::uint64_t{1} << 30;
    bool validate = false;
    // --validate: the folder with the FMI schemas to check the description
    // against, or empty.
    std::string schemaDir;
    bool help = false;
    bool version = false;

    // Which interface of the FMU runs: "cs" or "me"; default co-simulation
    // when the FMU offers it.
    std::optional<std::string> interfaceType;
    // Systems: the interface of a component, as Component=cs|me, in the
    // order given.
    std::vector<std::pair<std::string, std::string>> componentInterfaces;
    // Systems: another system description of the package, and the master
    // algorithm, "jacobi" or "gauss-seidel".
    std::optional<std::string> variant;
    std::optional<std::string> algorithm;
    // Model Exchange: "cvode" or "euler", Euler's step, the relative
    // tolerance, and rows just before and after each event.
    std::optional<std::string> solver;
    std::optional<double> stepSize;
    std::optional<double> tolerance;
    bool recordEvents = false;

    // A study: every row of the runs file is one run, written into the
    // output folder.
    std::optional<std::string> runsFile;
    std::optional<std::string> outputDir;
    std::vector<std::string> summaryStatistics; // of min, max, mean, in the order given
    // A study's runs at a time; a system run's threads its components step on.
    std::optional<unsigned> jobs;
    bool resume = false;
    std::optional<std::string> plotX; // the runs file's column along the plot's x axis
};

// Whether the file names a system of FMUs: an .ssp package or an .ssd file.
bool namesSystem(std::string_view file);

// Reads the arguments after the program name. Options take their values as
// the next arguments or, for one value, as --option=value.
Result<Options> parseCommandLine(const std::vector<std::string>& arguments);

// A number of bytes, with K, M or G for 1024, 1024^2 or 1024^3 of them.
std::optional<std::uint64_t> parseSize(std::string_view text);

// The figures --summary asks for: a comma-separated list of min, max and
// mean, each at most once.
Result<std::vector<std::string>> parseStatistics(std::string_view list);

// The text --help prints.
const char* usage();

} // namespace cosim

#endif // COSIM_PLAN_OPTIONS_H
