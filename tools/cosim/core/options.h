// The command line of cosim.
#ifndef COSIM_CORE_OPTIONS_H
#define COSIM_CORE_OPTIONS_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "result.h"

namespace cosim {

struct Options {
    std::string fmu; // an .fmu archive or an unpacked FMU folder
    std::optional<double> startTime;
    std::optional<double> stopTime;
    std::optional<double> outputInterval;
    std::vector<std::pair<std::string, std::string>> startValues; // name, value text
    std::optional<std::string> inputFile;
    std::optional<std::string> outputFile;
    std::vector<std::string> outputVariables;
    std::optional<std::string> plotFile;
    bool logFmiCalls = false;
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name. Options take their values as
// the next arguments or, for one value, as --option=value.
Result<Options> parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
const char* usage();

} // namespace cosim

#endif // COSIM_CORE_OPTIONS_H
