/*
 * Checks a parsed system structure and its parameter bindings against the SSP rules and against
 * cosim's own limits, and gathers what it finds as a list of problems. The walk starts at the root
 * system and descends recursively; in each system it looks at the connectors, then the elements,
 * then the connections between them. Where an element's FMU description is at hand, connectors are
 * also compared with the FMU's variables; where it is null, those comparisons are left out. A
 * finding does not stop the walk, it only ends the checks that would build on the faulty part.
 */
#include "validation/ssp_rules.h"

#include <map>
#include <set>
#include <string>
#include <utility>

#include "base/numbers.h"

namespace cosim {

namespace {

using ssp::Connection;
using ssp::Connector;
using ssp::ConnectorKind;
using ssp::Element;
using ssp::ElementKind;
using ssp::TransformationKind;
using ssp::ValueType;

// An end of a connection as the checks see it.
struct Resolved {
    // Also the marker by which the messages and the direction check tell the system's own
    // connectors from those of its elements.
    const Element* element = nullptr; // null: the system's own connector
    const Connector* connector = nullptr;
    const Variable* variable = nullptr; // a component's FMU variable
    // Null for the system's own connectors, for a subsystem's, and for a component whose FMU has
    // no description; variable is then null too.
    const ModelDescription* description = nullptr;
};

// One run over one set of documents. It keeps references only, so the documents and descriptions
// must outlive it, and the addresses of elements can serve as their identity.
class SystemRules {
  public:
    SystemRules(const ssp::SystemDocuments& documents,
                const std::vector<const ModelDescription*>& descriptions)
        : documents_(documents), descriptions_(descriptions),
          definitions_(documents.description.definitions) {}

    // Moves the problems out, so it is meant to be called once per object.
    std::vector<Problem> run() {
        checkDefinitions(definitions_, documents_.description.file);
        checkSystem(documents_.description.root, documents_.description.root.name);
        return std::move(problems_);
    }

  private:
    const ssp::SystemDocuments& documents_;
    const std::vector<const ModelDescription*>& descriptions_;
    const ssp::Definitions& definitions_;
    std::vector<Problem> problems_;

    // The file defaults to the system description's own; checks of a parameter set or mapping pass
    // theirs, since the line number counts in that file.
    void error(int line, const std::string& text, const std::string& file = "") {
        problems_.push_back(
            {Severity::error, line, text, file.empty() ? documents_.description.file : file});
    }
    void warning(int line, const std::string& text) {
        problems_.push_back({Severity::warning, line, text, documents_.description.file});
    }

    // Builds the start of a message, such as "system 'Plant.Drive', element 'motor', connector
    // 'speed'". A null element or an empty connector leaves its part out.
    static std::string where(const std::string& system, const Element* element,
                             const std::string& connector = "") {
        std::string text = "system '" + system + "'";
        if (element != nullptr) {
            text += ", element '" + element->name + "'";
        }
        if (!connector.empty()) {
            text += ", connector '" + connector + "'";
        }
        return text;
    }

    // The element's fmu is an index into the descriptions. An index past the end and a null entry
    // both come back as null, so callers have one case to test.
    const ModelDescription* descriptionOf(const Element& element) const {
        return element.fmu < descriptions_.size() ? descriptions_[element.fmu] : nullptr;
    }

    // Serves the system description and each parameter set, as each has units and enumerations of
    // its own. The first definition of a name passes and each later one is reported at its own
    // line.
    void checkDefinitions(const ssp::Definitions& definitions, const std::string& file) {
        std::set<std::string> units;
        for (const ssp::Unit& unit : definitions.units) {
            if (!units.insert(unit.name).second) {
                error(unit.line, "the unit '" + unit.name + "' is defined twice", file);
            }
        }
        std::set<std::string> enumerations;
        for (const ssp::Enumeration& enumeration : definitions.enumerations) {
            if (!enumerations.insert(enumeration.name).second) {
                error(enumeration.line,
                      "the enumeration '" + enumeration.name + "' is defined twice", file);
            }
        }
    }

