// What cosim needs to know of an FMU, read from its modelDescription.xml:
// the identity, the co-simulation interface, the default experiment and the
// scalar variables. FMI 1.0, 2.0 and 3.0 descriptions are read into the same
// form, each variable with its type from description/variable_type.h; the
// few things only one version has are marked.
#ifndef COSIM_DESCRIPTION_MODEL_DESCRIPTION_H
#define COSIM_DESCRIPTION_MODEL_DESCRIPTION_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "description/model_exchange.h"
#include "description/variable_type.h"
#include "fmi2/fmi2_types.h"

namespace cosim {

enum class Causality { parameter, calculatedParameter, input, output, local, independent };
enum class Variability { constant, fixed, tunable, discrete, continuous };
enum class Initial { exact, approx, calculated, none };
// The FMI versions cosim reads, as the file names of their readers and
// rules say them.
enum class FmiVersion : unsigned char { fmi1, fmi2, fmi3 };

const char* toString(Causality causality);
const char* toString(Variability variability);
const char* toString(Initial initial);
// The attribute values as written; nullopt for any other text, "none" too.
std::optional<Causality> parseCausality(std::string_view text);
std::optional<Variability> parseVariability(std::string_view text);
std::optional<Initial> parseInitial(std::string_view text);

// The type's name in the FMI version ("Real" in FMI 2.0, "Float64" in FMI 3.0).
const char* toString(VariableType type, FmiVersion version);
// "FMI 1.0", "FMI 2.0", "FMI 3.0".
const char* toString(FmiVersion version);

// An FMI 3.0 Dimension of an array: its size as written (`start`), or the
// value reference of the UInt64 structural parameter that holds it. `size`
// is the one in force: the start, or that parameter's start as read, until
// a plan gives the parameter another value.
struct Dimension {
    int line = 0;
    std::optional<std::string> start;            // as written
    std::optional<std::string> valueReference;   // as written
    std::optional<fmi2ValueReference> parameter; // the valueReference, when it is one
    std::uint64_t size = 0;
};

struct Variable {
    std::string name;
    int line = 0; // of its ScalarVariable element
    fmi2ValueReference valueReference = 0;
    VariableType type = VariableType::Float64;
    Causality causality = Causality::local;
    Variability variability = Variability::continuous;
    // As declared, or the default the FMI 2.0 standard gives for the
    // combination of causality and variability when the attribute is absent.
    Initial initial = Initial::none;
    bool initialDeclared = false; // the attribute was given
    std::string unit;             // its own, or its declared type's
    // A float that holds a difference (relativeQuantity, its own or its
    // declared type's): converted between units by their factors alone.
    bool relativeQuantity = false;
    std::string declaredType;         // the name of a SimpleType, or empty
    std::optional<std::string> start; // the start attribute as written
    // The state this float is the derivative of, or nullopt, as the version
    // names it: FMI 2.0 by the 1-based index of the variable (0 when the
    // attribute is no whole number), FMI 3.0 by its value reference (the
    // largest one when the attribute is no number).
    std::optional<std::size_t> derivative;
    // FMI 3.0: whether it is an <Alias> of the variable before it. FMI 1.0:
    // whether its alias attribute is alias or negatedAlias.
    bool alias = false;
    // FMI 3.0, of a Binary: the most bytes a value holds, when given, and
    // the kind of data the bytes are.
    std::optional<std::size_t> maxSize;
    std::string mimeType;
    // FMI 1.0's negatedAlias: the variable is the negation of the value its
    // value reference holds (logical NOT for a Boolean), when read and when
    // set.
    bool negated = false;
    // FMI 3.0: causality="structuralParameter", which cosim otherwise holds
    // as a parameter; set in Configuration Mode.
    bool structural = false;
    std::optional<std::string> min; // the attributes as written
    std::optional<std::string> max;
    // FMI 3.0: the array's dimensions, outermost first; empty for a scalar.
    std::vector<Dimension> dimensions;
    // A column of one element of an array (the array under the element's
    // name, "A[1,2]"): the element's row-major index among the array's
    // values. nullopt for a whole variable.
    std::optional<std::size_t> element;
};

struct EnumerationItem {
    std::string name;
    std::int32_t value = 0;
};

// A SimpleType of TypeDefinitions.
struct SimpleType {
    std::string name;
    int line = 0;
    VariableType type = VariableType::Float64;
    std::string unit;
    bool relativeQuantity = false;      // of a float type
    std::vector<EnumerationItem> items; // of an Enumeration
    // Of a BinaryType: the defaults of its variables' maxSize and mimeType.
    std::optional<std::size_t> maxSize;
    std::string mimeType;
};

// An <Unknown> of ModelStructure: the 1-based index of a ScalarVariable (0
// when the attribute is missing or no whole number) and the line it is on.
struct Unknown {
    std::size_t index = 0;
    int line = 0;
    std::vector<std::size_t> dependencies;
    bool dependenciesGiven = false; // the attribute was written
    // The words of the dependenciesKind attribute, when it was written.
    std::optional<std::vector<std::string>> dependenciesKind;
};

struct Fmi2ModelStructure {
    bool present = false;
    int line = 0;
    bool outputsPresent = false;
    std::vector<Unknown> outputs;
    std::vector<Unknown> derivatives;
    std::vector<Unknown> initialUnknowns;
};

// An element of an FMI 3.0 ModelStructure (Output, ContinuousStateDerivative,
// InitialUnknown, EventIndicator): the value reference it names, nullopt when the attribute
// is missing or no number, and those of its dependencies.
struct Fmi3StructureEntry {
    std::optional<fmi2ValueReference> valueReference;
    int line = 0;
    std::vector<fmi2ValueReference> dependencies;
    bool dependenciesValid = true;  // every one a number
    bool dependenciesGiven = false; // the attribute was written
    // The words of the dependenciesKind attribute, when it was written.
    std::optional<std::vector<std::string>> dependenciesKind;
};

// An FMI 3.0 variable cosim cannot read or write, and why.
struct UnsupportedVariable {
    std::string name;
    fmi2ValueReference valueReference = 0;
    Causality causality = Causality::local;
    std::string why;
};

struct Fmi3ModelStructure {
    bool present = false;
    std::vector<Fmi3StructureEntry> outputs;
    std::vector<Fmi3StructureEntry> continuousStateDerivatives;
    std::vector<Fmi3StructureEntry> initialUnknowns;
    std::vector<Fmi3StructureEntry> eventIndicators;
};

// An attribute or element that the description's FMI version does not
// define where it stands, with its line.
struct UndefinedName {
    int line = 0;
    std::string text; // e.g. "ScalarVariable 'x' has the attribute 'previous'"
};

// What only an FMI 2.0 description has: its ModelStructure, by index, and
// the names in its variables and ModelStructure that FMI 2.0 does not define.
struct Fmi2Part {
    Fmi2ModelStructure structure;
    std::vector<UndefinedName> undefinedNames;
};

// What only an FMI 3.0 description has: its ModelStructure, by value
// reference; the declared log categories; and the attributes of
// CoSimulation spelled as in FMI 2.0, which FMI 3.0 tools ignore, with the
// element's line.
struct Fmi3Part {
    Fmi3ModelStructure structure;
    std::vector<std::string> logCategories;
    std::vector<std::string> fmi2Spellings;
    int coSimulationLine = 0;
};

// A unit's BaseUnit: the exponents of kg, m, s, A, K, mol, cd and rad, and
// how a value v in the unit reads in them: factor * v + offset.
struct BaseUnit {
    std::array<int, 8> exponents{};
    double factor = 1.0;
    double offset = 0.0;
};

// A Unit of UnitDefinitions, with its BaseUnit when it has one.
struct UnitDefinition {
    std::string name;
    std::optional<BaseUnit> base;
};

// A DirectDependency of an FMI 1.0 output: the name of an input, and its
// line.
struct Fmi1Dependency {
    std::string input;
    int line = 0;
};

// What only an FMI 1.0 description has: the root's counts, whether they were
// written; the form of its Co-Simulation (a Tool's slave drives another
// program, whose MIME type fmiInstantiateSlave is given); and for each
// variable, by its position, the facts its rules look at.
struct Fmi1Variable {
    bool fixedWithoutStart = false;
    bool dependenciesGiven = false;
    std::vector<Fmi1Dependency> dependencies; // of DirectDependency
};

struct Fmi1Part {
    std::size_t numberOfContinuousStates = 0;
    bool statesDeclared = false;
    bool indicatorsDeclared = false;
    bool tool = false;
    std::string mimeType; // for fmiInstantiateSlave
    bool canRunAsynchronuously = false;
    std::vector<Fmi1Variable> variables;
};

struct DefaultExperiment {
    std::optional<double> startTime;
    std::optional<double> stopTime;
    std::optional<double> tolerance;
    std::optional<double> stepSize;
};

// The interfaces of the FMI standard an FMU may offer.
enum class FmuInterface { coSimulation, modelExchange };

struct ModelDescription {
    std::string fmiVersion; // as written: "1.0", "2.0", "3.0", ...
    FmiVersion version = FmiVersion::fmi2;
    std::string modelName;
    // The text instantiation hands to the FMU: the guid of FMI 2.0, the
    // instantiationToken of FMI 3.0.
    std::string guid;
    bool coSimulation = false;   // the FMU offers Co-Simulation
    std::string modelIdentifier; // of the co-simulation interface
    bool canHandleVariableCommunicationStepSize = false;
    bool canBeInstantiatedOnlyOncePerProcess = false;
    bool mightReturnEarlyFromDoStep = false; // FMI 3.0; FMI 2.0 has no early return
    DefaultExperiment defaultExperiment;
    int defaultExperimentLine = 0;
    std::vector<std::string> units;              // the names UnitDefinitions declares
    std::vector<UnitDefinition> unitDefinitions; // the same units with their definitions
    std::vector<SimpleType> types;
    std::vector<Variable> variables;
    std::optional<ModelExchange> modelExchange; // when the FMU offers it
    // The variables cosim cannot hold (clocks, arrays of Strings and of
    // Binary values) with the reason, which `variables` leaves out.
    std::vector<UnsupportedVariable> unsupportedVariables;

