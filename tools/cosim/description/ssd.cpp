/*
 * Gives the name look-ups, message texts and unit and direction rules for the system model
 * declared in the header. The look-ups share one linear search and return pointers into the lists
 * they search, so a pointer holds only while its list is neither changed nor destroyed. Resolving
 * a unit builds on them: it yields a name and, where a definition is found, the base unit that the
 * convertibility test and the exponent text take. Nothing here changes the model or keeps state
 * between calls.
 */
#include "description/ssd.h"

#include "description/named.h"

namespace cosim::ssp {

const Unit* Definitions::findUnit(std::string_view name) const {
    return named(units, name);
}

const Enumeration* Definitions::findEnumeration(std::string_view name) const {
    return named(enumerations, name);
}

// Looks at direct children only; an element nested in a subsystem is found by asking that
// subsystem.
const Element* Element::findElement(std::string_view wanted) const {
    return named(elements, wanted);
}

const Connector* Element::findConnector(std::string_view wanted) const {
    return named(connectors, wanted);
}

const char* toString(ConnectorKind kind) {
    switch (kind) {
    case ConnectorKind::input:
        return "input";
    case ConnectorKind::output:
        return "output";
    case ConnectorKind::parameter:
        return "parameter";
    case ConnectorKind::calculatedParameter:
        return "calculatedParameter";
    case ConnectorKind::inout:
        return "inout";
    }
    // Reached only by a value that is no enumerator. With no default case above, compilers can
    // warn when a new kind lacks its text.
    return "?";
}

const char* toString(ValueType type) {
    switch (type) {
    case ValueType::none:
        return "undeclared";
    case ValueType::real:
        return "Real";
    case ValueType::integer:
        return "Integer";
    case ValueType::boolean:
        return "Boolean";
    case ValueType::string:
        return "String";
    case ValueType::enumeration:
        return "Enumeration";
    case ValueType::binary:
        return "Binary";
    }
    return "?";
}

const char* toString(TransformationKind kind) {
    switch (kind) {
    case TransformationKind::none:
        return "none";
    case TransformationKind::linear:
        return "ssc:LinearTransformation";
    case TransformationKind::booleanMap:
        return "ssc:BooleanMappingTransformation";
    case TransformationKind::integerMap:
        return "ssc:IntegerMappingTransformation";
    case TransformationKind::enumerationMap:
        return "ssc:EnumerationMappingTransformation";
    }
    return "?";
}

ValueType valueTypeOf(VariableType type) {
    // Widths and signedness are dropped here: every float type becomes real and every integer type
    // integer, so the switch need only name the rest.
    if (isFloat(type)) {
        return ValueType::real;
    }
    if (isInteger(type)) {
        return ValueType::integer;
    }
    switch (type) {
    case VariableType::Boolean:
        return ValueType::boolean;
    case VariableType::Enumeration:
        return ValueType::enumeration;
    case VariableType::String:
        return ValueType::string;
    case VariableType::Binary:
        return ValueType::binary;
    default:
        return ValueType::none;
    }
}

std::optional<bool> flowsFromStart(End start, End end) {
    using K = ConnectorKind;
    // The pairs (source, destination) a connection may join.
    static const struct {
        bool sourceSystem;
        K source;
        bool destinationSystem;
        K destination;
    } allowed[] = {
        {true, K::parameter, true, K::calculatedParameter},
        {true, K::parameter, true, K::output},
        {true, K::input, true, K::output},
        {true, K::parameter, false, K::parameter},
        {true, K::parameter, false, K::input},
        {true, K::parameter, false, K::inout},
        {true, K::input, false, K::input},
        {true, K::input, false, K::inout},
        {false, K::calculatedParameter, false, K::parameter},
        {false, K::calculatedParameter, false, K::input},
        {false, K::calculatedParameter, false, K::inout},
        {false, K::output, false, K::input},
        {false, K::output, false, K::inout},
        {false, K::inout, false, K::input},
        {false, K::calculatedParameter, true, K::calculatedParameter},
        {false, K::calculatedParameter, true, K::output},
        {false, K::output, true, K::output},
        {false, K::inout, true, K::output},
    };
    // Each row is tried both ways round. An element's input as start and an element's output as
    // end match the output-to-input row reversed, giving false. No row is the reverse of another,
    // so row order cannot change the answer. Two inouts of elements match nothing and give
    // nullopt.
    for (const auto& pair : allowed) {
        if (pair.sourceSystem == start.system && pair.source == start.kind &&
            pair.destinationSystem == end.system && pair.destination == end.kind) {
            return true;
        }
        if (pair.sourceSystem == end.system && pair.source == end.kind &&
            pair.destinationSystem == start.system && pair.destination == start.kind) {
            return false;
        }
    }
    return std::nullopt;
}

UnitOf unitOf(const Connector& connector, const Definitions& definitions, const Variable* variable,
              const ModelDescription* description) {
    UnitOf unit;
    if (!connector.unit.empty()) {
        unit.name = connector.unit;
        if (const Unit* defined = definitions.findUnit(connector.unit)) {
            unit.base = defined->base;
        }
        // The connector's own unit wins even when its name has no definition: base then stays
        // empty, and the variable's unit is not consulted.
        return unit;
    }
    if (variable != nullptr && description != nullptr && !variable->unit.empty()) {
        unit.name = variable->unit;
        if (const UnitDefinition* defined = description->findUnit(variable->unit)) {
            unit.base = defined->base;
        }
        // An FMU that declares a unit without its BaseUnit leaves the
        // definition to the description's unit of that name.
        if (!unit.base) {
            // Also reached when the FMU's description does not define the unit at all. The name
            // stays the variable's either way.
            if (const Unit* defined = definitions.findUnit(variable->unit)) {
                unit.base = defined->base;
            }
        }
    }
    return unit;
}

// Factor and offset play no part, so km and m are convertible. The rad exponent counts, so rad/s
// and 1/s are not.
bool convertible(const BaseUnit& from, const BaseUnit& to) {
    return from.exponents == to.exponents;
}

std::string exponentsText(const BaseUnit& unit) {
    // Must keep the order and length of BaseUnit::exponents, since one index serves both.
    static const char* const names[] = {"kg", "m", "s", "A", "K", "mol", "cd", "rad"};
    std::string text;
    for (std::size_t i = 0; i < unit.exponents.size(); ++i) {
        if (unit.exponents[i] != 0) {
            // Exponents 1, 1, -2 for kg, m and s, with the rest 0, give "kg^1 m^1 s^-2".
            text += (text.empty() ? "" : " ") + std::string(names[i]) + "^" +
                    std::to_string(unit.exponents[i]);
        }
    }
    return text.empty() ? "1" : text;
}

} // namespace cosim::ssp