    // Whether a connection of the system or a binding names the element.
    static bool needed(const Element& system, const Element& element) {
        // The ends' element names are optional: an end at the system's own connector has none,
        // compares unequal to every name and so does not count.
        for (const Connection& connection : system.connections) {
            if (connection.startElement == element.name || connection.endElement == element.name) {
                return true;
            }
        }
        // Any binding of the enclosing system counts, whichever element it is meant for.
        return !element.bindings.empty() || !system.bindings.empty();
    }

    // The path is the dotted chain of system names from the root: a system Drive inside Plant is
    // checked as "Plant.Drive".
    void checkSystem(const Element& system, const std::string& path) {
        if (system.signalDictionariesLine != 0) {
            warning(system.signalDictionariesLine,
                    where(path, nullptr) + ": its signal dictionaries are ignored: cosim does not "
                                           "use signal dictionaries, and no element refers to one");
        }
        // No description and no component: the connectors are checked for themselves only, and
        // messages speak of the system.
        checkConnectors(system, path, nullptr, nullptr);
        std::set<std::string> names;
        for (const Element& element : system.elements) {
            // Only siblings must differ; the set is new for each system, so the same name may
            // return at another level.
            if (!names.insert(element.name).second) {
                error(element.line,
                      where(path, &element) + ": another element of the system has this name");
            }
            switch (element.kind) {
            case ElementKind::system:
                // A subsystem's bindings are checked here by its parent, a component's in
                // checkComponent, and the root's at the end of checkSystem, since the root has no
                // parent to do it.
                checkBindings(element, path + "." + element.name);
                checkSystem(element, path + "." + element.name);
                break;
            case ElementKind::signalDictionaryReference:
                error(element.line,
                      where(path, &element) + ": cosim cannot use signal dictionaries: refused");
                break;
            case ElementKind::component:
                checkComponent(system, element, path);
                break;
            }
        }
        // Counts the connections into each target. It is local to the system, because a
        // subsystem's input is a target in its parent but a source inside, and the two must not be
        // added up.
        std::map<std::pair<const Element*, std::string>, int> inbound;
        for (const Connection& connection : system.connections) {
            checkConnection(system, connection, path, inbound);
        }
        // Compares addresses, not names. This holds because run() passes the root itself by
        // reference; a copy of it would fail the test and leave its bindings unchecked.
        if (&system == &documents_.description.root) {
            checkBindings(system, path);
        }
    }

    // Goes from the outside in: type, source, bindings, then the FMU. An unusable type or an
    // absent source ends the checks, so that one cause does not bring a row of follow-up messages.
    void checkComponent(const Element& system, const Element& element, const std::string& path) {
        const std::string here = where(path, &element);
        if (element.type == ssp::ssdType || element.type == ssp::sspType) {
            error(element.line, here +
                                    ": cosim cannot use a component that is itself a system "
                                    "(type " +
                                    element.type + "): refused");
            return;
        }
        // An empty type is accepted and treated like the FMU type.
        if (!element.type.empty() && element.type != ssp::fmuType) {
            error(element.line,
                  here + ": the type '" + element.type + "' is none of a component's MIME types");
            return;
        }
        if (element.source.empty()) {
            // Without a source there is nothing to simulate. That is an error only if something
            // relies on the component; else a warning is enough, as the system works without it.
            if (needed(system, element)) {
                error(element.line, here + ": the component has no source, and a connection or "
                                           "binding needs it");
            } else {
                warning(element.line, here + ": the component has no source and is left out");
            }
            return;
        }
        // Comes before the description is looked up, as bindings can be checked without the FMU.
        checkBindings(element, path + "." + element.name);
        const ModelDescription* description = descriptionOf(element);
        if (description == nullptr) {
            return; // its source does not resolve, or its FMU is refused on its own
        }
        // Only these two values are compared with the FMU's abilities; another value, or none,
        // passes here.
        if (element.implementation == "CoSimulation" && !description->coSimulation) {
            error(element.line, here + ": implementation=\"CoSimulation\", but the FMU does not "
                                       "offer Co-Simulation");
        }
        if (element.implementation == "ModelExchange" && !description->modelExchange) {
            error(element.line, here + ": implementation=\"ModelExchange\", but the FMU does not "
                                       "offer Model Exchange");
        }
        for (const Variable& variable : description->variables) {
            // A missing unit and the plain name "s" are accepted without a look at the unit's
            // definition.
            if (variable.causality != Causality::independent || variable.unit.empty() ||
                variable.unit == "s") {
                continue;
            }
            // Another name for the second is fine if its definition says so: the exponents must be
            // those of the second, the factor 1 and the offset 0. A unit with the same exponents
            // but the factor 0.001 is reported, as is one that is undefined or has no base unit.
            const UnitDefinition* unit = description->findUnit(variable.unit);
            BaseUnit seconds;
            seconds.exponents[2] = 1;
            if (unit == nullptr || !unit->base || unit->base->exponents != seconds.exponents ||
                unit->base->factor != 1.0 || unit->base->offset != 0.0) {
                error(element.line, here + ": the FMU's independent variable '" + variable.name +
                                        "' is in '" + variable.unit +
                                        "', not in seconds, which the system's time is in");
            }
        }
        checkConnectors(element, path, description, &element);
    }

