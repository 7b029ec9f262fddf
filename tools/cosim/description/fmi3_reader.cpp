/*
 * Turns the XML tree of an FMI 3.0 model description into a ModelDescription, or into the first
 * error that stops the reading. readFmi3Description drives the work and fills one description in
 * an order that later steps depend on: the interface elements, the type definitions, the variables
 * with their aliases, the array sizes, ModelStructure and last the continuous states. Variables
 * take defaults from the types read before them, and the states are found by matching structure
 * entries to variables. Some faults do not end the reading but stay in the description as unset,
 * zero or flagged values, which validation can report with their line.
 */
#include "description/fmi3_reader.h"

#include <algorithm>
#include <limits>
#include <set>

#include "base/numbers.h"
#include "description/xml.h"

namespace cosim {

// Looks at the first three characters only, so "3.10" passes whatever follows its first minor
// digit, while "3", "3." and "3.x" do not. The size is tested first to keep the indexing in range.
bool isFmi3Version(std::string_view version) {
    return version.size() >= 3 && version[0] == '3' && version[1] == '.' && version[2] >= '0' &&
           version[2] <= '9';
}

namespace {

using xml::attribute;
using xml::child;
using xml::lineOf;
using xml::named;
using xml::where;

// The type a ModelVariables element declares (`Float64`) or a
// TypeDefinitions element (`Float64Type`), nullopt for others.
std::optional<VariableType> typeOf(const xmlNode* node, std::string_view suffix = "") {
    for (VariableType type : allVariableTypes) {
        const char* name = fmi3Name(type);
        // A type without an FMI 3.0 name has to be ruled out before the suffix is appended, since
        // building a string from a null pointer is undefined.
        if (name != nullptr && named(node, (name + std::string(suffix)).c_str())) {
            return type;
        }
    }
    return std::nullopt;
}

// A Binary's or a BinaryType's maxSize and mimeType into `maxSize` and
// `mimeType`, each where the element gives it.
std::optional<Error> readBinaryAttributes(const xmlNode* node, const std::string& subject,
                                          std::optional<std::size_t>& maxSize,
                                          std::string& mimeType) {
    // An absent attribute leaves the caller's value alone, which is how a variable keeps the limit
    // preset from its declared type. A text that does not parse is an error instead of counting as
    // no limit.
    if (const std::optional<std::string> text = attribute(node, "maxSize")) {
        maxSize = parseWhole<std::size_t>(trim(*text));
        if (!maxSize) {
            return fail(subject + ": maxSize '" + *text + "' is not a whole number of bytes");
        }
    }
    if (const std::optional<std::string> text = attribute(node, "mimeType")) {
        mimeType = *text;
    }
    return std::nullopt;
}

// The types of TypeDefinitions, as far as cosim uses them: the unit a float
// type gives its variables, the items of an enumeration, the limit of a
// binary type.
Result<std::vector<SimpleType>> readTypeDefinitions(const xmlNode* root) {
    std::vector<SimpleType> types;
    const xmlNode* definitions = child(root, "TypeDefinitions");
    // TypeDefinitions is optional. Without it the list is empty, and variables simply get no
    // defaults from a type.
    if (definitions == nullptr) {
        return types;
    }
    for (const xmlNode* node = definitions->children; node != nullptr; node = node->next) {
        if (const std::optional<VariableType> kind = typeOf(node, "Type")) {
            SimpleType type;
            type.name = attribute(node, "name").value_or("");
            type.line = lineOf(node);
            type.type = *kind;
            type.unit = attribute(node, "unit").value_or("");
            xml::readRelativeQuantity(node, type.relativeQuantity);
            if (type.type == VariableType::Binary) {
                if (std::optional<Error> error =
                        readBinaryAttributes(node, where + std::string("type '") + type.name + "'",
                                             type.maxSize, type.mimeType)) {
                    return *error;
                }
            }
            for (const xmlNode* item = node->children; item != nullptr; item = item->next) {
                if (!named(item, "Item")) {
                    continue;
                }
                // An item is kept only if its value parses as a 32-bit integer. One that does not
                // is left out without an error, and the type stays with its other items.
                const std::optional<std::int32_t> value =
                    parseInteger(trim(attribute(item, "value").value_or("")));
                if (value) {
                    type.items.push_back({attribute(item, "name").value_or(""), *value});
                }
            }
            types.push_back(std::move(type));
        }
    }
    return types;
}

// The variable one element of ModelVariables declares, or, for one cosim
// cannot hold, the reason in `unsupported`.
Result<Variable> readVariable(const xmlNode* node, VariableType type,
                              const ModelDescription& description, std::string& unsupported) {
    // A variable that ends up unsupported is still read in full, because the caller records its
    // name, value reference and causality. Errors in its attributes therefore end the reading just
    // as they do for a supported one.
    Variable variable;
    variable.line = lineOf(node);
    const std::optional<std::string> name = attribute(node, "name");
    // The line number has to identify the variable here. Once the name is known, `subject` carries
    // it into the later messages.
    if (!name || name->empty()) {
        return fail(where + std::string("a variable on line ") + xml::line(node) + " has no name");
    }
    variable.name = *name;
    const std::string subject = where + std::string("variable '") + variable.name + "'";

    const std::optional<std::string> reference = attribute(node, "valueReference");
    if (!reference) {
        return fail(subject + " has no valueReference");
    }
    const std::optional<fmi2ValueReference> vr = xml::parseValueReference(*reference);
    if (!vr) {
        return fail(subject + ": valueReference '" + *reference +
                    "' is not a 32-bit unsigned number");
    }
    variable.valueReference = *vr;
    variable.type = type;

    if (std::optional<Error> error =
            xml::readCausalityVariabilityInitial(node, subject, FmiVersion::fmi3, variable)) {
        return *error;
    }

    variable.unit = attribute(node, "unit").value_or("");
    variable.declaredType = attribute(node, "declaredType").value_or("");
    // The pointer is null when no type of that name was read, so each use below tests it. It
    // points into description.types, which must not change while the variable is being read. A
    // unit on the variable itself wins over that of its type.
    const SimpleType* declared = description.findType(variable.declaredType);
    if (variable.unit.empty() && declared != nullptr) {
        variable.unit = declared->unit;
    }
    // The type's flag goes in before the element is read, so that the variable's own attribute has
    // the last word. For types other than the two floats the field keeps its initial value.
    if (type == VariableType::Float64 || type == VariableType::Float32) {
        variable.relativeQuantity = declared != nullptr && declared->relativeQuantity;
        xml::readRelativeQuantity(node, variable.relativeQuantity);
    }
    // The fallback, 4294967295 for a 32-bit reference, keeps `derivative` set, so a malformed
    // attribute stays distinct from an absent one.
    if (const std::optional<std::string> text = attribute(node, "derivative")) {
        // A value reference that is no number names no variable; validation
        // reports it as one that does not exist.
        variable.derivative = xml::parseValueReference(*text).value_or(
            std::numeric_limits<fmi2ValueReference>::max());
    }
    if (type == VariableType::Binary) {
        // The declared type gives the defaults, the standard the last one.
        variable.mimeType = "application/octet-stream";
        // The defaults are laid down weakest first, and the element's own attributes are read last
        // so that they override them. An empty mimeType on the type counts as not given and leaves
        // application/octet-stream in place. maxSize has no such last default and stays unset if
        // neither the type nor the element gives it.
        if (declared != nullptr) {
            variable.maxSize = declared->maxSize;
            if (!declared->mimeType.empty()) {
                variable.mimeType = declared->mimeType;
            }
        }
        if (std::optional<Error> error =
                readBinaryAttributes(node, subject, variable.maxSize, variable.mimeType)) {
            return *error;
        }
    }
    // Numbers carry their start value in an attribute, the other kinds in a Start child element.
    // Either way `start` stays unset when the value is missing, and it is kept as text, as are min
    // and max.
    if (kindOf(type) != ValueKind::number) {
        if (const xmlNode* start = child(node, "Start")) {
            variable.start = attribute(start, "value");
        }
    } else {
        variable.start = attribute(node, "start");
    }
    variable.min = attribute(node, "min");
    variable.max = attribute(node, "max");
    for (const xmlNode* element = node->children; element != nullptr; element = element->next) {
        if (!named(element, "Dimension")) {
            continue;
        }
        Dimension dimension;
        dimension.line = lineOf(element);
        dimension.start = attribute(element, "start");
        dimension.valueReference = attribute(element, "valueReference");
        // A start of "3" gives the size 3, and a text that is no whole number gives 0. A size
        // taken from another variable cannot be settled yet, as that variable may come later in
        // the document, so only its reference is kept for sizeDimensions to resolve.
        if (dimension.start) {
            dimension.size = parseWhole<std::uint64_t>(trim(*dimension.start)).value_or(0);
        }
        // A reference that does not parse leaves `parameter` unset while its text stays in
        // `valueReference`, so the two together show that it was given but malformed.
        if (dimension.valueReference) {
            dimension.parameter = xml::parseValueReference(*dimension.valueReference);
        }
        variable.dimensions.push_back(std::move(dimension));
    }
    // An element of unknown type arrives here as Float64, which is a number, so the reason the
    // caller has already set for it is not overwritten.
    if (!variable.dimensions.empty() && kindOf(type) != ValueKind::number) {
        unsupported = std::string("it is an array of ") + fmi3Name(type) +
                      " values, and cosim reads and writes arrays of numbers only";
    }
    return variable;
}

// Reads one entry without ever returning an error. A malformed value reference stays unset, and a
// malformed dependency clears `dependenciesValid`, with the entry's line kept for a later report.
Fmi3StructureEntry readStructureEntry(const xmlNode* node) {
    Fmi3StructureEntry entry;
    entry.line = lineOf(node);
    if (const std::optional<std::string> text = attribute(node, "valueReference")) {
        entry.valueReference = xml::parseValueReference(*text);
    }
    entry.dependenciesKind = xml::listAttribute(node, "dependenciesKind");
    if (const std::optional<std::string> text = attribute(node, "dependencies")) {
        // Set even for an empty list, because an entry that states it has no dependencies differs
        // from one that says nothing about them.
        entry.dependenciesGiven = true;
        std::string_view rest = *text;
        while (!(rest = trim(rest)).empty()) {
            // Takes one token per pass. With "4 x 7" the passes see "4", "x" and "7": 4 and 7 are
            // stored and "x" clears the flag. For the last token find_first_of returns npos, which
            // the minimum turns into the remaining length, so that remove_prefix does not run past
            // the end. As trim has removed the leading blanks, `end` is at least 1 and the loop
            // advances.
            const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
            if (const std::optional<fmi2ValueReference> vr =
                    xml::parseValueReference(rest.substr(0, end))) {
                entry.dependencies.push_back(*vr);
            } else {
                entry.dependenciesValid = false;
            }
            rest.remove_prefix(end);
        }
    }
    return entry;
}

// Writes through description.fmi3, so the caller must have created it. The identifier is checked
// before any field changes, and `coSimulation` becomes true only for an element with a valid one.
std::optional<Error> readCoSimulation(const xmlNode* coSimulation, ModelDescription& description) {
    const std::optional<std::string> identifier = attribute(coSimulation, "modelIdentifier");
    if (!identifier) {
        return fail(where + std::string("CoSimulation has no modelIdentifier"));
    }
    if (!xml::validModelIdentifier(*identifier)) {
        return fail(where + std::string("modelIdentifier '") + *identifier +
                    "' is not a C identifier");
    }
    description.coSimulation = true;
    description.modelIdentifier = *identifier;
    description.fmi3->coSimulationLine = lineOf(coSimulation);
    // These attribute names belong to FMI 2.0. They are collected instead of refused, and only
    // their presence counts, so canGetAndSetFMUstate="false" is listed too.
    for (const char* spelling :
         {"canGetAndSetFMUstate", "canSerializeFMUstate", "providesDirectionalDerivative",
          "canInterpolateInputs", "canRunAsynchronuously", "canNotUseMemoryManagementFunctions"}) {
        if (attribute(coSimulation, spelling)) {
            description.fmi3->fmi2Spellings.push_back(spelling);
        }
    }
    // Pairs each attribute with the member it fills through a pointer to member, so a further flag
    // takes only a further row.
    const struct {
        const char* name;
        bool ModelDescription::*field;
    } flags[] = {
        {"canHandleVariableCommunicationStepSize",
         &ModelDescription::canHandleVariableCommunicationStepSize},
        {"mightReturnEarlyFromDoStep", &ModelDescription::mightReturnEarlyFromDoStep},
    };
    for (const auto& flag : flags) {
        if (std::optional<Error> error =
                xml::readFlag(coSimulation, flag.name, description.*flag.field)) {
            return *error;
        }
    }
    return std::nullopt;
}

// The ModelExchange element; the event indicators and states come from
// ModelStructure once it is read.
Result<ModelExchange> readModelExchange(const xmlNode* element) {
    ModelExchange me;
    const std::optional<std::string> identifier = attribute(element, "modelIdentifier");
    if (!identifier) {
        return fail(where + std::string("ModelExchange has no modelIdentifier"));
    }
    if (!xml::validModelIdentifier(*identifier)) {
        return fail(where + std::string("modelIdentifier '") + *identifier +
                    "' is not a C identifier");
    }
    me.modelIdentifier = *identifier;
    // The attribute says that the call is needed and the field that it is not, hence the negation
    // below. False is the default for an element without the attribute.
    bool needed = false;
    if (std::optional<Error> error =
            xml::readFlag(element, "needsCompletedIntegratorStep", needed)) {
        return *error;
    }
    me.completedIntegratorStepNotNeeded = !needed;
    return me;
}

// The continuous states: for each ContinuousStateDerivative, the float it
// names and the float its derivative attribute names, by their positions in
// the variables. An entry that names no such pair is left out; the
// validation rules refuse it with its line.
void findStates(ModelDescription& description) {
    ModelExchange& me = *description.modelExchange;
    const std::vector<Variable>& variables = description.variables;
    // Aliases share the value reference of their variable, so they are skipped to get the position
    // of the variable itself. The first match decides: if it is no float, the search ends without
    // a result.
    const auto floatOf = [&](std::size_t vr) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (!variables[i].alias && variables[i].valueReference == vr) {
                return isFloat(variables[i].type) ? std::optional<std::size_t>(i) : std::nullopt;
            }
        }
        return std::nullopt;
    };
    const Fmi3ModelStructure& structure = description.fmi3->structure;
    for (const Fmi3StructureEntry& entry : structure.continuousStateDerivatives) {
        const std::optional<std::size_t> derivative =
            entry.valueReference ? floatOf(*entry.valueReference) : std::nullopt;
        if (!derivative || !variables[*derivative].derivative) {
            continue;
        }
        // Both lists grow together, so the same index in each gives a state and its derivative. If
        // variable 2 is a float with reference 7 and derivative 5, and variable 1 is a float with
        // reference 5, the entry for 7 adds 2 to `derivatives` and 1 to `states`. The positions
        // hold only while the order of the variables stays the same.
        if (const std::optional<std::size_t> state = floatOf(*variables[*derivative].derivative)) {
            me.derivatives.push_back(*derivative);
            me.states.push_back(*state);
        }
    }
    me.numberOfEventIndicators = structure.eventIndicators.size();
}

} // namespace

