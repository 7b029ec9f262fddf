/*
 * Turns the XML tree of an FMI 1.0 model description into a ModelDescription, translating FMI
 * 1.0's terms into the FMI 2.0 ones that the shared types use. The root's attributes come first,
 * then Implementation, which decides between Co-Simulation and Model Exchange, then the default
 * experiment, units, types and variables. Facts particular to FMI 1.0, such as the MIME type of a
 * tool, go to the description's fmi1 part, which must exist before the helpers write to it. The
 * first error ends the reading and is returned in place of the description.
 */
#include "description/fmi1_reader.h"

#include <climits>
#include <set>

#include "base/numbers.h"
#include "description/xml.h"

namespace cosim {

namespace {

// Opens the messages made here. readVariable also uses its length to cut the same prefix from a
// message of xml::readFlag.
const std::string where = xml::where;

using xml::attribute;
using xml::child;
using xml::lineOf;
using xml::named;

// The MIME type of a stand-alone slave, whose library holds the solver.
constexpr const char* sharedLibraryMimeType = "application/x-fmu-sharedlibrary";

// FMI 1.0's causality and variability in FMI 2.0's words: internal and
// none are local; a parameter is a parameter that is fixed. Neither has a
// default initial, so it follows from the start value: given, the FMU
// starts from it (a guess with fixed="false"); absent, the FMU calculates
// the value.
std::optional<Error> readCausalityAndVariability(const xmlNode* node, const std::string& subject,
                                                 Variable& variable) {
    // Causality is settled before variability because the parameter case below looks at it.
    const std::string causality = attribute(node, "causality").value_or("internal");
    if (causality == "input") {
        variable.causality = Causality::input;
    } else if (causality == "output") {
        variable.causality = Causality::output;
    } else if (causality == "internal" || causality == "none") {
        variable.causality = Causality::local;
    } else {
        return Error{subject + ": unknown causality '" + causality + "'"};
    }
    const std::optional<std::string> variability = attribute(node, "variability");
    const std::string text = variability.value_or("continuous");
    if (text == "constant") {
        variable.variability = Variability::constant;
    } else if (text == "parameter") {
        variable.variability = Variability::fixed;
        // A variable that was internal or none becomes a parameter here. One with causality output
        // and variability parameter stays an output, and is fixed.
        if (variable.causality == Causality::local) {
            variable.causality = Causality::parameter;
        }
    } else if (text == "discrete") {
        variable.variability = Variability::discrete;
    } else if (text == "continuous") {
        variable.variability = Variability::continuous;
    } else {
        return Error{subject + ": unknown variability '" + text + "'"};
    }
    const std::string alias = attribute(node, "alias").value_or("noAlias");
    // Both kinds set `alias`; `negated` tells them apart. A missing attribute counts as noAlias
    // and leaves both flags as they were.
    if (alias == "alias" || alias == "negatedAlias") {
        variable.alias = true;
        variable.negated = alias == "negatedAlias";
    } else if (alias != "noAlias") {
        return Error{subject + ": unknown alias '" + alias + "'"};
    }
    return std::nullopt;
}

// Fills a Variable from one ScalarVariable element and puts what is particular to FMI 1.0 into
// `facts`. The type element is handled last, as the choice of `initial` needs the causality and
// variability read before it. On failure `facts` may be partly filled, so the caller must drop it.
Result<Variable> readVariable(const xmlNode* node, Fmi1Variable& facts) {
    Variable variable;
    variable.line = lineOf(node);
    const std::optional<std::string> name = attribute(node, "name");
    if (!name || name->empty()) {
        return fail(where + "a ScalarVariable on line " + std::to_string(variable.line) +
                    " has no name");
    }
    variable.name = *name;
    const std::string subject = where + "variable '" + variable.name + "'";
    if (std::optional<Error> error = xml::readValueReference(node, subject, variable)) {
        return *error;
    }
    if (std::optional<Error> error = readCausalityAndVariability(node, subject, variable)) {
        return *error;
    }
    // An empty DirectDependency still sets dependenciesGiven, so that a declared lack of
    // dependencies differs from a missing element. The names are kept as text with their lines and
    // not looked up here: the variable named may come later in the file.
    if (const xmlNode* dependencies = child(node, "DirectDependency")) {
        facts.dependenciesGiven = true;
        for (const xmlNode* input = dependencies->children; input != nullptr; input = input->next) {
            if (named(input, "Name")) {
                // xmlNodeGetContent returns a string the caller owns, or null. The text is copied
                // into `content` before xmlFree releases it.
                xmlChar* text = xmlNodeGetContent(input);
                const std::string content = text != nullptr ? reinterpret_cast<char*>(text) : "";
                xmlFree(text);
                facts.dependencies.push_back({std::string(trim(content)), lineOf(input)});
            }
        }
    }

    // The first type whose element is present wins and returns from inside the loop. Types for
    // which fmi1Name gives null are skipped.
    for (VariableType type : allVariableTypes) {
        const char* tag = fmi1Name(type);
        const xmlNode* element = tag != nullptr ? child(node, tag) : nullptr;
        if (element == nullptr) {
            continue;
        }
        variable.type = type;
        variable.unit = attribute(element, "unit").value_or("");
        variable.declaredType = attribute(element, "declaredType").value_or("");
        variable.start = attribute(element, "start");
        // A missing `fixed` counts as true: start="2" alone leads to exact, start="2" with
        // fixed="false" to approx.
        bool fixed = true;
        if (std::optional<Error> error = xml::readFlag(element, "fixed", fixed)) {
            // `subject` already begins with `where`, so the prefix of the inner message is cut
            // off; otherwise it would appear twice.
            return fail(subject + ": " + error->message.substr(where.size()));
        }
        if (type == VariableType::Float64) {
            xml::readRelativeQuantity(element, variable.relativeQuantity);
        }
        // Records a `fixed` attribute that stands without a start value. It has no influence on
        // `initial`, since `fixed` is consulted below only when there is a start.
        facts.fixedWithoutStart = attribute(element, "fixed").has_value() && !variable.start;
        // The order of these tests matters: an input gets none even with a start value, and a
        // constant or a parameter gets exact even without one. The start value decides for the
        // outputs and locals that are left.
        if (variable.causality == Causality::input) {
            variable.initial = Initial::none;
        } else if (variable.variability == Variability::constant ||
                   variable.causality == Causality::parameter) {
            variable.initial = Initial::exact;
        } else if (variable.start) {
            variable.initial = fixed ? Initial::exact : Initial::approx;
        } else {
            variable.initial = Initial::calculated;
        }
        return variable;
    }
    return fail(subject + " has no type element (Real, Integer, Boolean, String or Enumeration)");
}

// TypeDefinitions: each Type holds one RealType, IntegerType, ...; the
// items of an EnumerationType are 1, 2, 3, ... in their order.
std::vector<SimpleType> readTypes(const xmlNode* node) {
    // The types come back in file order. One that holds none of the known elements is still
    // returned, with its name and line but without items.
    std::vector<SimpleType> read;
    for (const xmlNode* definition = node->children; definition != nullptr;
         definition = definition->next) {
        if (!named(definition, "Type")) {
            continue;
        }
        SimpleType type;
        type.name = attribute(definition, "name").value_or("");
        type.line = lineOf(definition);
        for (VariableType kind : allVariableTypes) {
            const char* name = fmi1Name(kind);
            // The element is named after the type with "Type" added, so Real is looked for as
            // RealType.
            const xmlNode* element =
                name != nullptr ? child(definition, (std::string(name) + "Type").c_str()) : nullptr;
            if (element == nullptr) {
                continue;
            }
            type.type = kind;
            type.unit = attribute(element, "unit").value_or("");
            // Counts Item elements alone, so text or comments between them do not shift the
            // numbers. An item without a name still takes its number.
            std::int32_t value = 0;
            for (const xmlNode* item = element->children; item != nullptr; item = item->next) {
                if (named(item, "Item")) {
                    type.items.push_back({attribute(item, "name").value_or(""), ++value});
                }
            }
            break;
        }
        read.push_back(std::move(type));
    }
    return read;
}

// The root's count `name` into `count`; whether it was written.
Result<bool> readCount(const xmlNode* root, const char* name, std::size_t& count) {
    // There are three outcomes: false when the attribute is absent, with `count` left as it was;
    // an error when its text is not a count; true once `count` is set.
    const std::optional<std::string> text = attribute(root, name);
    if (!text) {
        return false;
    }
    const std::optional<std::size_t> read = xml::parseCount(*text);
    if (!read) {
        return fail(where + name + " '" + *text + "' is not a number from 0 to " +
                    std::to_string(INT_MAX));
    }
    count = *read;
    return true;
}

// Implementation: a stand-alone slave, or a Tool's with the MIME type of
// the program it drives; the Capabilities cosim looks at.
std::optional<Error> readImplementation(const xmlNode* implementation,
                                        ModelDescription& description) {
    // The caller must have created description.fmi1. An element with both forms is read as
    // stand-alone, one with neither is refused.
    Fmi1Part& part = *description.fmi1;
    const xmlNode* standAlone = child(implementation, "CoSimulation_StandAlone");
    const xmlNode* tool = child(implementation, "CoSimulation_Tool");
    const xmlNode* form = standAlone != nullptr ? standAlone : tool;
    if (form == nullptr) {
        return Error{where + "Implementation holds neither CoSimulation_StandAlone nor "
                             "CoSimulation_Tool"};
    }
    description.coSimulation = true;
    part.tool = form == tool;
    part.mimeType = sharedLibraryMimeType;
    // A stand-alone slave keeps the fixed MIME type set above. A tool must state its own in the
    // `type` of Model; a missing element or attribute is an error.
    if (part.tool) {
        const xmlNode* model = child(tool, "Model");
        const std::optional<std::string> type =
            model != nullptr ? attribute(model, "type") : std::nullopt;
        if (!type) {
            return Error{where + "CoSimulation_Tool has no Model element with a type"};
        }
        part.mimeType = *type;
    }
    if (const xmlNode* capabilities = child(form, "Capabilities")) {
        // Ties each attribute to the field it fills, two in the shared description and one in the
        // FMI 1.0 part. canRunAsynchronuously is spelled as the attribute is looked up in the
        // file; another spelling would not find it.
        const struct {
            const char* name;
            bool* flag;
        } flags[] = {{"canHandleVariableCommunicationStepSize",
                      &description.canHandleVariableCommunicationStepSize},
                     {"canBeInstantiatedOnlyOncePerProcess",
                      &description.canBeInstantiatedOnlyOncePerProcess},
                     {"canRunAsynchronuously", &part.canRunAsynchronuously}};
        for (const auto& flag : flags) {
            if (std::optional<Error> error = xml::readFlag(capabilities, flag.name, *flag.flag)) {
                return error;
            }
        }
    }
    return std::nullopt;
}

} // namespace

// The fmi1 part is created before the reference `part` is taken, and the identifier is checked
// before it is copied to either interface.
Result<ModelDescription> readFmi1Description(const xmlNode* root) {
    ModelDescription description;
    description.fmiVersion = "1.0";
    description.version = FmiVersion::fmi1;
    description.fmi1.emplace();
    Fmi1Part& part = *description.fmi1;
    description.modelName = attribute(root, "modelName").value_or("");
    const std::optional<std::string> guid = attribute(root, "guid");
    if (!guid || guid->empty()) {
        return fail(where + "fmiModelDescription has no guid");
    }
    description.guid = *guid;
    const std::optional<std::string> identifier = attribute(root, "modelIdentifier");
    if (!identifier) {
        return fail(where + "fmiModelDescription has no modelIdentifier");
    }
    // It names the binary to load and prefixes every function's name: a C
    // identifier cannot lead out of the binaries folder.
    if (!xml::validModelIdentifier(*identifier)) {
        return fail(where + "modelIdentifier '" + *identifier + "' is not a C identifier");
    }
    description.modelIdentifier = *identifier;

    ModelExchange me;
    // The Model Exchange facts are gathered before the kind of the FMU is known. `me` reaches the
    // description only when there is no Implementation element.
    me.modelIdentifier = *identifier;
    // Each tuple holds the attribute's name, the place for its number and the place that notes
    // whether it was written. The pointers into `me` are used up before `me` is moved below.
    for (const auto& [name, count, declared] :
         {std::tuple{"numberOfContinuousStates", &part.numberOfContinuousStates,
                     &part.statesDeclared},
          std::tuple{"numberOfEventIndicators", &me.numberOfEventIndicators,
                     &part.indicatorsDeclared}}) {
        Result<bool> read = readCount(root, name, *count);
        // Tests for failure, not for the value: an absent attribute gives a successful result that
        // holds false.
        if (!read) {
            return fail(read.error());
        }
        *declared = *read;
    }
    if (const xmlNode* implementation = child(root, "Implementation")) {
        if (std::optional<Error> error = readImplementation(implementation, description)) {
            return *error;
        }
    } else {
        description.modelExchange = std::move(me);
    }

    if (const xmlNode* experiment = child(root, "DefaultExperiment")) {
        Result<DefaultExperiment> read = xml::readDefaultExperiment(experiment);
        if (!read) {
            return fail(read.error());
        }
        description.defaultExperiment = *read;
        // FMI 1.0 defines no step size: the output interval is cosim's own.
        description.defaultExperiment.stepSize.reset();
        description.defaultExperimentLine = lineOf(experiment);
    }
    // Keeps the names of the base units in file order; whatever is nested in a BaseUnit is not
    // read.
    if (const xmlNode* units = child(root, "UnitDefinitions")) {
        for (const xmlNode* unit = units->children; unit != nullptr; unit = unit->next) {
            if (named(unit, "BaseUnit")) {
                description.units.push_back(attribute(unit, "unit").value_or(""));
            }
        }
    }
    if (const xmlNode* types = child(root, "TypeDefinitions")) {
        description.types = readTypes(types);
    }

    std::set<std::string> names;
    if (const xmlNode* variables = child(root, "ModelVariables")) {
        for (const xmlNode* node = variables->children; node != nullptr; node = node->next) {
            if (!named(node, "ScalarVariable")) {
                continue;
            }
            // Made anew for each variable, so that no dependencies carry over from the one before.
            Fmi1Variable facts;
            Result<Variable> variable = readVariable(node, facts);
            if (!variable) {
                return fail(variable.error());
            }
            if (std::optional<Error> error =
                    xml::addVariable(std::move(*variable), names, description)) {
                return *error;
            }
            // Added once per ScalarVariable and only after the variable was accepted, so entry i
            // belongs to the i-th ScalarVariable of the file. Leaving one out would shift all that
            // follow.
            part.variables.push_back(std::move(facts));
        }
    }
    return description;
}

} // namespace cosim
