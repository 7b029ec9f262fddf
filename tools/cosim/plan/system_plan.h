// A system of connected FMUs as a run needs it, worked out before any
// binary is loaded: the FMUs (each source once), the components that
// instantiate them, the start values each gets, and the connections, with
// nested systems flattened into connections from a component's output to
// another component's input. The system description is read and checked
// elsewhere; the loop that runs the plan knows only this form.
#ifndef COSIM_PLAN_SYSTEM_PLAN_H
#define COSIM_PLAN_SYSTEM_PLAN_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "description/model_description.h"
#include "description/ssd.h"
#include "plan/plan.h"

namespace cosim {

// How a value changes along a connection, in this order: the unit
// conversion (from the source's unit to the target's), then the
// transformation. Each part is off unless set.
struct UnitConversion {
    bool active = false;
    // value in the target's unit = (factorFrom * value + offsetFrom - offsetTo) / factorTo
    double factorFrom = 1.0;
    double offsetFrom = 0.0;
    double offsetTo = 0.0;
    double factorTo = 1.0;
};

// The value in the target's unit, as the comment above says.
inline double inTargetUnit(const UnitConversion& unit, double value) {
    return (unit.factorFrom * value + unit.offsetFrom - unit.offsetTo) / unit.factorTo;
}

struct LinearTransformation {
    bool active = false;
    double factor = 1.0; // target = factor * source + offset
    double offset = 0.0;
};

// A look-up of Boolean (0, 1), Integer or Enumeration values; a value that
// is not in the table passes unchanged. Sorted by source, each source once.
using ValueMap = std::vector<std::pair<std::int64_t, std::int64_t>>;

struct ValuePath {
    UnitConversion unit;
    LinearTransformation linear;
    ValueMap map;
};

// An output of one component that feeds an input of another, with the
// path through nested systems resolved.
struct SystemConnection {
    std::size_t fromComponent = 0; // index in SystemPlan::components
    Variable output;               // the source component's variable
    std::size_t toComponent = 0;
    Variable input; // the target component's variable
    ValuePath path;
    // How messages name the connection: "room.y -> thermostat.u".
    std::string name;
};

// One FMU instance of the system.
struct SystemComponent {
    // The path through nested systems joined with '.', as the columns and
    // the command line name it.
    std::string name;
    std::size_t fmu = 0; // index in SystemPlan::fmus
    FmuInterface interface = FmuInterface::coSimulation;
    // The component's own plan, as a single run of its FMU would have it,
    // for its part of the system: the start values (the bindings, then the
    // --start-values), its structural parameters, its outputs (the columns,
    // in order, named here without the component's prefix), its solver
    // settings. Its grid is the system's; inputs and inputTable are empty
    // (the system's input file is in SystemPlan::inputs).
    Plan plan;
};

// A column of the system's input file and the component inputs it reaches,
// each with the value path from the system's connector to it. The input
// table's values of the column are in the type of `variable`, as bindInputs
// gives them for a single run; the run interpolates the column when every
// target is continuous and holds it otherwise.
struct SystemInput {
    std::string column; // the column's name in the input file
    Variable variable;  // the connector, as the file's values are read
    struct Target {
        std::size_t component = 0;
        Variable input;
        ValuePath path;
    };
    std::vector<Target> targets;
};

enum class MasterAlgorithm { jacobi, gaussSeidel };

struct SystemPlan {
    // The resolved source of each distinct FMU: an .fmu file or a folder,
    // loaded once and instantiated by every component that names it.
    std::vector<std::string> fmus;
    std::vector<SystemComponent> components;   // in element order, depth-first
    std::vector<SystemConnection> connections; // in document order
    MasterAlgorithm algorithm = MasterAlgorithm::jacobi;
    // Threads the components step on inside each communication step.
    unsigned jobs = 1;

    // The system's grid (communication step and output rows), tolerance,
    // input table and input changes, warnings and notes; its start values
    // and outputs are empty, as they belong to the components.
    Plan run;
    std::vector<SystemInput> inputs;
    // How often a communication step fits into an output interval.
    std::uint64_t stepsPerRow = 1;
    // Each setting of the run and where it came from, for --debug-logging.
    std::vector<std::string> settings;
};

// The plan of a system that the checks have passed: `descriptions[i]` is
// the model description of documents.fmus[i]; `inputTable` the input file's
// table, if one is given. Refuses what the run cannot do, naming the item.
Result<SystemPlan> makeSystemPlan(const Options& options, const ssp::SystemDocuments& documents,
                                  const std::vector<const ModelDescription*>& descriptions,
                                  std::optional<InputTable> inputTable);

// A component as names of variables reach it: its path through nested
// systems and its model description.
struct NamedComponent {
    std::string path;
    const ModelDescription* description = nullptr;
};

// The components of the system in element order, depth-first, as the plan
// has them: those whose FMU has a description (`descriptions[i]` that of
// documents.fmus[i]).
std::vector<NamedComponent>
namedComponents(const ssp::SystemDocuments& documents,
                const std::vector<const ModelDescription*>& descriptions);

// The component (its index in `components`) and the variable that a name
// "Component.variable" gives, by the components whose path is a prefix of
// it followed by '.'. Refused when none does, or when it names variables of
// two components, naming both.
struct ComponentVariable {
    std::size_t component = 0;
    const Variable* variable = nullptr;
};
Result<ComponentVariable> findComponentVariable(const std::vector<NamedComponent>& components,
                                                const std::string& name);

} // namespace cosim

#endif // COSIM_PLAN_SYSTEM_PLAN_H
