#include "plan/plan.h"

#include "base/numbers.h"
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
    return stop > start ? (stop - start) / 500.0 : 1.0;
}

Result<TimeGrid> gridFor(const Options& options, const ModelDescription& description,
                         std::uint64_t& stepsPerRow) {
    const DefaultExperiment& defaults = description.defaultExperiment;
    const double start = options.startTime.value_or(defaults.startTime.value_or(0.0));
    const double stop = options.stopTime.value_or(defaults.stopTime.value_or(start + 1.0));
    const double interval = outputInterval(options, defaults, start, stop);
    if (!options.communicationStep) {
        return makeTimeGrid(start, stop, interval);
    }
    Result<std::uint64_t> every = stepsPerInterval(interval, *options.communicationStep);
    if (!every) {
        return fail(every.error());
    }
    stepsPerRow = *every;
    return makeTimeGrid(start, stop, *options.communicationStep);
}

// An FMU that cannot vary its communication step size is given whole
// intervals only: the run ends at the last point before the stop time.
void keepWholeIntervals(TimeGrid& grid, std::vector<std::string>& notes) {
    const double stop = grid.stop;
    grid.steps -= 1;
    grid.stop = grid.start + static_cast<double>(grid.steps) * grid.interval;
    grid.uniform = true;
    notes.push_back("the FMU cannot vary its communication step size, so the run ends at " +
                    formatReal(grid.stop) + ", the last whole output interval of " +
                    formatReal(grid.interval) + " before the stop time " + formatReal(stop));
}

// Sets or replaces the start value of its variable in the list.
void setIn(std::vector<StartValue>& starts, StartValue start) {
    for (StartValue& held : starts) {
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

} // namespace

std::optional<Error> setStartValue(Plan& plan, const ModelDescription& description,
                                   const std::string& name, const std::string& text) {
    const Variable* variable = description.find(name);
    if (variable == nullptr) {
        return Error{description.whyNotFound(name)};
    }
    if (const std::optional<std::string> why = whyNotSettable(*variable)) {
        return Error{std::string("the ") + toString(description.version) +
                     " standard lets no importer set it: " + *why};
    }
    Result<Value> value = parseValue(*variable, text, description.findType(variable->declaredType));
    if (!value) {
        return Error{value.error()};
    }
    StartValue start{*variable, *value,
                     kindOf(variable->type) == ValueKind::text ? text : std::string()};
    setIn(setBeforeInitialization(*variable) ? plan.startBefore : plan.startInInitialization,
          std::move(start));
    return std::nullopt;
}

// --interface-type, or co-simulation when the FMU offers it.
std::vector<Variable> variablesOf(const std::vector<StartValue>& starts) {
    std::vector<Variable> variables;
    for (const StartValue& start : starts) {
        variables.push_back(start.variable);
    }
    return variables;
}

std::vector<Value> valuesOf(const std::vector<StartValue>& starts) {
    std::vector<Value> values;
    for (const StartValue& start : starts) {
        values.push_back(start.value);
    }
    return values;
}

std::vector<std::string> textsOf(const std::vector<StartValue>& starts) {
    std::vector<std::string> texts;
    for (const StartValue& start : starts) {
        texts.push_back(start.text);
    }
    return texts;
}

Result<FmuInterface> chooseInterface(const Options& options, const ModelDescription& description) {
    const bool me = description.modelExchange.has_value();
    if (!options.interfaceType) {
        return description.coSimulation ? FmuInterface::coSimulation : FmuInterface::modelExchange;
    }
    if (*options.interfaceType == "me") {
        if (description.fmi3 && description.fmi3->offersModelExchange) {
            return fail("--interface-type me: cosim cannot run FMI 3.0 Model Exchange FMUs yet; "
                        "without the option it runs the FMU's Co-Simulation interface");
        }
        if (!me) {
            return fail("--interface-type me: the FMU does not offer Model Exchange (its model "
                        "description has no ModelExchange element)");
        }
        return FmuInterface::modelExchange;
    }
    if (!description.coSimulation) {
        return fail("--interface-type cs: the FMU does not offer Co-Simulation (its model "
                    "description has no CoSimulation element); it offers Model Exchange");
    }
    return FmuInterface::coSimulation;
}

Result<Plan> makePlan(const Options& options, const ModelDescription& description,
                      std::optional<InputTable> inputTable) {
    Plan plan;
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
    if (plan.interface == FmuInterface::coSimulation && !plan.grid.uniform &&
        !description.canHandleVariableCommunicationStepSize) {
        keepWholeIntervals(plan.grid, plan.notes);
    }
    plan.tolerance =
        options.tolerance ? options.tolerance : description.defaultExperiment.tolerance;
    if (plan.interface == FmuInterface::modelExchange) {
        plan.solver = options.solver;
        plan.stepSize =
            options.stepSize.value_or(plan.grid.interval * static_cast<double>(plan.stepsPerRow));
        plan.recordEvents = options.recordEvents;
    } else {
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

    for (const auto& [name, text] : options.startValues) {
        if (const std::optional<Error> error = setStartValue(plan, description, name, text)) {
            return fail("--start-value " + name + ": " + error->message);
        }
    }

    if (inputTable) {
        Result<std::vector<Variable>> inputs =
            bindInputs(*inputTable, description, options.allowNonFinite);
        if (!inputs) {
            return fail(options.inputFile.value_or("the input file") + ": " + inputs.error());
        }
        plan.inputs = std::move(*inputs);
        plan.inputTable = std::move(*inputTable);
        plan.inputChanges = inputChangeTimes(plan.inputTable, plan.inputs);
    }

    if (options.outputVariables.empty()) {
        for (const Variable& variable : description.variables) {
            if (variable.causality == Causality::output &&
                !isFmi3Alias(description, plan.outputs, variable)) {
                plan.outputs.push_back(variable);
            }
        }
    }
    for (const std::string& name : options.outputVariables) {
        const Variable* variable = description.find(name);
        if (variable == nullptr) {
            return fail("--output-variable " + name + ": " + description.whyNotFound(name));
        }
        plan.outputs.push_back(*variable);
    }
    return plan;
}

} // namespace cosim
