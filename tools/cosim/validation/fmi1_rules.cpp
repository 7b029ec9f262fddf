// The rules only FMI 1.0 descriptions are held to: its counts, its alias
// sets (alias and negatedAlias of one noAlias variable, which FMI 2.0's rules
// for aliases do not fit), its DirectDependency lists and its fixed flags.
#include <map>
#include <utility>

#include "validation/rule_parts.h"

namespace cosim::fmi1 {

using checks::error;
using checks::Problems;
using checks::quoted;
using checks::warning;

void counts(const ModelDescription& description, Problems& problems) {
    const Fmi1Part& part = *description.fmi1;
    for (const auto& [declared, name] :
         {std::pair{part.statesDeclared, "numberOfContinuousStates"},
          std::pair{part.indicatorsDeclared, "numberOfEventIndicators"}}) {
        if (!declared) {
            error(problems, 0, std::string("fmiModelDescription has no ") + name);
        }
    }
}

void aliases(const ModelDescription& description, Problems& problems) {
    // The noAlias variable of each base type's value reference.
    std::map<std::pair<VariableType, fmi2ValueReference>, const Variable*> bases;
    // The type is part of the key, so value reference 5 of a Float64 and 5 of a String do not
    // clash, while 5 of an Enumeration and 5 of an Int32 do.
    const auto key = [](const Variable& variable) {
        // An Enumeration is stored as an Integer.
        const VariableType type =
            variable.type == VariableType::Enumeration ? VariableType::Int32 : variable.type;
        return std::pair{type, variable.valueReference};
    };
    for (const Variable& variable : description.variables) {
        if (variable.alias) {
            continue;
        }
        // emplace keeps the first variable of a key, so with three noAlias variables on one
        // reference the second and the third are each reported against the first.
        const auto [at, inserted] = bases.emplace(key(variable), &variable);
        if (!inserted) {
            error(problems, variable.line,
                  "variables " + quoted(at->second->name) + " and " + quoted(variable.name) +
                      " have the same value reference " + std::to_string(variable.valueReference) +
                      " and neither is an alias (alias=\"noAlias\")");
        }
    }
    // A second pass, because an alias may stand before its noAlias variable in the description;
    // the map has to be complete before a lookup can fail.
    for (const Variable& variable : description.variables) {
        if (!variable.alias) {
            continue;
        }
        if (variable.negated && variable.type == VariableType::String) {
            error(problems, variable.line,
                  "variable " + quoted(variable.name) +
                      " is a String and cannot be a negatedAlias");
        }
        if (bases.count(key(variable)) == 0) {
            warning(problems, variable.line,
                    "variable " + quoted(variable.name) + " is an alias of value reference " +
                        std::to_string(variable.valueReference) +
                        ", which no variable of its type with alias=\"noAlias\" has");
        }
    }
}

// facts[i] and description.variables[i] describe the same variable, so both lists must keep the
// same order and variables must be at least as long as facts.
void directDependencies(const ModelDescription& description, Problems& problems) {
    const std::vector<Fmi1Variable>& facts = description.fmi1->variables;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const Variable& variable = description.variables[i];
        const std::string subject = "variable " + quoted(variable.name);
        if (facts[i].dependenciesGiven && variable.causality != Causality::output) {
            warning(problems, variable.line,
                    subject + " has a DirectDependency, which only an output may have");
        }
        // Dependencies are looked up by name. An unknown name and a variable that is not an input
        // get the same warning, placed at the dependency's own line and not at the variable's.
        for (const Fmi1Dependency& dependency : facts[i].dependencies) {
            const Variable* input = description.find(dependency.input);
            if (input == nullptr || input->causality != Causality::input) {
                warning(problems, dependency.line,
                        subject + ": the DirectDependency " + quoted(dependency.input) +
                            " is no input");
            }
        }
    }
}

void fixedStarts(const ModelDescription& description, Problems& problems) {
    const std::vector<Fmi1Variable>& facts = description.fmi1->variables;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (facts[i].fixedWithoutStart) {
            warning(problems, description.variables[i].line,
                    "variable " + quoted(description.variables[i].name) +
                        " has the attribute fixed without a start value");
        }
    }
}

} // namespace cosim::fmi1