    // Each connector once; on a component, each one a scalar variable of the
    // FMU of its kind and type, and of its unit.
    void checkConnectors(const Element& element, const std::string& path,
                         const ModelDescription* description, const Element* component) {
        std::set<std::string> names;
        for (const Connector& connector : element.connectors) {
            const std::string here = where(path, component, connector.name);
            if (!names.insert(connector.name).second) {
                error(connector.line, here + ": the element has another connector of this name");
            }
            // Looked up in the system description's Units, not in the FMU's, so a unit known only
            // to the FMU is reported too.
            if (!connector.unit.empty() && definitions_.findUnit(connector.unit) == nullptr) {
                error(connector.line, here + ": the unit '" + connector.unit +
                                          "' is not defined in the file's Units");
            }
            if (!connector.enumeration.empty() &&
                definitions_.findEnumeration(connector.enumeration) == nullptr) {
                error(connector.line, here + ": the enumeration '" + connector.enumeration +
                                          "' is not defined in the file's Enumerations");
            }
            if (connector.type == ValueType::binary) {
                error(connector.line, here + ": cosim cannot connect Binary values: refused");
            }
            // Reported here for components and systems alike, which is why checkAgainstVariable
            // leaves inout out of its comparison of kinds.
            if (connector.kind == ConnectorKind::inout) {
                error(connector.line, here +
                                          ": the kind inout is for signal dictionaries, not for " +
                                          (component != nullptr ? "a component" : "a system"));
            }
            if (description != nullptr) {
                checkAgainstVariable(connector, *description, here);
            }
        }
    }

    // FMI 2.0 and 3.0: the kind is the causality. FMI 1.0 tells parameters
    // by their variability: an input or internal parameter is a parameter,
    // an output parameter a calculated one.
    static bool kindFits(ConnectorKind kind, const Variable& variable, FmiVersion version) {
        if (version != FmiVersion::fmi1) {
            // Compares the two names as text, so both toString functions must spell a causality
            // and its matching kind alike.
            return toString(variable.causality) == std::string(ssp::toString(kind));
        }
        // From here on only FMI 1.0. A fixed input fits the kind parameter and not input; a
        // constant input fits neither.
        const bool parameter = variable.variability == Variability::fixed;
        switch (kind) {
        case ConnectorKind::input:
            return variable.causality == Causality::input && !parameter &&
                   variable.variability != Variability::constant;
        case ConnectorKind::output:
            // The variability is not asked for, so a fixed output fits both output and
            // calculatedParameter.
            return variable.causality == Causality::output;
        case ConnectorKind::parameter:
            return parameter && (variable.causality == Causality::input ||
                                 variable.causality == Causality::parameter);
        case ConnectorKind::calculatedParameter:
            return parameter && variable.causality == Causality::output;
        case ConnectorKind::inout:
            break;
        }
        return false;
    }

