/*
 * Checks an FMU without running its code, either from its path with everything that can be said
 * about it, or from an opened FMU for the errors alone. The full check goes from files to text to
 * parsed description, and returns early with a single problem when a stage leaves nothing for the
 * next to work on. After that it collects the findings of the rules, the schema, the entry names
 * and the binaries in one list.
 */
#include "fmi/validate_fmu.h"

#include <zip.h>

#include "base/failure.h"
#include "description/reader.h"
#include "validation/schema.h"

namespace cosim {

namespace fs = std::filesystem;

namespace {

// The archive's entries whose names hold a backslash: ZIP names separate
// folders with '/', and tools that unpack the archive differ in what they
// make of a backslash. A folder given instead of an archive has no entries;
// an archive that cannot be opened was refused by unpackFmu already.
void backslashNames(const std::string& given, std::vector<Problem>& problems) {
    // Only an archive has entry names to look at; the unpacked files no longer show how they were
    // written.
    if (fs::is_directory(given)) {
        return;
    }
    int code = 0;
    zip_t* archive = zip_open(given.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        return;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // The name belongs to the archive and may be null on an error, so it is tested first and
        // copied into the problem before the archive is released.
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name != nullptr && std::string_view(name).find('\\') != std::string_view::npos) {
            problems.push_back({Severity::warning, 0,
                                "the entry name holds a backslash, which no ZIP name may: "
                                "folders are separated with '/'",
                                name});
        }
    }
    // Releases the archive without writing anything back.
    zip_discard(archive);
}

} // namespace

std::vector<Problem> validateFmu(const std::string& given, std::uint64_t maxUnpackedSize,
                                 const std::string& schemaDir) {
    // Must outlive every use of the folder below, since an archive's files are unpacked into it
    // and go when it does.
    const TemporaryFolder temporary;
    std::vector<std::string> platforms;
    const fs::path folder = unpackFmu(given, temporary, maxUnpackedSize, platforms);
    const fs::path file = folder / "modelDescription.xml";
    if (!fs::is_regular_file(file)) {
        return {{Severity::error, 0, "there is no modelDescription.xml: not an FMU"}};
    }
    const std::string text = readFile(file, "modelDescription.xml");
    const Result<ModelDescription> description = parseModelDescription(text);
    if (!description) {
        return {parseProblem(description.error())};
    }
    std::vector<Problem> problems = validateModelDescription(*description);
    // The schema is applied to the text as read, in the version the parsed description states, so
    // this has to follow a successful parse.
    if (!schemaDir.empty()) {
        for (Problem& problem : schemaProblems(text, description->version, schemaDir)) {
            problems.push_back(std::move(problem));
        }
    }
    backslashNames(given, problems);
    // The binary of each interface the FMU offers; both may name the same.
    const char* platform = binaryPlatformOf(*description);
    std::vector<std::string> identifiers;
    if (description->coSimulation) {
        identifiers.push_back(description->modelIdentifier);
    }
    // Model Exchange adds its identifier only when it differs from that of co-simulation, so one
    // missing library that serves both is reported once.
    if (description->modelExchange &&
        (identifiers.empty() ||
         description->modelExchange->modelIdentifier != identifiers.front())) {
        identifiers.push_back(description->modelExchange->modelIdentifier);
    }
    for (const std::string& identifier : identifiers) {
        const fs::path binary = binaryPath(folder, identifier, platform);
        if (!fs::is_regular_file(binary)) {
            Problem missing;
            // Named relative to the FMU, as in "binaries/linux64/a.so", so the message does not
            // show the temporary folder.
            missing.file = binary.lexically_relative(folder).string();
            missing.text = std::string("there is no binary for this platform (") + platform + ")";
            problems.push_back(std::move(missing));
        }
    }
    return problems;
}

// Needs only the model description, so it works on an FMU opened without its binary. Warnings are
// dropped: they do not stop a run.
std::vector<Problem> refusal(const OpenedFmu& fmu) {
    std::vector<Problem> errors;
    for (Problem& problem : validateModelDescription(fmu.description())) {
        if (problem.severity == Severity::error) {
            errors.push_back(std::move(problem));
        }
    }
    return errors;
}

// No line break follows the last problem, and an empty list gives an empty string.
std::string refusalMessage(const std::vector<Problem>& problems) {
    std::string lines;
    for (const Problem& problem : problems) {
        lines += (lines.empty() ? "" : "\ncosim: ") + formatProblem(problem);
    }
    return lines;
}

} // namespace cosim
