/*
 * Turns the XML tree of an FMI 2.0 model description into a ModelDescription. The interface
 * elements come first, and at least one must be present; experiment, units, types and model
 * structure follow, then the variables, which look up their declared types. Two passes end the
 * reading: one lists names that FMI 2.0 does not define, the other pairs states with their
 * derivatives through the indices stored earlier. A bad identity or variable stops the reading
 * with an error, while a malformed index is stored as 0 and an undefined name is merely recorded.
 */
#include "description/fmi2_reader.h"

#include <charconv>
#include <set>
#include <system_error>

#include "base/numbers.h"
#include "description/fmi2_model_exchange.h"
#include "description/xml.h"

namespace cosim {

namespace {

const std::string where = xml::where;

using xml::attribute;
using xml::child;
using xml::lineOf;
using xml::named;
using xml::validModelIdentifier;

// A whole number of at least 1, or 0.
std::size_t parseIndex(std::string_view text) {
    // The whole text must be digits: "12" gives 12, while "3x", "-1", empty text and a number too
    // large for size_t give 0. As the indices in the file count from 1, 0 can serve as the mark of
    // a bad one.
    text = trim(text);
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return 0;
    }
    return value;
}

// The attributes FMI 2.0 defines for the elements of a variable and of
// ModelStructure, and the elements each holds, as lists of names between
// blanks. Descriptions written for FMI 3.0 bring their names here.
struct Defined {
    const char* element;
    const char* attributes;
    const char* children;
};
// Each name needs a blank on both sides, the first and the last included, since listed() searches
// with the blanks. An element that is allowed as a child but has no entry of its own, such as
// Annotations, is accepted with whatever it holds.
const Defined definedNames[] = {
    {"ModelVariables", "", " ScalarVariable "},
    {"ScalarVariable",
     " name valueReference description causality variability initial "
     "canHandleMultipleSetPerTimeInstant ",
     " Real Integer Boolean String Enumeration Annotations "},
    {"Real",
     " declaredType quantity unit displayUnit relativeQuantity min max nominal unbounded start "
     "derivative reinit ",
     ""},
    {"Integer", " declaredType quantity min max start ", ""},
    {"Boolean", " declaredType start ", ""},
    {"String", " declaredType start ", ""},
    {"Enumeration", " declaredType quantity min max start ", ""},
    {"ModelStructure", "", " Outputs Derivatives InitialUnknowns "},
    {"Outputs", "", " Unknown "},
    {"Derivatives", "", " Unknown "},
    {"InitialUnknowns", "", " Unknown "},
    {"Unknown", " index dependencies dependenciesKind ", ""},
};

// The blanks around the name keep a part of a name from matching: "depend" is not found in " index
// dependencies dependenciesKind ", though the letters occur there.
bool listed(const char* names, const xmlChar* name) {
    return std::string_view(names).find(" " + std::string(reinterpret_cast<const char*>(name)) +
                                        " ") != std::string_view::npos;
}

// The attributes and child elements below `node` that FMI 2.0 does not
// define, for the elements of definedNames; `subject` names the node.
void findUndefinedNames(const xmlNode* node, const std::string& subject,
                        std::vector<UndefinedName>& found) {
    // An element without an entry in the table ends the recursion, and nothing is reported about
    // its contents.
    const Defined* defined = nullptr;
    for (const Defined& entry : definedNames) {
        if (named(node, entry.element)) {
            defined = &entry;
        }
    }
    if (defined == nullptr) {
        return;
    }
    for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
        if (!listed(defined->attributes, attr->name)) {
            found.push_back({lineOf(node), subject + " has the attribute '" +
                                               reinterpret_cast<const char*>(attr->name) +
                                               "', which FMI 2.0 does not define there"});
        }
    }
    for (const xmlNode* element = node->children; element != nullptr; element = element->next) {
        // Text and comments between the elements are nodes of the same list and have no name to
        // check.
        if (element->type != XML_ELEMENT_NODE) {
            continue;
        }
        const std::string name = reinterpret_cast<const char*>(element->name);
        if (!listed(defined->children, element->name)) {
            found.push_back({lineOf(element), subject + " holds the element '" + name +
                                                  "', which FMI 2.0 does not define there"});
            // An undefined element is reported once and not entered, so its own contents add no
            // further findings.
            continue;
        }
        // A variable starts the path afresh with its name, other elements extend it: an attribute
        // of a Real is reported for "ScalarVariable 'x'/Real", one of an output's entry for
        // "ModelStructure/Outputs/Unknown".
        const std::optional<std::string> variable =
            named(element, "ScalarVariable") ? attribute(element, "name") : std::nullopt;
        findUndefinedNames(
            element, variable ? "ScalarVariable '" + *variable + "'" : subject + "/" + name, found);
    }
}