    // The connector and the FMU variable are matched by name alone. A missing, array or structural
    // variable ends the comparison, while kind, type and unit are each checked on their own and
    // can each add a message.
    void checkAgainstVariable(const Connector& connector, const ModelDescription& description,
                              const std::string& here) {
        const Variable* variable = description.find(connector.name);
        if (variable == nullptr) {
            error(connector.line, here + ": the FMU has no such scalar variable: " +
                                      description.whyNotFound(connector.name));
            return;
        }
        if (!variable->dimensions.empty() || variable->structural) {
            error(connector.line,
                  here + (variable->structural
                              ? ": the FMU variable is a structural parameter, which no "
                                "connector may name"
                              : ": the FMU variable is an array; a connector names one scalar "
                                "variable"));
            return;
        }
        const char* kind = ssp::toString(connector.kind);
        if (connector.kind != ConnectorKind::inout &&
            !kindFits(connector.kind, *variable, description.version)) {
            error(connector.line, here + ": the connector's kind is " + kind +
                                      ", the FMU variable's causality " +
                                      toString(variable->causality));
        }
        const ValueType type = ssp::valueTypeOf(variable->type);
        // Covers only a connector that declares no type; one declared Binary has been reported by
        // checkConnectors already.
        if (type == ValueType::binary && connector.type == ValueType::none) {
            error(connector.line, here + ": the FMU variable is Binary: cosim cannot connect "
                                         "Binary values: refused");
        }
        // A connector without a declared type takes the variable's, so there is nothing to
        // contradict.
        if (connector.type != ValueType::none && connector.type != type) {
            error(connector.line, here + ": the connector is declared " +
                                      ssp::toString(connector.type) + ", the FMU variable is " +
                                      toString(variable->type, description.version));
        }
        // Equal names are taken as the same unit, and a unit given on one side only is no
        // conflict.
        if (!connector.unit.empty() && !variable->unit.empty() &&
            connector.unit != variable->unit) {
            // The first call sees only the connector and the second, through an empty connector,
            // only the variable, so that neither side's unit can stand in for the other's.
            const ssp::UnitOf declared = ssp::unitOf(connector, definitions_, nullptr, nullptr);
            const ssp::UnitOf own = ssp::unitOf(Connector{}, definitions_, variable, &description);
            // Different names pass if both units have a base and agree in exponents, factor and
            // offset. A unit with factor 1000 against one with factor 1 is reported although the
            // two could be converted, and so is a pair of which one has no base.
            const bool same = declared.base && own.base &&
                              declared.base->exponents == own.base->exponents &&
                              declared.base->factor == own.base->factor &&
                              declared.base->offset == own.base->offset;
            if (!same) {
                error(connector.line, here + ": the connector's unit '" + connector.unit +
                                          "' is not the FMU variable's unit '" + variable->unit +
                                          "'" +
                                          (own.base ? "" : ", which the FMU does not define"));
            }
        }
    }

    // The element and connector a connection's end names, or nullopt after
    // an error.
    std::optional<Resolved> resolve(const Element& system, const std::optional<std::string>& name,
                                    const std::string& connectorName, int line,
                                    const std::string& path) {
        // An end without an element name means the system itself, so the owner starts as the
        // system while end.element stays null.
        Resolved end;
        const Element* owner = &system;
        if (name) {
            owner = system.findElement(*name);
            if (owner == nullptr) {
                error(line, where(path, nullptr) + ": the connection names the element '" + *name +
                                "', which the system does not hold");
                return std::nullopt;
            }
            end.element = owner;
        }
        end.connector = owner->findConnector(connectorName);
        if (end.connector == nullptr) {
            error(line, where(path, end.element, connectorName) +
                            ": the connection names a "
                            "connector that " +
                            (end.element != nullptr ? "the element" : "the system") +
                            " does not declare");
            return std::nullopt;
        }
        // Only a component has an FMU. The variable may still be null if the FMU lacks the name;
        // the connection checks then rely on what the connector declares.
        if (end.element != nullptr && end.element->kind == ElementKind::component) {
            end.description = descriptionOf(*end.element);
            if (end.description != nullptr) {
                end.variable = end.description->find(connectorName);
            }
        }
        return end;
    }

    // The declared type of an end, else its FMU variable's.
    static ValueType typeOf(const Resolved& end) {
        // The result none means that the type is unknown, and the callers let such an end pass
        // instead of reporting it.
        if (end.connector->type != ValueType::none) {
            return end.connector->type;
        }
        return end.variable != nullptr ? ssp::valueTypeOf(end.variable->type) : ValueType::none;
    }