    // What only the description's own version has; the others are absent.
    std::optional<Fmi1Part> fmi1;
    std::optional<Fmi2Part> fmi2;
    std::optional<Fmi3Part> fmi3;

    const Variable* find(std::string_view name) const;
    // For a name find() does not know: why there is no such variable to use.
    std::string whyNotFound(std::string_view name) const;
    const SimpleType* findType(std::string_view name) const;
    const UnitDefinition* findUnit(std::string_view name) const;
};

// The number of values the variable holds: 1 for a scalar and for an
// array's element column, else the product of its dimensions' sizes.
std::size_t valueCount(const Variable& variable);

// Each dimension's size from the value of the structural parameter it
// names: the value `given` for its value reference, else the parameter's
// start; 0 when neither is a UInt64.
void sizeDimensions(std::vector<Variable>& variables,
                    const std::vector<std::pair<fmi2ValueReference, std::uint64_t>>& given = {});

// The standard's default for an absent variability attribute: continuous in
// FMI 1.0 and 2.0; in FMI 3.0 fixed for parameters, else continuous for floats and
// discrete for the others.
Variability defaultVariability(FmiVersion version, Causality causality, VariableType type);

// The standard's default for an absent initial attribute. FMI 2.0 and
// FMI 3.0 give one table, but for inputs: none in FMI 2.0, exact in FMI 3.0.
Initial defaultInitial(FmiVersion version, Causality causality, Variability variability);

// Why the FMI 2.0 standard lets no importer set the variable before or
// during initialization (a constant, a calculated value, the independent
// variable), or nullopt when a start value may be given.
std::optional<std::string> whyNotSettable(const Variable& variable);

// Whether the standard lets the variable be set in the instantiated state,
// right after fmi2SetupExperiment; inputs are set in initialization mode.
bool setBeforeInitialization(const Variable& variable);

} // namespace cosim

#endif // COSIM_DESCRIPTION_MODEL_DESCRIPTION_H
