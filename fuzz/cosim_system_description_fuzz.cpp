// Arbitrary bytes as the system structure description that cosim reads
// from a package: broken XML, wrong namespaces and versions, elements out of
// order, missing attributes. Reading must end with a description or with a
// message that names the file; a description it accepts must stand up to
// the checks and to planning without FMUs, each refusal saying why.
#include <cstdint>
#include <string>
#include <string_view>

#include "description/ssd_reader.h"
#include "fuzz_support.h"
#include "plan/options.h"
#include "plan/system_plan.h"
#include "validation/ssp_rules.h"

using fuzz_support::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    // Referenced parameter files are not there.
    const cosim::ssp::FileLoader load = [](const std::string& source, const std::string& from,
                                           int line) -> cosim::Result<cosim::ssp::LoadedFile> {
        return cosim::fail(from + ":" + std::to_string(line) + ": no file " + source);
    };
    cosim::Result<cosim::ssp::SystemDescription> description =
        cosim::ssp::readSystemDescription(xml, "SystemStructure.ssd", load);
    if (!description) {
        const std::string& message = description.error();
        require(message.rfind("SystemStructure.ssd", 0) == 0 &&
                    message.size() > sizeof "SystemStructure.ssd: ",
                "a refusal names the file and says why");
        return 0;
    }
    cosim::ssp::SystemDocuments documents;
    documents.description = std::move(*description);
    bool errors = false;
    for (const cosim::Problem& problem : cosim::validateSystem(documents, {})) {
        require(!problem.text.empty() && problem.line >= 0, "a problem says what it is");
        errors = errors || problem.severity == cosim::Severity::error;
    }
    if (errors) {
        return 0;
    }
    cosim::Options options;
    options.fmu = "SystemStructure.ssd";
    options.stopTime = 1.0;
    options.outputInterval = 0.5;
    const cosim::Result<cosim::SystemPlan> plan =
        cosim::makeSystemPlan(options, documents, {}, std::nullopt);
    require(plan || !plan.error().empty(), "a refused plan says why");
    return 0;
}