    // The items of an enumeration end: its declared enumeration's, else its
    // FMU variable's type's; the name of that enumeration comes back too.
    const std::vector<EnumerationItem>* itemsOf(const Resolved& end, std::string& name) const {
        // The declared enumeration wins even if it is undefined: the result is then null but the
        // name is set, and the FMU's type is not tried. If neither source applies, the name stays
        // as the caller passed it.
        if (!end.connector->enumeration.empty()) {
            name = end.connector->enumeration;
            const ssp::Enumeration* defined = definitions_.findEnumeration(name);
            return defined != nullptr ? &defined->items : nullptr;
        }
        if (end.variable != nullptr && end.description != nullptr) {
            name = end.variable->declaredType;
            const SimpleType* type = end.description->findType(name);
            return type != nullptr ? &type->items : nullptr;
        }
        return nullptr;
    }

    // The steps build on each other: both ends, the direction, the single writer, the types, then
    // transformation, enumerations and units. Unresolved ends, a forbidden pair or clashing types
    // end it early, because the later steps need a source, a target and one common type.
    void checkConnection(const Element& system, const Connection& connection,
                         const std::string& path,
                         std::map<std::pair<const Element*, std::string>, int>& inbound) {
        // Both ends are resolved before either is tested, so a connection with two wrong ends gets
        // both messages.
        const std::optional<Resolved> start = resolve(
            system, connection.startElement, connection.startConnector, connection.line, path);
        const std::optional<Resolved> end =
            resolve(system, connection.endElement, connection.endConnector, connection.line, path);
        if (!start || !end) {
            return;
        }
        // The direction follows from the kinds and from whether an end is the system's own, not
        // from the order in the file. False means that the value flows from the end to the start;
        // nullopt means that the two may not be joined.
        const std::optional<bool> forward =
            ssp::flowsFromStart({start->element == nullptr, start->connector->kind},
                                {end->element == nullptr, end->connector->kind});
        const std::string name = endName(*start) + " -> " + endName(*end);
        const std::string here = where(path, nullptr) + ", connection " + name;
        if (!forward) {
            error(connection.line, here + ": no connection may join " + ownerKind(*start) +
                                       " and " + ownerKind(*end));
            return;
        }
        const Resolved& source = *forward ? *start : *end;
        const Resolved& target = *forward ? *end : *start;
        const auto key = std::make_pair(target.element, target.connector->name);
        // Reports once per target: with three connections into motor.speed the count goes 1, 2, 3
        // and only the second is an error. Connections refused above are not counted.
        if (++inbound[key] == 2) {
            error(connection.line, here + ": " + endName(target) +
                                       " has a connection into it already; one writer only");
        }
        const ValueType from = typeOf(source);
        const ValueType to = typeOf(target);
        const ssp::Transformation& transformation = connection.transformation;
        // Runs before the transformation is looked at, so no mapping can bridge two types: Integer
        // into Enumeration is an error even with a map attached. An unknown type on either side
        // passes.
        if (from != ValueType::none && to != ValueType::none && from != to) {
            error(connection.line, here + ": " + ssp::toString(from) + " into " +
                                       ssp::toString(to) +
                                       ": cosim converts no value between types");
            return;
        }
        // The known type of the two, or none if both are unknown.
        const ValueType type = from != ValueType::none ? from : to;
        checkTransformation(transformation, type, source, target, here);
        if (type == ValueType::enumeration && transformation.kind == TransformationKind::none) {
            std::string fromName;
            std::string toName;
            // Only the names are wanted here; the returned items are dropped. Enumerations are
            // compared by name, not item by item, and an end whose name is unknown gives no error.
            itemsOf(source, fromName);
            itemsOf(target, toName);
            if (!fromName.empty() && !toName.empty() && fromName != toName) {
                error(connection.line, here + ": the enumerations '" + fromName + "' and '" +
                                           toName + "' are joined without a mapping");
            }
        }
        // Units matter for real values only, and both ends need a known base. Units that differ
        // merely in factor or offset are left to the conversion; the error is for those that
        // convertible() rejects, such as a length into a time.
        if (type == ValueType::real && !connection.suppressUnitConversion) {
            const ssp::UnitOf a =
                ssp::unitOf(*source.connector, definitions_, source.variable, source.description);
            const ssp::UnitOf b =
                ssp::unitOf(*target.connector, definitions_, target.variable, target.description);
            if (a.base && b.base && !ssp::convertible(*a.base, *b.base)) {
                error(connection.line, here + ": the unit '" + a.name + "' (" +
                                           ssp::exponentsText(*a.base) +
                                           ") cannot be converted to '" + b.name + "' (" +
                                           ssp::exponentsText(*b.base) +
                                           "); suppressUnitConversion=\"true\" would pass the "
                                           "value as it is");
            }
        }
    }

