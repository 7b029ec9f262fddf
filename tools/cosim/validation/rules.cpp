/*
 * Turns a parsed model description into a list of problems by running a fixed table of check
 * functions chosen by its FMI version. Each check has the same signature: it reads the const
 * description and appends to a shared vector, so problems come out in table order, not sorted by
 * line. The checks defined here serve more than one version, while those qualified with fmi1, fmi2
 * or fmi3 come from rule_parts.h. validateModelDescription picks the table and apply walks it; no
 * check here stops the ones after it.
 */
#include "validation/rules.h"

#include <algorithm>
#include <set>

#include "base/numbers.h"
#include "validation/rule_parts.h"

namespace cosim {

namespace {

using checks::error;
using checks::Problems;
using checks::quoted;
using checks::warning;

// Which variabilities a causality may have, and which initial a combination
// of them, by the version's table.
void causalityVariabilityInitial(const ModelDescription& description, Problems& problems) {
    // The checks:: qualifier is needed: unqualified, the name would find this wrapper itself and
    // recurse without end.
    checks::causalityVariabilityInitial(description, problems);
}

// A variable the importer may set, or that the FMU starts from, comes with a
// start value; one the FMU calculates comes without.
void startValues(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        const std::string subject = "variable " + quoted(variable.name);
        // initial counts here whether or not the file declared it, unlike in the causality check,
        // which looks at initialDeclared first. An input needs a start whatever its initial is.
        const bool needed = variable.causality == Causality::input ||
                            variable.initial == Initial::exact ||
                            variable.initial == Initial::approx;
        // error and warning have the same signature, so the conditional picks which one to call.
        // An input without a start is an error; a parameter with initial exact and no start is
        // only a warning.
        if (needed && !variable.start) {
            // An input without one has no value before the importer sets it.
            (variable.causality == Causality::input ? error : warning)(
                problems, variable.line,
                subject + " (causality " + toString(variable.causality) + ") has no start value");
        }
        // The opposite case, so a variable gets at most one problem from this rule. An output with
        // initial calculated and a start is reported here; without a start it passes.
        if (!needed && variable.start) {
            warning(problems, variable.line,
                    subject +
                        " has a start value, which the standard does not allow with initial " +
                        toString(variable.initial));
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
        // A unit equal to that of the declared type was already checked in the loop over types. If
        // a type has an undeclared unit and three variables carry the same one, the result is one
        // warning, not four. A variable whose unit differs from its type's is checked by itself.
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
        // An empty declaredType ends the check for this variable, so the lookup below only sees
        // names that were written.
        if (variable.declaredType.empty()) {
            if (variable.type == VariableType::Enumeration) {
                warning(problems, variable.line,
                        subject + " is an Enumeration without declaredType");
            }
            continue;
        }
        const SimpleType* type = description.findType(variable.declaredType);
        // The null test has to come first, as the next branch reads type->type.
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
        // Checked one way only: a float with another variability, such as discrete, is not
        // reported.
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
    // Both times must be given to be compared; a stopTime alone passes, even a negative one. Equal
    // times pass too, since the comparison is strict.
    if (experiment.startTime && experiment.stopTime &&
        *experiment.stopTime < *experiment.startTime) {
        warning(problems, line,
                "DefaultExperiment: the stopTime " + formatReal(*experiment.stopTime) +
                    " is before the startTime " + formatReal(*experiment.startTime));
    }
    // Written as !(x > 0.0) rather than x <= 0.0 so that a NaN is reported as well as zero and
    // negative values; the tolerance below is tested the same way.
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

// Each version's rules, its own and the shared ones, in the order they
// report.
// FMI 1.0 has no table of causality, variability and initial, and no
// ModelStructure.
const Rule fmi1Rules[] = {
    fmi1::counts,  fmi1::aliases, fmi1::directDependencies, fmi1::fixedStarts, startValues,
    unitsDeclared, declaredTypes, continuousReals,          defaultExperiment,
};

const Rule fmi2Rules[] = {
    fmi2::structureIndices,
    fmi2::derivativeIndices,
    fmi2::aliasSets,
    causalityVariabilityInitial,
    startValues,
    fmi2::outputsListed,
    fmi2::initialUnknownsListed,
    fmi2::definedNames,
    unitsDeclared,
    declaredTypes,
    continuousReals,
    defaultExperiment,
};

// Declaring a check in rule_parts.h does not make it run; it has to stand in the table of its
// version. The last five entries, from startValues on, are in all three tables.
const Rule fmi3Rules[] = {
    fmi3::uniqueValueReferences,
    fmi3::independentVariable,
    fmi3::structure,
    fmi3::derivatives,
    fmi3::continuousStates,
    fmi3::initialUnknownsListed,
    fmi3::dimensions,
    causalityVariabilityInitial,
    fmi3::fmi2Spellings,
    fmi3::binaryStarts,
    startValues,
    unitsDeclared,
    declaredTypes,
    continuousReals,
    defaultExperiment,
};

// Taking the array by reference lets N be deduced, so a table can grow without a count to keep in
// step.
template <std::size_t N>
std::vector<Problem> apply(const Rule (&rules)[N], const ModelDescription& description) {
    Problems problems;
    for (Rule rule : rules) {
        rule(description, problems);
    }
    return problems;
}

} // namespace

std::vector<Problem> validateModelDescription(const ModelDescription& description) {
    switch (description.version) {
    case FmiVersion::fmi1:
        return apply(fmi1Rules, description);
    case FmiVersion::fmi2:
        return apply(fmi2Rules, description);
    case FmiVersion::fmi3:
        return apply(fmi3Rules, description);
    }
    // Reached only by a version value without a case above. The result is an empty list, the same
    // as when no rule reports anything.
    return {};
}

} // namespace cosim