Result<ModelDescription> readFmi3Description(const xmlNode* root) {
    ModelDescription description;
    description.fmiVersion = attribute(root, "fmiVersion").value_or("");
    description.version = FmiVersion::fmi3;
    // Has to exist before the steps below, as CoSimulation, LogCategories and ModelStructure all
    // store into it without testing it.
    description.fmi3.emplace();
    description.modelName = attribute(root, "modelName").value_or("");
    const std::optional<std::string> token = attribute(root, "instantiationToken");
    if (!token || token->empty()) {
        return fail(where + std::string("fmiModelDescription has no instantiationToken"));
    }
    // The instantiationToken of FMI 3.0 plays the part the guid has in FMI 2.0, so both share the
    // field.
    description.guid = *token;

    const xmlNode* coSimulation = child(root, "CoSimulation");
    const xmlNode* modelExchange = child(root, "ModelExchange");
    // One of the two elements is enough, and when both are there both are read. Scheduled
    // Execution gets its own message only if it is all the FMU offers.
    if (coSimulation == nullptr && modelExchange == nullptr) {
        if (child(root, "ScheduledExecution") != nullptr) {
            return fail(where + std::string("cosim cannot run FMI 3.0 Scheduled Execution, and "
                                            "the FMU offers neither Co-Simulation nor Model "
                                            "Exchange"));
        }
        return fail(where + std::string("the FMU offers neither Co-Simulation nor Model Exchange "
                                        "(no CoSimulation or ModelExchange element)"));
    }
    if (coSimulation != nullptr) {
        if (std::optional<Error> error = readCoSimulation(coSimulation, description)) {
            return *error;
        }
    }
    if (modelExchange != nullptr) {
        Result<ModelExchange> read = readModelExchange(modelExchange);
        if (!read) {
            return fail(read.error());
        }
        description.modelExchange = std::move(*read);
    }
    // That of CoSimulation, which a run uses when the FMU offers it, else
    // that of ModelExchange.
    if (std::optional<Error> error =
            xml::readFlag(coSimulation != nullptr ? coSimulation : modelExchange,
                          "canBeInstantiatedOnlyOncePerProcess",
                          description.canBeInstantiatedOnlyOncePerProcess)) {
        return *error;
    }

    if (const xmlNode* categories = child(root, "LogCategories")) {
        for (const xmlNode* node = categories->children; node != nullptr; node = node->next) {
            if (named(node, "Category")) {
                if (const std::optional<std::string> name = attribute(node, "name")) {
                    description.fmi3->logCategories.push_back(*name);
                }
            }
        }
    }

    if (std::optional<Error> error = xml::readExperimentAndUnits(root, description)) {
        return *error;
    }
    Result<std::vector<SimpleType>> types = readTypeDefinitions(root);
    if (!types) {
        return fail(types.error());
    }
    description.types = std::move(*types);
    // Holds the names of variables, aliases and unsupported variables alike, so a name used twice
    // is caught across all three.
    std::set<std::string> names;
    auto add = [&](const Variable& variable) -> std::optional<Error> {
        if (!names.insert(variable.name).second) {
            return fail(where + std::string("two variables are named '") + variable.name + "'");
        }
        description.variables.push_back(variable);
        return std::nullopt;
    };
    if (const xmlNode* variables = child(root, "ModelVariables")) {
        for (const xmlNode* node = variables->children; node != nullptr; node = node->next) {
            // libxml2 also lists text and comments as children, such as the blanks between
            // elements, and these declare no variable.
            if (node->type != XML_ELEMENT_NODE) {
                continue;
            }
            const std::optional<VariableType> type = typeOf(node);
            std::string unsupported;
            const std::string element = reinterpret_cast<const char*>(node->name);
            if (!type) {
                unsupported = "it is of type " + element + ", which cosim cannot hold";
            }
            // Float64 only stands in for an unknown type, so that the common attributes can be
            // read. The reason set above keeps the result out of description.variables.
            Result<Variable> variable =
                readVariable(node, type.value_or(VariableType::Float64), description, unsupported);
            if (!variable) {
                return fail(variable.error());
            }
            if (!unsupported.empty()) {
                if (!names.insert(variable->name).second) {
                    return fail(where + std::string("two variables are named '") + variable->name +
                                "'");
                }
                // Keeping the reason lets whyNotFound explain why the variable cannot be used
                // instead of denying that it exists.
                description.unsupportedVariables.push_back(
                    {variable->name, variable->valueReference, variable->causality, unsupported});
                continue;
            }
            if (std::optional<Error> error = add(*variable)) {
                return *error;
            }
            // An alias is the same variable under another name.
            for (const xmlNode* alias = node->children; alias != nullptr; alias = alias->next) {
                if (!named(alias, "Alias")) {
                    continue;
                }
                const std::optional<std::string> name = attribute(alias, "name");
                if (!name || name->empty()) {
                    return fail(where + std::string("an Alias of '") + variable->name +
                                "' has no name");
                }
                // The copy keeps the value reference, type, start and dimensions. The alias flag
                // makes searches by value reference, in findStates and sizeDimensions, pass over
                // it.
                Variable aliased = *variable;
                aliased.name = *name;
                aliased.line = lineOf(alias);
                aliased.alias = true;
                if (std::optional<Error> error = add(aliased)) {
                    return *error;
                }
            }
        }
    }

    // Runs after the loop because a dimension may name a parameter declared further down. Here the
    // sizes come from the parameters' start values.
    sizeDimensions(description.variables);

    if (const xmlNode* structure = child(root, "ModelStructure")) {
        Fmi3ModelStructure& read = description.fmi3->structure;
        // Tells an empty ModelStructure from a missing one, as both leave the four lists empty.
        read.present = true;
        const struct {
            const char* element;
            std::vector<Fmi3StructureEntry>* entries;
        } lists[] = {{"Output", &read.outputs},
                     {"ContinuousStateDerivative", &read.continuousStateDerivatives},
                     {"InitialUnknown", &read.initialUnknowns},
                     {"EventIndicator", &read.eventIndicators}};
        for (const xmlNode* node = structure->children; node != nullptr; node = node->next) {
            for (const auto& list : lists) {
                if (named(node, list.element)) {
                    list.entries->push_back(readStructureEntry(node));
                }
            }
        }
    }
    // findStates dereferences modelExchange without a test, so this condition is its precondition.
    // With no ModelStructure it finds empty lists and adds no states.
    if (description.modelExchange) {
        findStates(description);
    }
    return description;
}

} // namespace cosim
