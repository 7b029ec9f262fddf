// What cosim needs to know of an FMU, read from its modelDescription.xml:
// the identity, the co-simulation interface, the default experiment and the
// scalar variables.
#ifndef COSIM_CORE_MODEL_DESCRIPTION_H
#define COSIM_CORE_MODEL_DESCRIPTION_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fmi2/fmi2_types.h"
#include "model_exchange.h"
#include "result.h"

namespace cosim {

enum class Causality { parameter, calculatedParameter, input, output, local, independent };
enum class Variability { constant, fixed, tunable, discrete, continuous };
enum class Initial { exact, approx, calculated, none };
enum class VariableType { Real, Integer, Boolean, String, Enumeration };

const char* toString(Causality causality);
const char* toString(Variability variability);
const char* toString(Initial initial);
const char* toString(VariableType type);

struct Variable {
    std::string name;
    fmi2ValueReference valueReference = 0;
    VariableType type = VariableType::Real;
    Causality causality = Causality::local;
    Variability variability = Variability::continuous;
    // As declared, or the default the FMI 2.0 standard gives for the
    // combination of causality and variability when the attribute is absent.
    Initial initial = Initial::none;
    std::string unit;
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
    std::string fmiVersion; // "2.0"
    std::string modelName;
    std::string guid;
    bool coSimulation = false;   // the FMU offers Co-Simulation
    std::string modelIdentifier; // of the co-simulation interface
    bool canHandleVariableCommunicationStepSize = false;
    bool canBeInstantiatedOnlyOncePerProcess = false;
    DefaultExperiment defaultExperiment;
    std::vector<Variable> variables;
    std::optional<ModelExchange> modelExchange; // when the FMU offers it

    const Variable* find(std::string_view name) const;
};

// Reads a model description from the text of modelDescription.xml. Refuses
// other FMI versions than 2.0 and model descriptions that offer neither
// Co-Simulation nor Model Exchange.
Result<ModelDescription> parseModelDescription(std::string_view xml);

// Why the FMI 2.0 standard lets no importer set the variable before or
// during initialization (a constant, a calculated value, the independent
// variable), or nullopt when a start value may be given.
std::optional<std::string> whyNotSettable(const Variable& variable);

// Whether the standard lets the variable be set in the instantiated state,
// right after fmi2SetupExperiment; inputs are set in initialization mode.
bool setBeforeInitialization(const Variable& variable);

} // namespace cosim

#endif // COSIM_CORE_MODEL_DESCRIPTION_H