// Needs description.types filled before the call, because a Real may take relativeQuantity from
// its declared type. A variable without a name or without a type element is refused.
Result<Variable> readVariable(const xmlNode* node, const ModelDescription& description) {
    Variable variable;
    variable.line = lineOf(node);
    const std::optional<std::string> name = attribute(node, "name");
    if (!name || name->empty()) {
        return fail(where + "a ScalarVariable on line " + std::to_string(xmlGetLineNo(node)) +
                    " has no name");
    }
    variable.name = *name;
    const std::string subject = where + "variable '" + variable.name + "'";

    if (std::optional<Error> error = xml::readValueReference(node, subject, variable)) {
        return *error;
    }

    if (std::optional<Error> error =
            xml::readCausalityVariabilityInitial(node, subject, FmiVersion::fmi2, variable)) {
        return *error;
    }

    // The first type whose element is present wins and returns from inside the loop; types for
    // which fmi2Name gives null are skipped.
    for (VariableType type : allVariableTypes) {
        const char* tag = fmi2Name(type);
        if (const xmlNode* element = tag != nullptr ? child(node, tag) : nullptr) {
            variable.type = type;
            variable.unit = attribute(element, "unit").value_or("");
            variable.declaredType = attribute(element, "declaredType").value_or("");
            variable.start = attribute(element, "start");
            if (type == VariableType::Float64) {
                // The declared type's value is set first and the variable's own attribute is read
                // over it. In the other order the type would override the variable.
                if (const SimpleType* declared = description.findType(variable.declaredType)) {
                    variable.relativeQuantity = declared->relativeQuantity;
                }
                xml::readRelativeQuantity(element, variable.relativeQuantity);
                if (const std::optional<std::string> text = attribute(element, "derivative")) {
                    // The index, from 1, of the variable this one is the derivative of. Malformed
                    // text gives 0, which findStates rejects as out of range.
                    variable.derivative = parseIndex(*text);
                }
            }
            return variable;
        }
    }
    return fail(subject + " has no type element (Real, Integer, Boolean, String or Enumeration)");
}

// Marks the FMU as offering Co-Simulation and takes over its identifier and step size flag. A
// successful result always holds true; the caller looks at it for the error alone.
Result<bool> readCoSimulation(const xmlNode* coSimulation, ModelDescription& description) {
    description.coSimulation = true;
    const std::optional<std::string> identifier = attribute(coSimulation, "modelIdentifier");
    if (!identifier) {
        return fail(where + "CoSimulation has no modelIdentifier");
    }
    // It names the binary to load: a C identifier cannot lead out of the
    // binaries folder.
    if (!validModelIdentifier(*identifier)) {
        return fail(where + "modelIdentifier '" + *identifier + "' is not a C identifier");
    }
    description.modelIdentifier = *identifier;
    if (std::optional<Error> error =
            xml::readFlag(coSimulation, "canHandleVariableCommunicationStepSize",
                          description.canHandleVariableCommunicationStepSize)) {
        return *error;
    }
    return true;
}

