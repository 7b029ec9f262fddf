#include "fmi/validate_fmu.h"

#include "base/failure.h"
#include "description/reader.h"

namespace cosim {

namespace fs = std::filesystem;

std::vector<Problem> validateFmu(const std::string& given, std::uint64_t maxUnpackedSize) {
    const TemporaryFolder temporary;
    std::vector<std::string> platforms;
    const fs::path folder = unpackFmu(given, temporary, maxUnpackedSize, platforms);
    const fs::path file = folder / "modelDescription.xml";
    if (!fs::is_regular_file(file)) {
        return {{Severity::error, 0, "there is no modelDescription.xml: not an FMU"}};
    }
    const Result<ModelDescription> description =
        parseModelDescription(readFile(file, "modelDescription.xml"));
    if (!description) {
        return {parseProblem(description.error())};
    }
    std::vector<Problem> problems = validateModelDescription(*description);
    // The binary of each interface the FMU offers; both may name the same.
    const char* platform = binaryPlatformOf(*description);
    std::vector<std::string> identifiers;
    if (description->coSimulation) {
        identifiers.push_back(description->modelIdentifier);
    }
    if (description->modelExchange &&
        description->modelExchange->modelIdentifier != description->modelIdentifier) {
        identifiers.push_back(description->modelExchange->modelIdentifier);
    }
    for (const std::string& identifier : identifiers) {
        const fs::path binary = binaryPath(folder, identifier, platform);
        if (!fs::is_regular_file(binary)) {
            Problem missing;
            missing.file = binary.lexically_relative(folder).string();
            missing.text = std::string("there is no binary for this platform (") + platform + ")";
            problems.push_back(std::move(missing));
        }
    }
    return problems;
}

std::vector<Problem> refusal(const OpenedFmu& fmu) {
    std::vector<Problem> errors;
    for (Problem& problem : validateModelDescription(fmu.description())) {
        if (problem.severity == Severity::error) {
            errors.push_back(std::move(problem));
        }
    }
    return errors;
}

std::string refusalMessage(const std::vector<Problem>& problems) {
    std::string lines;
    for (const Problem& problem : problems) {
        lines += (lines.empty() ? "" : "\ncosim: ") + formatProblem(problem);
    }
    return lines;
}

} // namespace cosim
