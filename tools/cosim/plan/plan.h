// Everything a run does, worked out from the command line and the model
// description before the FMU's binary is loaded: the communication points,
// the start values and when they are set, the inputs and the outputs.
#ifndef COSIM_PLAN_PLAN_H
#define COSIM_PLAN_PLAN_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "description/model_description.h"
#include "plan/input_table.h"
#include "plan/options.h"
#include "plan/time_grid.h"

namespace cosim {

// A start value: the variable, its value in the variable's type, for a
// String its text and for a Binary its bytes. An array's values are its
// elements, row-major, in `elements` (its `value` unused).
struct StartValue {
    Variable variable;
    Value value{};
    std::string text;
    Bytes bytes;
    std::vector<Value> elements;
};

// A plan is made once from the command line and may then be changed for each
// of many runs (other start values, another stop time) before it is run.
struct Plan {
    FmuInterface interface = FmuInterface::coSimulation;
    // The communication points; a row is written at every stepsPerRow-th
    // one (the output interval over the communication step) and at the
    // last.
    TimeGrid grid;
    std::uint64_t stepsPerRow = 1;
    // --tolerance or the DefaultExperiment's, passed on when given.
    std::optional<double> tolerance;

    // FMI 3.0 structural parameters, set in Configuration Mode right after
    // instantiation, which the run enters only when there are some; the
    // arrays' sizes in the rest of the plan follow from their values.
    std::vector<StartValue> structural;
    // Start values set right after fmi2SetupExperiment, and those (of
    // inputs) set in initialization mode.
    std::vector<StartValue> startBefore;
    std::vector<StartValue> startInInitialization;

    // The input file's columns and rows; empty without an input file.
    std::vector<Variable> inputs;
    InputTable inputTable;
    std::vector<double> inputChanges; // inputChangeTimes of the table

    // The columns after "time": an array's elements each a column of their
    // own (plan/arrays.h).
    std::vector<Variable> outputs;

    // Model Exchange runs: the solver as given (the component picks CVODE when
    // none is), Euler's step and whether rows are written at events.
    std::optional<std::string> solver;
    double stepSize = 0.0;
    bool recordEvents = false;

    // For the user before the run: options that do not apply to it.
    std::vector<std::string> warnings;

    // What the user should know before the run starts.
    std::vector<std::string> notes;
};

// The start values' variables, the number of values of each, and their
// values, texts and bytes, each in the order given (an array's elements in a
// row).
std::vector<Variable> variablesOf(const std::vector<StartValue>& starts);
std::vector<std::size_t> countsOf(const std::vector<StartValue>& starts);
std::vector<Value> valuesOf(const std::vector<StartValue>& starts);
std::vector<std::string> textsOf(const std::vector<StartValue>& starts);
std::vector<Bytes> bytesOf(const std::vector<StartValue>& starts);

// Gives the variable `name` the start value `text`, in place of any it had in
// the plan; the message says why not otherwise. An array takes all its
// elements in one text, space-separated, sized as `description` gives them;
// a structural parameter goes to the plan's `structural` list.
std::optional<Error> setStartValue(Plan& plan, const ModelDescription& description,
                                   const std::string& name, const std::string& text);

// The interface a run uses: --interface-type, else co-simulation when the FMU
// offers it, else Model Exchange; refused when the FMU lacks the one asked.
Result<FmuInterface> chooseInterface(const Options& options, const ModelDescription& description);

// Checks every name and value the user gave against the model description.
Result<Plan> makePlan(const Options& options, const ModelDescription& description,
                      std::optional<InputTable> inputTable);

} // namespace cosim

#endif // COSIM_PLAN_PLAN_H
