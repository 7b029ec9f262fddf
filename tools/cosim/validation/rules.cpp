#include "validation/rules.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/numbers.h"
#include "description/fmi3_reader.h"
#include "validation/fmi3_rules.h"
#include "validation/rule_parts.h"

namespace cosim {

namespace {

using checks::error;
using checks::Problems;
using checks::quoted;
using checks::warning;

// The variable at a 1-based index of ModelVariables, or nullptr.
const Variable* at(const ModelDescription& description, std::size_t index) {
    if (index == 0 || index > description.variables.size()) {
        return nullptr;
    }
    return &description.variables[index - 1];
}

std::string outOfRange(const ModelDescription& description, std::size_t index) {
    return "index " +
           (index == 0 ? std::string("that is no whole number from 1") : std::to_string(index)) +
           " is out of range: there are " + std::to_string(description.variables.size()) +
           " variables";
}

// An <Unknown> names a variable that exists, and so does each of its
// dependencies; the lists say what they list.
void structureIndices(const ModelDescription& description, Problems& problems) {
    const ModelStructure& structure = description.structure;
    const struct {
        const char* list;
        const std::vector<Unknown>* unknowns;
    } lists[] = {{"Outputs", &structure.outputs},
                 {"Derivatives", &structure.derivatives},
                 {"InitialUnknowns", &structure.initialUnknowns}};
    for (const auto& list : lists) {
        for (const Unknown& unknown : *list.unknowns) {
            const std::string where = std::string("ModelStructure/") + list.list + ": Unknown ";
            const Variable* variable = at(description, unknown.index);
            if (variable == nullptr) {
                error(problems, unknown.line, where + outOfRange(description, unknown.index));
                continue;
            }
            for (std::size_t dependency : unknown.dependencies) {
                if (at(description, dependency) == nullptr) {
                    error(problems, unknown.line,
                          where + "dependency " + outOfRange(description, dependency));
                }
            }
            const std::string subject =
                where + std::to_string(unknown.index) + " is " + quoted(variable->name) + ", ";
            if (list.unknowns == &structure.outputs && variable->causality != Causality::output) {
                error(problems, unknown.line,
                      subject + "which is no output (causality " + toString(variable->causality) +
                          ")");
            }
            if (list.unknowns == &structure.derivatives &&
                (variable->type != VariableType::Float64 || !variable->derivative)) {
                error(problems, unknown.line,
                      subject + "which is no Real with a derivative attribute");
            }
        }
    }
}

// derivative="i" names the Real that the variable is the derivative of.
void derivativeIndices(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        if (!variable.derivative) {
            continue;
        }
        const std::string subject = "variable " + quoted(variable.name) + ": derivative ";
        const Variable* state = at(description, *variable.derivative);
        if (state == nullptr) {
            error(problems, variable.line, subject + outOfRange(description, *variable.derivative));
        } else if (state->type != VariableType::Float64) {
            error(problems, variable.line,
                  subject + std::to_string(*variable.derivative) + " is " + quoted(state->name) +
                      ", which is no Real but " + toString(state->type, description.version));
        }
    }
}

// Aliases share a value reference within a base type, Integer and
// Enumeration counting as one. Of a set, one variable at most may be set by
// the importer, one non-constant at most has a start value, constants are
// aliases only of constants with the same start, and units agree.
void aliasSets(const ModelDescription& description, Problems& problems) {
    std::map<std::pair<int, fmi2ValueReference>, std::vector<const Variable*>> sets;
    for (const Variable& variable : description.variables) {
        const VariableType base =
            variable.type == VariableType::Enumeration ? VariableType::Int32 : variable.type;
        sets[{static_cast<int>(base), variable.valueReference}].push_back(&variable);
    }
    for (const auto& [key, members] : sets) {
        if (members.size() < 2) {
            continue;
        }
        const Variable* settable = nullptr;
        const Variable* started = nullptr;
        const Variable* constant = nullptr;
        const Variable* variable = nullptr;
        const Variable* united = nullptr;
        for (const Variable* member : members) {
            const bool isConstant = member->variability == Variability::constant;
            if (!whyNotSettable(*member)) {
                if (settable != nullptr) {
                    error(problems, member->line,
                          "variables " + quoted(settable->name) + " and " + quoted(member->name) +
                              " are aliases (value reference " + std::to_string(key.second) +
                              ") that may both be set");
                }
                settable = member;
            }
            if (!isConstant && member->start) {
                if (started != nullptr) {
                    error(problems, member->line,
                          "variables " + quoted(started->name) + " and " + quoted(member->name) +
                              " are aliases (value reference " + std::to_string(key.second) +
                              ") that both have a start value");
                }
                started = member;
            }
            if (isConstant) {
                if (constant != nullptr && constant->start != member->start) {
                    error(problems, member->line,
                          "the constants " + quoted(constant->name) + " and " +
                              quoted(member->name) + " are aliases with different start values");
                }
                constant = constant != nullptr ? constant : member;
            } else {
                variable = variable != nullptr ? variable : member;
            }
            if (!member->unit.empty()) {
                if (united != nullptr && united->unit != member->unit) {
                    error(problems, member->line,
                          "variables " + quoted(united->name) + " and " + quoted(member->name) +
                              " are aliases with different units (" + united->unit + ", " +
                              member->unit + ")");
                }
                united = united != nullptr ? united : member;
            }
        }
        if (constant != nullptr && variable != nullptr) {
            const Variable* later = constant->line > variable->line ? constant : variable;
            error(problems, later->line,
                  "the constant " + quoted(constant->name) + " is an alias of " +
                      quoted(variable->name) + ", which is not a constant");
        }
    }
}

bool allowedInitial(Causality causality, Variability variability, Initial initial) {
    switch (causality) {
    case Causality::parameter:
        return initial == Initial::exact;
    case Causality::calculatedParameter:
        return initial == Initial::calculated || initial == Initial::approx;
    case Causality::input:
    case Causality::independent:
        return false; // the attribute must be absent
    case Causality::output:
        return variability == Variability::constant ? initial == Initial::exact : true;
    case Causality::local:
        if (variability == Variability::constant) {
            return initial == Initial::exact;
        }
        if (variability == Variability::fixed || variability == Variability::tunable) {
            return initial == Initial::calculated || initial == Initial::approx;
        }
        return true;
    }
    return false;
}

// The table of the FMI 2.0 standard: which variabilities a causality may
// have, and which initial a combination of them.
void causalityVariabilityInitial(const ModelDescription& description, Problems& problems) {
    checks::causalityVariabilityInitial(description, problems, allowedInitial);
}
// A variable the importer may set, or that the FMU starts from, comes with a
// start value; one the FMU calculates comes without.
void startValues(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        const std::string subject = "variable " + quoted(variable.name);
        const bool needed = variable.causality == Causality::input ||
                            variable.initial == Initial::exact ||
                            variable.initial == Initial::approx;
        if (needed && !variable.start) {
            warning(problems, variable.line,
                    subject + " (causality " + toString(variable.causality) +
                        ") has no start value");
        }
        if (!needed && variable.start) {
            warning(problems, variable.line,
                    subject +
                        " has a start value, which the standard does not allow with initial " +
                        toString(variable.initial));
        }
    }
}

