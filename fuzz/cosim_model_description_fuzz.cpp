// Arbitrary bytes as the modelDescription.xml that cosim reads from an FMU:
// broken XML, wrong versions, missing or malformed attributes. Reading must
// end with a model description or with a message that names the file, and a
// description it accepts must hold what cosim relies on later, before it
// loads the binary: a model identifier (of each interface) that cannot lead
// out of the binaries folder, states that are variables of the model,
// distinct variable names, a plan of communication points it can count.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "description/reader.h"
#include "fuzz_support.h"
#include "output/csv.h"
#include "plan/arrays.h"
#include "plan/options.h"
#include "plan/plan.h"
#include "validation/rules.h"

using fuzz_support::require;

namespace {

bool cIdentifier(const std::string& text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) {
        return false;
    }
    for (char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const cosim::Result<cosim::ModelDescription> description = cosim::parseModelDescription(xml);
    if (!description) {
        const std::string& message = description.error();
        require(message.rfind("modelDescription.xml: ", 0) == 0 &&
                    message.size() > sizeof "modelDescription.xml: ",
                "a refusal names the file and says why");
        return 0;
    }
    require(!description->guid.empty(), "a guid");
    require(description->coSimulation || description->modelExchange, "an interface to run");
    require(!description->coSimulation || cIdentifier(description->modelIdentifier),
            "the model identifier is a C identifier");
    if (const auto& me = description->modelExchange) {
        require(cIdentifier(me->modelIdentifier),
                "the Model Exchange model identifier is a C identifier");
        require(me->states.size() == me->derivatives.size(), "a derivative for every state");
        for (std::size_t i = 0; i < me->states.size(); ++i) {
            require(me->states[i] < description->variables.size() &&
                        me->derivatives[i] < description->variables.size(),
                    "states and derivatives are variables of the model");
        }
    }
    std::set<std::string> names;
    for (const cosim::Variable& variable : description->variables) {
        require(!variable.name.empty() && names.insert(variable.name).second,
                "variable names are present and distinct");
        (void)cosim::whyNotSettable(variable);
        (void)cosim::setBeforeInitialization(variable);
        require(description->find(variable.name) == &variable, "a name finds its variable");
    }

    // Every rule of --validate holds up on what the reader accepts; a
    // description it finds no error in has a state for every Derivatives
    // entry.
    bool errors = false;
    for (const cosim::Problem& problem : cosim::validateModelDescription(*description)) {
        require(!problem.text.empty() && problem.line >= 0, "a problem says what it is");
        errors = errors || problem.severity == cosim::Severity::error;
    }
    if (description->modelExchange && description->fmi2 && !errors) {
        require(description->modelExchange->states.size() ==
                    description->fmi2->structure.derivatives.size(),
                "a state for every Derivatives entry of a valid description");
    }

    // Arrays of many elements make as many columns, which take their time
    // to make (up to cosim's limit, beyond which an array is refused before
    // its columns are made); such descriptions are not planned, to keep
    // every input quick.
    std::size_t columns = 0;
    bool refusedBySize = false;
    for (const cosim::Variable& variable : description->variables) {
        std::size_t values = 1;
        for (const cosim::Dimension& dimension : variable.dimensions) {
            values =
                dimension.size > cosim::mostArrayValues
                    ? cosim::mostArrayValues + 1
                    : std::min<std::size_t>(values * dimension.size, cosim::mostArrayValues + 1);
        }
        refusedBySize = refusedBySize || values > cosim::mostArrayValues;
        columns += variable.causality == cosim::Causality::output ? values : 0;
    }
    if (!refusedBySize && columns > (std::size_t{1} << 16)) {
        return 0;
    }

    // The run with every structural parameter given: the arrays it sizes are
    // sized again, or the plan says why not.
    cosim::Options options;
    options.fmu = "model.fmu";
    cosim::Options structural = options;
    for (const cosim::Variable& variable : description->variables) {
        if (variable.structural && variable.dimensions.empty()) {
            structural.startValues.emplace_back(variable.name, "3");
        }
    }
    if (!structural.startValues.empty()) {
        const cosim::Result<cosim::Plan> resized =
            cosim::makePlan(structural, *description, std::nullopt);
        require(resized.ok() || !resized.error().empty(), "a refused plan says why");
    }

    // The run cosim would make of it with no options but the FMU.
    const cosim::Result<cosim::Plan> plan = cosim::makePlan(options, *description, std::nullopt);
    if (!plan) {
        require(!plan.error().empty(), "a refused plan says why");
        return 0;
    }
    const cosim::TimeGrid& grid = plan->grid;
    require(grid.steps <= (std::uint64_t{1} << 53), "a countable number of points");
    require(grid.point(0) == grid.start && grid.point(grid.steps) == grid.stop,
            "the points run from the start to the stop time");
    (void)cosim::csvHeader(plan->outputs);
    return 0;
}