// A SimpleType without a known type element is still returned, with its name and line but without
// items.
std::vector<SimpleType> readTypes(const xmlNode* node) {
    std::vector<SimpleType> read;
    for (const xmlNode* simple = node->children; simple != nullptr; simple = simple->next) {
        if (!named(simple, "SimpleType")) {
            continue;
        }
        SimpleType type;
        type.name = attribute(simple, "name").value_or("");
        type.line = lineOf(simple);
        for (VariableType kind : allVariableTypes) {
            const char* name = fmi2Name(kind);
            const xmlNode* element = name != nullptr ? child(simple, name) : nullptr;
            if (element == nullptr) {
                continue;
            }
            type.type = kind;
            type.unit = attribute(element, "unit").value_or("");
            xml::readRelativeQuantity(element, type.relativeQuantity);
            for (const xmlNode* item = element->children; item != nullptr; item = item->next) {
                if (named(item, "Item")) {
                    // Items of FMI 2.0 state their own numbers, so these are read and not counted.
                    // An item whose value is missing or unreadable is kept with 0.
                    const std::optional<std::int32_t> value =
                        parseInteger(trim(attribute(item, "value").value_or("")));
                    type.items.push_back({attribute(item, "name").value_or(""), value.value_or(0)});
                }
            }
            break;
        }
        read.push_back(std::move(type));
    }
    return read;
}

// Entries keep the order of the file. One with a bad index is not dropped but kept with index 0
// and its line, so that it can still be reported.
std::vector<Unknown> readUnknowns(const xmlNode* list) {
    std::vector<Unknown> unknowns;
    for (const xmlNode* node = list->children; node != nullptr; node = node->next) {
        if (!named(node, "Unknown")) {
            continue;
        }
        Unknown unknown;
        unknown.index = parseIndex(attribute(node, "index").value_or(""));
        unknown.line = lineOf(node);
        unknown.dependenciesKind = xml::listAttribute(node, "dependenciesKind");
        // An absent attribute leaves dependenciesGiven false, which differs from a list that was
        // written and has no entries.
        if (const std::optional<std::vector<std::string>> dependencies =
                xml::listAttribute(node, "dependencies")) {
            unknown.dependenciesGiven = true;
            for (const std::string& dependency : *dependencies) {
                // A bad item becomes 0 and is not left out, which keeps the positions in step with
                // those of dependenciesKind.
                unknown.dependencies.push_back(parseIndex(dependency));
            }
        }
        unknowns.push_back(std::move(unknown));
    }
    return unknowns;
}

// A missing list stays empty, and outputsPresent tells a missing Outputs element from an empty
// one. The indices are not compared with the variables, which the caller reads later.
Fmi2ModelStructure readStructure(const xmlNode* node) {
    Fmi2ModelStructure structure;
    structure.present = true;
    structure.line = lineOf(node);
    if (const xmlNode* outputs = child(node, "Outputs")) {
        structure.outputsPresent = true;
        structure.outputs = readUnknowns(outputs);
    }
    if (const xmlNode* derivatives = child(node, "Derivatives")) {
        structure.derivatives = readUnknowns(derivatives);
    }
    if (const xmlNode* initial = child(node, "InitialUnknowns")) {
        structure.initialUnknowns = readUnknowns(initial);
    }
    return structure;
}

// The continuous states: for each ModelStructure/Derivatives entry, the Real
// it names and the Real its derivative attribute names. An entry that names
// no such pair is left out; the validation rules refuse it with its line.
void findStates(ModelDescription& description) {
    // Needs modelExchange and fmi2 set and the variables complete. me.derivatives and me.states
    // grow together, so equal positions form a pair. The file counts from 1, the stored indices
    // from 0: if the first variable is a state and the second its derivative with derivative="1",
    // the entry with index 2 adds 1 to derivatives and 0 to states.
    ModelExchange& me = *description.modelExchange;
    const std::vector<Variable>& variables = description.variables;
    // The range is tested before 1 is subtracted; index 0, the mark of unreadable text, would
    // otherwise wrap round to a huge subscript.
    const auto real = [&](std::size_t index) {
        return index >= 1 && index <= variables.size() &&
               variables[index - 1].type == VariableType::Float64;
    };
    for (const Unknown& unknown : description.fmi2->structure.derivatives) {
        if (!real(unknown.index) || !variables[unknown.index - 1].derivative) {
            continue;
        }
        const std::size_t state = *variables[unknown.index - 1].derivative;
        if (real(state)) {
            me.derivatives.push_back(unknown.index - 1);
            me.states.push_back(state - 1);
        }
    }
}

} // namespace