// ModelStructure/Outputs lists each output, once.
void outputsListed(const ModelDescription& description, Problems& problems) {
    const ModelStructure& structure = description.structure;
    if (!structure.present) {
        warning(problems, 0, "there is no ModelStructure");
        return;
    }
    std::set<std::size_t> listed;
    for (const Unknown& unknown : structure.outputs) {
        if (!listed.insert(unknown.index).second && at(description, unknown.index) != nullptr) {
            warning(problems, unknown.line,
                    "ModelStructure/Outputs lists " + quoted(at(description, unknown.index)->name) +
                        " twice");
        }
    }
    for (std::size_t i = 0; i < description.variables.size(); ++i) {
        const Variable& variable = description.variables[i];
        if (variable.causality == Causality::output && listed.count(i + 1) == 0) {
            warning(problems, variable.line,
                    "the output " + quoted(variable.name) +
                        " is missing from ModelStructure/Outputs");
        }
    }
}

// A unit is one that UnitDefinitions declares.
void unitsDeclared(const ModelDescription& description, Problems& problems) {
    const std::set<std::string> units(description.units.begin(), description.units.end());
    for (const SimpleType& type : description.types) {
        if (!type.unit.empty() && units.count(type.unit) == 0) {
            warning(problems, type.line,
                    "type " + quoted(type.name) + ": the unit " + quoted(type.unit) +
                        " is not declared in UnitDefinitions");
        }
    }
    for (const Variable& variable : description.variables) {
        const SimpleType* type = description.findType(variable.declaredType);
        const bool inherited = type != nullptr && type->unit == variable.unit;
        if (!variable.unit.empty() && !inherited && units.count(variable.unit) == 0) {
            warning(problems, variable.line,
                    "variable " + quoted(variable.name) + ": the unit " + quoted(variable.unit) +
                        " is not declared in UnitDefinitions");
        }
    }
}