    void checkTransformation(const ssp::Transformation& transformation, ValueType type,
                             const Resolved& source, const Resolved& target,
                             const std::string& here) {
        if (transformation.kind == TransformationKind::none) {
            return;
        }
        if (!fits(transformation.kind, type)) {
            error(transformation.line, here + ": " + ssp::toString(transformation.kind) +
                                           " does not apply to " + ssp::toString(type) + " values");
            return;
        }
        checkMapEntries(transformation, source, target, here);
    }

    // Whether a transformation of this kind is defined for values of the
    // type (none: a type not known here).
    static bool fits(TransformationKind kind, ValueType type) {
        // An unknown type passes with every kind, as there is nothing to hold against it. The kind
        // none fits no known type, so callers must rule it out first, as both do. An integerMap
        // may serve enumerations too, working on the items' numbers where an enumerationMap works
        // on their names.
        return type == ValueType::none ||
               (kind == TransformationKind::linear && type == ValueType::real) ||
               (kind == TransformationKind::booleanMap && type == ValueType::boolean) ||
               (kind == TransformationKind::integerMap &&
                (type == ValueType::integer || type == ValueType::enumeration)) ||
               (kind == TransformationKind::enumerationMap && type == ValueType::enumeration);
    }

    // Looks at each entry twice over: whether both of its values are possible at their end, and
    // whether its source value has appeared before. Two sources may share a target, but one source
    // with two targets would be ambiguous.
    void checkMapEntries(const ssp::Transformation& transformation, const Resolved& source,
                         const Resolved& target, const std::string& here) {
        std::string fromName;
        std::string toName;
        const std::vector<EnumerationItem>* fromItems = itemsOf(source, fromName);
        const std::vector<EnumerationItem>* toItems = itemsOf(target, toName);
        std::set<std::string> sources;
        for (const ssp::MapEntry& entry : transformation.entries) {
            // The key stands for the value, not its spelling: in an integerMap " 7" and "7" both
            // become "7" and count as the same source. Item names of an enumerationMap stay as
            // written.
            std::string key = entry.source;
            // Pairs each value with the items of its own end, the source with the source's and the
            // target with the target's, since the two enumerations may differ.
            for (const auto& [text, items, enumeration] :
                 {std::tuple{entry.source, fromItems, fromName},
                  std::tuple{entry.target, toItems, toName}}) {
                if (!validMapValue(transformation.kind, text, items)) {
                    error(entry.line, here + ": the map entry's value '" + text + "' is no " +
                                          mapValueKind(transformation.kind) +
                                          (items != nullptr && !enumeration.empty()
                                               ? " of the enumeration '" + enumeration + "'"
                                               : std::string()));
                }
            }
            if (transformation.kind == TransformationKind::booleanMap) {
                key = parseBoolean(trim(entry.source)).value_or(false) ? "1" : "0";
            } else if (transformation.kind == TransformationKind::integerMap) {
                key = std::to_string(parseInteger(trim(entry.source)).value_or(0));
            }
            if (!sources.insert(key).second) {
                error(entry.line,
                      here + ": the source value '" + entry.source + "' is mapped twice");
            }
        }
    }

    static const char* mapValueKind(TransformationKind kind) {
        return kind == TransformationKind::booleanMap   ? "Boolean (true or false)"
               : kind == TransformationKind::integerMap ? "32-bit integer"
                                                        : "item name";
    }