// Results of the parts are copied into `description` as they are read; on an error the partly
// filled description is dropped and the error returned.
Result<ModelDescription> readFmi2Description(const xmlNode* root) {
    ModelDescription description;
    description.fmiVersion = "2.0";
    description.fmi2.emplace();
    description.modelName = attribute(root, "modelName").value_or("");
    const std::optional<std::string> guid = attribute(root, "guid");
    if (!guid || guid->empty()) {
        return fail(where + "fmiModelDescription has no guid");
    }
    description.guid = *guid;

    const xmlNode* coSimulation = child(root, "CoSimulation");
    const xmlNode* modelExchange = child(root, "ModelExchange");
    if (coSimulation == nullptr && modelExchange == nullptr) {
        return fail(where + "the FMU offers neither Co-Simulation nor Model Exchange (no "
                            "CoSimulation or ModelExchange element)");
    }
    if (coSimulation != nullptr) {
        Result<bool> read = readCoSimulation(coSimulation, description);
        if (!read) {
            return fail(read.error());
        }
    }
    if (modelExchange != nullptr) {
        Result<ModelExchange> read = readModelExchange(root, modelExchange);
        if (!read) {
            return fail(read.error());
        }
        // readModelExchange hands the identifier back as written, so it is held here to the same
        // rule as the one of CoSimulation.
        if (!validModelIdentifier(read->modelIdentifier)) {
            return fail(where + "modelIdentifier '" + read->modelIdentifier +
                        "' is not a C identifier");
        }
        description.modelExchange = std::move(*read);
    }
    if (std::optional<Error> error =
            xml::readFlag(coSimulation, "canBeInstantiatedOnlyOncePerProcess",
                          description.canBeInstantiatedOnlyOncePerProcess)) {
        return *error;
    }

    if (std::optional<Error> error = xml::readExperimentAndUnits(root, description)) {
        return *error;
    }
    // Must come before the variables, as readVariable looks up declared types in
    // description.types.
    if (const xmlNode* types = child(root, "TypeDefinitions")) {
        description.types = readTypes(types);
    }
    if (const xmlNode* structure = child(root, "ModelStructure")) {
        description.fmi2->structure = readStructure(structure);
    }

    std::set<std::string> names;
    if (const xmlNode* variables = child(root, "ModelVariables")) {
        for (const xmlNode* node = variables->children; node != nullptr; node = node->next) {
            if (!named(node, "ScalarVariable")) {
                continue;
            }
            // The variables are taken in file order, since the indices in ModelStructure and in
            // `derivative` count the ScalarVariable elements from 1. Reordering or skipping one
            // would make them point elsewhere.
            Result<Variable> variable = readVariable(node, description);
            if (!variable) {
                return fail(variable.error());
            }
            if (std::optional<Error> error =
                    xml::addVariable(std::move(*variable), names, description)) {
                return *error;
            }
        }
    }
    // Runs once the variables are accepted, so each ScalarVariable has a name to report. The
    // findings are collected and do not make the reading fail.
    for (const char* part : {"ModelVariables", "ModelStructure"}) {
        if (const xmlNode* node = child(root, part)) {
            findUndefinedNames(node, part, description.fmi2->undefinedNames);
        }
    }
    // Comes after the structure and all variables, because it resolves the indices of the one in
    // the other. Without Model Exchange there is no object to hold the states.
    if (description.modelExchange) {
        findStates(description);
    }
    return description;
}

} // namespace cosim