// declaredType names a SimpleType of the variable's own type; an
// Enumeration always has one, which gives its items.
void declaredTypes(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        const std::string subject = "variable " + quoted(variable.name);
        if (variable.declaredType.empty()) {
            if (variable.type == VariableType::Enumeration) {
                warning(problems, variable.line,
                        subject + " is an Enumeration without declaredType");
            }
            continue;
        }
        const SimpleType* type = description.findType(variable.declaredType);
        if (type == nullptr) {
            warning(problems, variable.line,
                    subject + ": the declaredType " + quoted(variable.declaredType) +
                        " is not in TypeDefinitions");
        } else if (type->type != variable.type) {
            warning(problems, variable.line,
                    subject + " is " + toString(variable.type, description.version) +
                        ", but its declaredType " + quoted(type->name) + " is " +
                        toString(type->type, description.version));
        }
    }
}

// Only a Real varies continuously.
void continuousReals(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        if (!isFloat(variable.type) && variable.variability == Variability::continuous) {
            warning(problems, variable.line,
                    "variable " + quoted(variable.name) + " is " +
                        toString(variable.type, description.version) +
                        " with variability continuous, which only a Real can have");
        }
    }
}

// The default experiment is one a run can follow.
void defaultExperiment(const ModelDescription& description, Problems& problems) {
    const DefaultExperiment& experiment = description.defaultExperiment;
    const int line = description.defaultExperimentLine;
    if (experiment.startTime && experiment.stopTime &&
        *experiment.stopTime < *experiment.startTime) {
        warning(problems, line,
                "DefaultExperiment: the stopTime " + formatReal(*experiment.stopTime) +
                    " is before the startTime " + formatReal(*experiment.startTime));
    }
    if (experiment.stepSize && !(*experiment.stepSize > 0.0)) {
        warning(problems, line,
                "DefaultExperiment: the stepSize " + formatReal(*experiment.stepSize) +
                    " is not positive");
    }
    if (experiment.tolerance && !(*experiment.tolerance > 0.0)) {
        warning(problems, line,
                "DefaultExperiment: the tolerance " + formatReal(*experiment.tolerance) +
                    " is not positive");
    }
}

using Rule = void (*)(const ModelDescription&, Problems&);

const Rule rules[] = {
    structureIndices, derivativeIndices, aliasSets,     causalityVariabilityInitial,
    startValues,      outputsListed,     unitsDeclared, declaredTypes,
    continuousReals,  defaultExperiment,
};

// The rules that read an FMI 3.0 description as they read an FMI 2.0 one.
const Rule sharedRules[] = {startValues, unitsDeclared, declaredTypes, continuousReals,
                            defaultExperiment};

} // namespace

std::vector<Problem> validateModelDescription(const ModelDescription& description) {
    Problems problems;
    if (description.version == FmiVersion::fmi3) {
        validateFmi3(description, problems);
        for (Rule rule : sharedRules) {
            rule(description, problems);
        }
        return problems;
    }
    for (Rule rule : rules) {
        rule(description, problems);
    }
    return problems;
}

} // namespace cosim
