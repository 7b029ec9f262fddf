// A system of connected FMUs as its system structure description (SSD)
// writes it, with the parameter sets (SSV) and mappings (SSM) it refers to
// read in place: the systems, their elements, connectors, connections and
// bindings, the units and enumerations, and the experiment settings. Each
// item keeps its line for messages; what the items mean together is worked
// out by the checks and the system plan.
#ifndef COSIM_DESCRIPTION_SSD_H
#define COSIM_DESCRIPTION_SSD_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/model_description.h"

namespace cosim::ssp {

// The unit definitions of one file: a unit's name in a file names the
// definition of that file.
struct Unit {
    std::string name;
    int line = 0;
    BaseUnit base;
};

struct Enumeration {
    std::string name;
    int line = 0;
    std::vector<EnumerationItem> items;
};

// What one file defines, with the file's name as messages give it.
struct Definitions {
    std::string file;
    std::vector<Unit> units;
    std::vector<Enumeration> enumerations;

    const Unit* findUnit(std::string_view name) const;
    const Enumeration* findEnumeration(std::string_view name) const;
};

enum class ConnectorKind { input, output, parameter, calculatedParameter, inout };
const char* toString(ConnectorKind kind);

// The type elements of connectors and parameters; none: not declared.
enum class ValueType { none, real, integer, boolean, string, enumeration, binary };
const char* toString(ValueType type);
// The type of values a variable of the FMU holds, as the system names it.
ValueType valueTypeOf(VariableType type);

struct Connector {
    std::string name;
    int line = 0;
    ConnectorKind kind = ConnectorKind::input;
    ValueType type = ValueType::none;
    std::string unit;        // of a Real, or empty
    std::string enumeration; // the name of an Enumeration's definition
};

// A MapEntry of a mapping transformation, its source and target as written.
struct MapEntry {
    std::string source;
    std::string target;
    int line = 0;
};

enum class TransformationKind { none, linear, booleanMap, integerMap, enumerationMap };
const char* toString(TransformationKind kind);

struct Transformation {
    TransformationKind kind = TransformationKind::none;
    int line = 0;
    double factor = 1.0; // linear: target = factor * source + offset
    double offset = 0.0;
    std::vector<MapEntry> entries;
};

struct Connection {
    int line = 0;
    std::optional<std::string> startElement; // absent: the system's own connector
    std::string startConnector;
    std::optional<std::string> endElement;
    std::string endConnector;
    bool suppressUnitConversion = false;
    Transformation transformation;
};

// A parameter of a set: its type, its value as written (an Enumeration's
// item name, a Boolean's true, false, 1 or 0) and a Real's unit.
struct Parameter {
    std::string name;
    int line = 0;
    ValueType type = ValueType::real;
    std::string value;
    std::string unit;
};

struct ParameterSet {
    int line = 0;
    std::string name;
    std::vector<Parameter> parameters;
    Definitions definitions; // the set's own, in its file
};

struct MappingEntry {
    int line = 0;
    std::string source;
    std::string target;
    bool suppressUnitConversion = false;
    Transformation transformation;
};

struct ParameterMapping {
    std::string file;
    std::vector<MappingEntry> entries;
};

struct ParameterBinding {
    int line = 0;
    std::string prefix;
    ParameterSet values; // from its source file or inline
    std::optional<ParameterMapping> mapping;
};

enum class ElementKind { component, system, signalDictionaryReference };

// A Component, a System or a SignalDictionaryReference of a system's
// Elements; the root system is one too.
struct Element {
    ElementKind kind = ElementKind::component;
    std::string name;
    int line = 0;
    std::vector<Connector> connectors;
    std::vector<ParameterBinding> bindings;

    // A component: its MIME type as written (empty: an FMU), its source,
    // the interface asked for ("any" when not given), and the index of its
    // FMU in SystemDocuments::fmus once the source is resolved.
    std::string type;
    std::string source;
    std::string implementation = "any";
    std::size_t fmu = SIZE_MAX;

    // A system.
    std::vector<Element> elements;
    std::vector<Connection> connections;
    int signalDictionariesLine = 0; // a SignalDictionaries element, or 0

    const Element* findElement(std::string_view wanted) const;
    const Connector* findConnector(std::string_view wanted) const;
};

// The settings of DefaultExperiment, with those of the annotations read.
struct Experiment {
    int line = 0;
    std::optional<double> startTime;
    std::optional<double> stopTime;
    // Ours: type org.hallblock.cosim, element cosim:Experiment.
    std::optional<double> communicationStepSize;
    std::optional<double> outputInterval;
    std::optional<double> annotatedStopTime;
    // com.opensimulationplatform: osp:FixedStepAlgorithm's baseStepSize.
    std::optional<double> baseStepSize;
};

struct SystemDescription {
    std::string file; // as messages name it
    std::string name;
    std::string version;
    Element root;
    Definitions definitions;
    Experiment experiment;
    // What the reader lets pass but a careful reader should hear of.
    std::vector<std::string> warnings;
};

// The system with the FMUs its components name, each resolved source once.
struct SystemDocuments {
    SystemDescription description;
    std::vector<std::string> fmus;
};

// One end of a connection: a connector of the system itself or of one of
// its elements.
struct End {
    bool system = false;
    ConnectorKind kind = ConnectorKind::input;
};
// Whether values flow from the start to the end (true) or from the end to
// the start (false) of a connection, by the pairs of ends a connection may
// join; nullopt for a pair that none allows.
std::optional<bool> flowsFromStart(End start, End end);

// A connector's unit and its definition, which may be unknown.
struct UnitOf {
    std::string name; // empty: no unit
    std::optional<BaseUnit> base;
};
// The unit of a connector: its own, defined in the description, else its
// FMU variable's, defined in the FMU (variable and description null for a
// system's connector).
UnitOf unitOf(const Connector& connector, const Definitions& definitions, const Variable* variable,
              const ModelDescription* description);
// Whether a value in one unit can be written in the other: the exponents
// are the same.
bool convertible(const BaseUnit& from, const BaseUnit& to);
std::string exponentsText(const BaseUnit& unit);

// The MIME types of SSP's components.
inline constexpr const char* fmuType = "application/x-fmu-sharedlibrary";
inline constexpr const char* ssdType = "application/x-ssp-definition";
inline constexpr const char* sspType = "application/x-ssp-package";

} // namespace cosim::ssp

#endif // COSIM_DESCRIPTION_SSD_H