    // Null items mean that the enumeration is unknown; then only the form of the value is checked.
    static bool validMapValue(TransformationKind kind, const std::string& text,
                              const std::vector<EnumerationItem>* items) {
        switch (kind) {
        case TransformationKind::booleanMap:
            return parseBoolean(trim(text)).has_value();
        case TransformationKind::integerMap: {
            const std::optional<std::int32_t> value = parseInteger(trim(text));
            if (!value) {
                return false;
            }
            if (items == nullptr) {
                return true;
            }
            // With known items the number must belong to one of them: for items valued 1, 2 and 3,
            // the text "4" is a good integer but is refused.
            for (const EnumerationItem& item : *items) {
                if (item.value == *value) {
                    return true;
                }
            }
            return false;
        }
        case TransformationKind::enumerationMap:
            if (items == nullptr) {
                return true;
            }
            for (const EnumerationItem& item : *items) {
                // Names must match exactly; unlike the numbers and Booleans, they are not trimmed.
                if (item.name == text) {
                    return true;
                }
            }
            return false;
        case TransformationKind::linear:
        case TransformationKind::none:
            break;
        }
        return true;
    }

    // Gives "motor.speed" for an element's connector and just "speed" for the system's own.
    static std::string endName(const Resolved& end) {
        return end.element != nullptr ? end.element->name + "." + end.connector->name
                                      : end.connector->name;
    }

    static std::string ownerKind(const Resolved& end) {
        return std::string(end.element != nullptr ? "an element's " : "the system's ") +
               ssp::toString(end.connector->kind) + " " + endName(end);
    }

    // The parameter sets and mappings of an element's bindings.
    void checkBindings(const Element& element, const std::string& path) {
        // Each binding is checked for itself: the sets of names start anew, so two bindings may
        // give the same parameter without a message here.
        for (const ssp::ParameterBinding& binding : element.bindings) {
            const ssp::ParameterSet& set = binding.values;
            const std::string& file = set.definitions.file;
            checkDefinitions(set.definitions, file);
            std::set<std::string> names;
            for (const ssp::Parameter& parameter : set.parameters) {
                const std::string here =
                    where(path, nullptr) + ", parameter '" + parameter.name + "'";
                if (!names.insert(parameter.name).second) {
                    error(parameter.line, here + ": the set has another parameter of this name",
                          file);
                }
                // The unit must come from the parameter set's own Units; those of the system
                // description do not count here.
                if (!parameter.unit.empty() &&
                    set.definitions.findUnit(parameter.unit) == nullptr) {
                    error(parameter.line,
                          here + ": the unit '" + parameter.unit +
                              "' is not defined in the set's Units",
                          file);
                }
                if (parameter.type == ValueType::binary) {
                    error(parameter.line, here + ": cosim cannot bind Binary values: refused",
                          file);
                }
            }
            if (binding.mapping) {
                std::set<std::string> targets;
                for (const ssp::MappingEntry& entry : binding.mapping->entries) {
                    // Several entries may read the same parameter, but each target can take one
                    // value only. The problem is filed under the mapping's file, not the set's.
                    if (!targets.insert(entry.target).second) {
                        error(entry.line,
                              where(path, nullptr) +
                                  ": the mapping maps two "
                                  "parameters to '" +
                                  entry.target + "'",
                              binding.mapping->file);
                    }
                    // The transformation goes with the type of the value it
                    // maps, as on a connection.
                    const TransformationKind kind = entry.transformation.kind;
                    for (const ssp::Parameter& parameter : set.parameters) {
                        // The kind none must be ruled out before fits() is asked, or each entry
                        // without a transformation would be reported. The line is the
                        // transformation's, as the fault lies there and not in the parameter.
                        if (parameter.name == entry.source && kind != TransformationKind::none &&
                            !fits(kind, parameter.type)) {
                            error(entry.transformation.line,
                                  where(path, nullptr) + ", parameter '" + parameter.name +
                                      "': " + ssp::toString(kind) + " does not apply to " +
                                      ssp::toString(parameter.type) + " values",
                                  binding.mapping->file);
                        }
                    }
                }
            }
        }
    }
};

} // namespace

// The descriptions are indexed by each element's fmu number; a null entry is allowed and skips the
// checks that need that FMU. The temporary SystemRules lives until the call to run() has returned,
// so its references to the arguments stay valid.
std::vector<Problem> validateSystem(const ssp::SystemDocuments& documents,
                                    const std::vector<const ModelDescription*>& descriptions) {
    return SystemRules(documents, descriptions).run();
}

} // namespace cosim
