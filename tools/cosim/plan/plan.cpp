/*
 * Turns the command line's options and a model description into a Plan, refusing whatever the
 * model cannot take with a message that names the cause. makePlan drives it: it checks the
 * declared array sizes, picks the interface, lays out the time grid, reads the start values, binds
 * the input table and last chooses the output columns. The order matters, because structural
 * parameters among the start values can resize arrays, and the later steps look names up in the
 * description as resized. setStartValue can also change a finished plan, replacing a value the
 * plan already holds. The functions from variablesOf to bytesOf flatten a list of start values
 * into parallel vectors.
 */
#include "plan/plan.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/numbers.h"
#include "plan/arrays.h"
#include "plan/values.h"

namespace cosim {

namespace {

// The output interval: --output-interval, the DefaultExperiment's stepSize,
// else 1/500 of the span.
double outputInterval(const Options& options, const DefaultExperiment& defaults, double start,
                      double stop) {
    if (options.outputInterval) {
        return *options.outputInterval;
    }
    if (defaults.stepSize) {
        return *defaults.stepSize;
    }
    // A span of 0 to 10 gives 0.02. When stop is not after start, the division would give a zero
    // or negative interval, so 1.0 stands in.
    return stop > start ? (stop - start) / 500.0 : 1.0;
}

// Start and stop each fall back from the option to the DefaultExperiment and then to 0 and start +
// 1. stepsPerRow is written only when a communication step is given; otherwise it keeps the
// caller's value, which for a new Plan is 1.
Result<TimeGrid> gridFor(const Options& options, const ModelDescription& description,
                         std::uint64_t& stepsPerRow) {
    const DefaultExperiment& defaults = description.defaultExperiment;
    const double start = options.startTime.value_or(defaults.startTime.value_or(0.0));
    const double stop = options.stopTime.value_or(defaults.stopTime.value_or(start + 1.0));
    const double interval = outputInterval(options, defaults, start, stop);
    if (!options.communicationStep) {
        return makeTimeGrid(start, stop, interval);
    }
    // An output interval of 0.1 with a communication step of 0.02 gives 5: the grid advances by
    // 0.02 and every fifth point is a row.
    Result<std::uint64_t> every = stepsPerInterval(interval, *options.communicationStep);
    if (!every) {
        return fail(every.error());
    }
    stepsPerRow = *every;
    // From here the grid's interval is the communication step, not the output interval; multiply
    // it by stepsPerRow to get the output interval back.
    return makeTimeGrid(start, stop, *options.communicationStep);
}

// An FMU that cannot vary its communication step size is given whole
// intervals only: the run ends at the last point before the stop time.
void keepWholeIntervals(TimeGrid& grid, std::vector<std::string>& notes) {
    // Kept for the note, since grid.stop is overwritten below.
    const double stop = grid.stop;
    grid.steps -= 1;
    // Worked out from the start rather than by taking something off the old stop, so it agrees
    // with the remaining steps: start 0, interval 0.3 and 4 steps become 3 steps and a stop of
    // 0.9.
    grid.stop = grid.start + static_cast<double>(grid.steps) * grid.interval;
    grid.uniform = true;
    notes.push_back("the FMU cannot vary its communication step size, so the run ends at " +
                    formatReal(grid.stop) + ", the last whole output interval of " +
                    formatReal(grid.interval) + " before the stop time " + formatReal(stop));
}

// Sets or replaces the start value of its variable in the list.
void setIn(std::vector<StartValue>& starts, StartValue start) {
    for (StartValue& held : starts) {
        // Before FMI 3.0 a value reference is unique only within its type, so both must match. An
        // alias matches too: setting a variable by its second name replaces the value given by the
        // first, and the entry keeps its place in the list.
        if (held.variable.valueReference == start.variable.valueReference &&
            held.variable.type == start.variable.type) {
            held = std::move(start);
            return;
        }
    }
    starts.push_back(std::move(start));
}

// In FMI 3.0 a value reference is one variable, and its other names are
// aliases: the default columns hold each variable once, under its own name.
bool isFmi3Alias(const ModelDescription& description, const std::vector<Variable>& taken,
                 const Variable& variable) {
    // In earlier versions variables of different types may share a value reference, so equal
    // references prove nothing here and every name keeps its own column.
    if (description.version != FmiVersion::fmi3) {
        return false;
    }
    for (const Variable& other : taken) {
        if (other.valueReference == variable.valueReference) {
            return true;
        }
    }
    return false;
}

// Whether a is less than b, compared in the type, so that 64-bit integers
// compare exactly.
bool less(VariableType type, Value a, Value b) {
    switch (type) {
#define COSIM_LESS(T, V1, V2, V3, C, R)                                                            \
    case VariableType::T:                                                                          \
        return a.T < b.T;
        // Expands to one case per number type, each comparing the union member of that type;
        // reading another member would compare the wrong bits.
        COSIM_NUMBER_TYPES(COSIM_LESS)
#undef COSIM_LESS
    case VariableType::String:
    // Text and bytes have no order here, so neither operand is ever less and no limit can exclude
    // them. A NaN likewise compares false both ways.
    case VariableType::Binary:
        break;
    }
    return false;
}

// Why the value of a structural parameter lies outside its min or max, or
// nullopt when it does not.
std::optional<std::string> outsideLimits(const Variable& variable, Value value,
                                         const SimpleType* type) {
    // The entries refer to the variable's own min and max, without copying them. `below` tells
    // which side of the limit is refused.
    const struct {
        const std::optional<std::string>& limit;
        const char* name;
        bool below;
    } limits[] = {{variable.min, "minimum", true}, {variable.max, "maximum", false}};
    for (const auto& limit : limits) {
        if (!limit.limit) {
            continue;
        }
        const Result<Value> bound = parseValue(variable, trim(*limit.limit), type);
        if (!bound) {
            continue; // validation reports a limit that is no value of the type
        }
        // The operands swap with the side, so one comparison serves both limits and a value equal
        // to a limit passes. A 0 against a minimum of 1 yields "0 is below the minimum 1 ...".
        if (limit.below ? less(variable.type, value, *bound) : less(variable.type, *bound, value)) {
            return formatValue(variable.type, value) + " is " + (limit.below ? "below" : "above") +
                   " the " + limit.name + " " + formatValue(variable.type, *bound) +
                   " that the model description gives it";
        }
    }
    return std::nullopt;
}

// The sizes the structural parameters of the list give, by value reference.
std::vector<std::pair<fmi2ValueReference, std::uint64_t>>
sizesGiven(const std::vector<StartValue>& structural) {
    std::vector<std::pair<fmi2ValueReference, std::uint64_t>> sizes;
    for (const StartValue& start : structural) {
        // An array's dimension takes its size from a scalar UInt64 parameter; other structural
        // parameters, arrays included, size nothing.
        if (start.variable.type == VariableType::UInt64 && start.variable.dimensions.empty()) {
            sizes.emplace_back(start.variable.valueReference, start.value.UInt64);
        }
    }
    return sizes;
}

// Refuses an array larger than cosim holds, as its dimensions' starts or
// the structural parameters make it.
std::optional<Error> checkSizes(const std::vector<Variable>& variables) {
    for (const Variable& variable : variables) {
        std::size_t count = 1;
        for (const Dimension& dimension : variable.dimensions) {
            // Dividing the limit instead of multiplying the count keeps the product from
            // overflowing. If the limit were 100 and the count 30, a dimension of 4 would be
            // refused, as 30 > 100 / 4 = 25. The test for 0 guards the division.
            if (dimension.size != 0 && count > mostArrayValues / dimension.size) {
                return Error{"the array '" + variable.name + "' is larger than the " +
                             std::to_string(mostArrayValues) +
                             " elements cosim holds of one array"};
            }
            count *= static_cast<std::size_t>(dimension.size);
        }
    }
    return std::nullopt;
}

// Appends the variable's columns, an array's elements each one; refused
// when the run would write more columns than cosim holds.
std::optional<Error> addColumns(std::vector<Variable>& outputs, const Variable& variable) {
    const std::size_t count = valueCount(variable);
    // The min keeps the unsigned subtraction from wrapping round when the outputs already exceed
    // the limit. The test comes before columnsOf, so a huge array is refused before its columns
    // are built.
    if (count > mostColumns - std::min(outputs.size(), mostColumns)) {
        return Error{"with '" + variable.name + "' (" + std::to_string(count) +
                     (count == 1 ? " column" : " columns") + ") the run writes more than the " +
                     std::to_string(mostColumns) + " columns cosim writes"};
    }
    const std::vector<Variable> columns = columnsOf(variable);
    outputs.insert(outputs.end(), columns.begin(), columns.end());
    return std::nullopt;
}

} // namespace

// Looks the name up, checks that it may be set, parses the text by the variable's type and files
// the result in one of the plan's three lists. Every failure returns before setIn, so a refused
// value leaves the plan as it was.
std::optional<Error> setStartValue(Plan& plan, const ModelDescription& description,
                                   const std::string& name, const std::string& text) {
    const Variable* variable = description.find(name);
    if (variable == nullptr) {
        // The name is no whole variable. The result has three outcomes: an error of its own, an
        // element of an array, which is refused because arrays are set whole, or nothing found.
        Result<std::optional<Variable>> element = findElement(description, name);
        if (element && *element) {
            return Error{"FMI 3.0 sets an array whole: give all values of " +
                         describeArray(arrayOf(**element)) + " as one text, space-separated"};
        }
        return Error{element ? description.whyNotFound(name) : element.error()};
    }
    if (const std::optional<std::string> why = whyNotSettable(*variable)) {
        return Error{std::string("the ") + toString(description.version) +
                     " standard lets no importer set it: " + *why};
    }
    const SimpleType* type = description.findType(variable->declaredType);
    // The variable is copied, so the plan does not depend on the description staying alive. The
    // text is kept only for text types; for others it stays empty.
    StartValue start{*variable,
                     Value{},
                     kindOf(variable->type) == ValueKind::text ? text : std::string(),
                     {},
                     {}};
    if (!variable->dimensions.empty()) {
        Result<std::vector<Value>> elements = parseElements(*variable, text, type);
        if (!elements) {
            return Error{elements.error()};
        }
        start.elements = std::move(*elements);
    } else {
        Result<Value> value = parseValue(*variable, text, type);
        if (!value) {
            return Error{value.error()};
        }
        start.value = *value;
        // A binary value needs its bytes as well as the Value, so the same text is parsed a second
        // time.
        if (kindOf(variable->type) == ValueKind::bytes) {
            Result<Bytes> bytes = parseBytes(*variable, text);
            if (!bytes) {
                return Error{bytes.error()};
            }
            start.bytes = std::move(*bytes);
        }
    }
    if (variable->structural) {
        // Only structural parameters are held to their limits here. An array's start.value is
        // unused and still zero, so comparing it says nothing, and the dimensions test discards
        // the outcome.
        if (const std::optional<std::string> why = outsideLimits(*variable, start.value, type);
            why && variable->dimensions.empty()) {
            return Error{*why};
        }
        setIn(plan.structural, std::move(start));
        return std::nullopt;
    }
    // Each variable goes to the list for the phase in which it is set, and setIn replaces only
    // within that list.
    setIn(setBeforeInitialization(*variable) ? plan.startBefore : plan.startInInitialization,
          std::move(start));
    return std::nullopt;
}

// --interface-type, or co-simulation when the FMU offers it.
std::vector<Variable> variablesOf(const std::vector<StartValue>& starts) {
    // One entry per start value, so an array appears once here, though valuesOf gives each of its
    // elements.
    std::vector<Variable> variables;
    for (const StartValue& start : starts) {
        variables.push_back(start.variable);
    }
    return variables;
}

// Tells how to split the flat vectors: a scalar 5 followed by the array 1 2 3 gives counts 1, 3
// and values 5, 1, 2, 3. An array without elements counts 0 and adds no value.
std::vector<std::size_t> countsOf(const std::vector<StartValue>& starts) {
    std::vector<std::size_t> counts;
    for (const StartValue& start : starts) {
        counts.push_back(start.variable.dimensions.empty() ? 1 : start.elements.size());
    }
    return counts;
}

std::vector<Value> valuesOf(const std::vector<StartValue>& starts) {
    std::vector<Value> values;
    for (const StartValue& start : starts) {
        if (start.variable.dimensions.empty()) {
            values.push_back(start.value);
        } else {
            values.insert(values.end(), start.elements.begin(), start.elements.end());
        }
    }
    return values;
}

// Has as many entries as valuesOf, so one index serves both. Array elements get empty strings as
// placeholders, and so do scalars that are not text.
std::vector<std::string> textsOf(const std::vector<StartValue>& starts) {
    std::vector<std::string> texts;
    for (const StartValue& start : starts) {
        // One per value, as the values are laid out.
        texts.resize(texts.size() +
                     (start.variable.dimensions.empty() ? 0 : start.elements.size()));
        if (start.variable.dimensions.empty()) {
            texts.push_back(start.text);
        }
    }
    return texts;
}

// Laid out like textsOf, with empty Bytes standing in for array elements and for scalars that are
// not binary.
std::vector<Bytes> bytesOf(const std::vector<StartValue>& starts) {
    std::vector<Bytes> bytes;
    for (const StartValue& start : starts) {
        // One per value, as the values are laid out.
        if (start.variable.dimensions.empty()) {
            bytes.push_back(start.bytes);
        } else {
            bytes.resize(bytes.size() + start.elements.size());
        }
    }
    return bytes;
}

Result<FmuInterface> chooseInterface(const Options& options, const ModelDescription& description) {
    const bool me = description.modelExchange.has_value();
    if (!options.interfaceType) {
        // With neither an option nor Co-Simulation, Model Exchange is chosen without checking that
        // the description offers it.
        return description.coSimulation ? FmuInterface::coSimulation : FmuInterface::modelExchange;
    }
    // Only "me" is compared; any other text counts as a request for co-simulation.
    if (*options.interfaceType == "me") {
        if (!me) {
            return fail(description.fmi1
                            ? "--interface-type me: the FMU does not offer Model Exchange (an FMI "
                              "1.0 FMU offers one interface, and its Implementation element makes "
                              "it a Co-Simulation FMU)"
                            : "--interface-type me: the FMU does not offer Model Exchange (its "
                              "model description has no ModelExchange element)");
        }
        return FmuInterface::modelExchange;
    }
    if (!description.coSimulation) {
        return fail(description.fmi1
                        ? "--interface-type cs: the FMU does not offer Co-Simulation (an FMI 1.0 "
                          "FMU without an Implementation element is a Model Exchange FMU)"
                        : "--interface-type cs: the FMU does not offer Co-Simulation (its model "
                          "description has no CoSimulation element); it offers Model Exchange");
    }
    return FmuInterface::coSimulation;
}

Result<Plan> makePlan(const Options& options, const ModelDescription& description,
                      std::optional<InputTable> inputTable) {
    Plan plan;
    // The description with the arrays sized as the structural parameters
    // given make them; the description itself when none is given.
    std::optional<ModelDescription> resized;
    // Every lookup below goes through this pointer, which moves to `resized` once structural
    // parameters are given. `resized` is declared outside the loop so that the pointer stays valid
    // to the end.
    const ModelDescription* sized = &description;
    if (const std::optional<Error> error = checkSizes(description.variables)) {
        return fail(error->message);
    }
    Result<FmuInterface> interface = chooseInterface(options, description);
    if (!interface) {
        return fail(interface.error());
    }
    plan.interface = *interface;
    Result<TimeGrid> grid = gridFor(options, description, plan.stepsPerRow);
    if (!grid) {
        return fail(grid.error());
    }
    plan.grid = *grid;
    // A grid that is not uniform ends with a step of another length, which this FMU could not
    // take. Model Exchange has no communication step to vary, so it keeps the full span.
    if (plan.interface == FmuInterface::coSimulation && !plan.grid.uniform &&
        !description.canHandleVariableCommunicationStepSize) {
        keepWholeIntervals(plan.grid, plan.notes);
    }
    plan.tolerance =
        options.tolerance ? options.tolerance : description.defaultExperiment.tolerance;
    if (plan.interface == FmuInterface::modelExchange) {
        plan.solver = options.solver;
        // The product is the output interval, whether or not a communication step was given: 0.02
        // times 5 is 0.1.
        plan.stepSize =
            options.stepSize.value_or(plan.grid.interval * static_cast<double>(plan.stepsPerRow));
        plan.recordEvents = options.recordEvents;
    } else {
        // These options do nothing in a co-simulation run, so they yield a warning and the run
        // still goes ahead.
        const struct {
            bool given;
            const char* option;
        } modelExchangeOnly[] = {{options.solver.has_value(), "--solver"},
                                 {options.stepSize.has_value(), "--step-size"},
                                 {options.recordEvents, "--record-events"}};
        for (const auto& entry : modelExchangeOnly) {
            if (entry.given) {
                plan.warnings.push_back(std::string(entry.option) +
                                        " is ignored: it is for Model Exchange runs, and this "
                                        "is a co-simulation run");
            }
        }
    }

    // The structural parameters first: the sizes of the arrays whose values
    // are read after them follow from theirs.
    for (const bool structural : {true, false}) {
        for (const auto& [name, text] : options.startValues) {
            const Variable* variable = sized->find(name);
            // Each start value is handled in exactly one of the two passes, whatever the order on
            // the command line. An unknown name counts as not structural, so its error comes in
            // the second pass.
            if ((variable != nullptr && variable->structural) != structural) {
                continue;
            }
            if (const std::optional<Error> error = setStartValue(plan, *sized, name, text)) {
                return fail("--start-value " + name + ": " + error->message);
            }
        }
        if (structural && !plan.structural.empty()) {
            // The caller's description is const and may serve other plans, so the sizes go into a
            // copy, made only when a structural parameter was given.
            resized.emplace(description);
            sizeDimensions(resized->variables, sizesGiven(plan.structural));
            // The first check saw only the declared sizes; a given value can make an array that
            // passed then too large now.
            if (const std::optional<Error> error = checkSizes(resized->variables)) {
                return fail(error->message);
            }
            sized = &*resized;
        }
    }

    if (inputTable) {
        // Binding uses the resized description, so the table is matched against the arrays as this
        // run has them.
        Result<std::vector<Variable>> inputs =
            bindInputs(*inputTable, *sized, options.allowNonFinite);
        if (!inputs) {
            return fail(options.inputFile.value_or("the input file") + ": " + inputs.error());
        }
        plan.inputs = std::move(*inputs);
        plan.inputTable = std::move(*inputTable);
        // Reads the plan's table, since the local one was moved from on the line above.
        plan.inputChanges = inputChangeTimes(plan.inputTable, plan.inputs);
    }

    if (options.outputVariables.empty()) {
        for (const Variable& variable : sized->variables) {
            // Aliases are dropped only from these default columns; a variable named with
            // --output-variable is added as often as it is asked for.
            if (variable.causality == Causality::output &&
                !isFmi3Alias(*sized, plan.outputs, variable)) {
                if (const std::optional<Error> error = addColumns(plan.outputs, variable)) {
                    return fail(error->message);
                }
            }
        }
        std::string leftOut;
        for (const UnsupportedVariable& unsupported : sized->unsupportedVariables) {
            if (unsupported.causality == Causality::output) {
                // Builds one warning for all of them, in the form 'a': reason; 'b': reason.
                leftOut += (leftOut.empty() ? "" : "; ") + ("'" + unsupported.name + "': ") +
                           unsupported.why;
            }
        }
        if (!leftOut.empty()) {
            plan.warnings.push_back("outputs left out of the columns, as cosim cannot hold them: " +
                                    leftOut);
        }
    }
    // Runs only when names were given, as the default columns above are chosen only when there are
    // none. Columns follow the order of the options.
    for (const std::string& name : options.outputVariables) {
        if (const Variable* variable = sized->find(name)) {
            if (const std::optional<Error> error = addColumns(plan.outputs, *variable)) {
                return fail("--output-variable " + name + ": " + error->message);
            }
            continue;
        }
        // A name that is no whole variable may still be one element of an array, which makes a
        // single column. Unlike a start value, an output can be one element alone.
        Result<std::optional<Variable>> element = findElement(*sized, name);
        if (!element || !*element) {
            return fail("--output-variable " + name + ": " +
                        (element ? sized->whyNotFound(name) : element.error()));
        }
        plan.outputs.push_back(std::move(**element));
    }
    return plan;
}

} // namespace cosim
