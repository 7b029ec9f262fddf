// The parts of the checks of a model description (rules.cpp, and the rules
// of one version in fmi1_rules.cpp, fmi2_rules.cpp and fmi3_rules.cpp). What the checks of
// FMI 2.0 and of FMI 3.0 descriptions share: how a
// problem is added and a name quoted, the tables of variabilities and
// initials, which the two standards give alike but for inputs, and the
// check of each variable against them.
#ifndef COSIM_VALIDATION_RULE_PARTS_H
#define COSIM_VALIDATION_RULE_PARTS_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "description/model_description.h"
#include "validation/problem.h"

namespace cosim::checks {

using Problems = std::vector<Problem>;

inline void error(Problems& problems, int line, std::string text) {
    problems.push_back({Severity::error, line, std::move(text)});
}

inline void warning(Problems& problems, int line, std::string text) {
    problems.push_back({Severity::warning, line, std::move(text)});
}

inline std::string quoted(const std::string& name) {
    return "'" + name + "'";
}

inline bool allowedVariability(Causality causality, Variability variability) {
    switch (causality) {
    case Causality::parameter:
    case Causality::calculatedParameter:
        return variability == Variability::fixed || variability == Variability::tunable;
    case Causality::input:
        return variability == Variability::discrete || variability == Variability::continuous;
    case Causality::output:
        return variability != Variability::fixed && variability != Variability::tunable;
    case Causality::local:
        return true;
    case Causality::independent:
        return variability == Variability::continuous;
    }
    return false;
}

// The initials the standard allows a combination of causality and
// variability. FMI 2.0 and FMI 3.0 give one table, but for inputs: FMI 2.0
// wants the attribute absent, FMI 3.0 allows exact. A structural parameter
// is read as a parameter, and has the same rules.
inline bool allowedInitial(FmiVersion version, Causality causality, Variability variability,
                           Initial initial) {
    switch (causality) {
    case Causality::parameter:
        return initial == Initial::exact;
    case Causality::calculatedParameter:
        return initial == Initial::calculated || initial == Initial::approx;
    case Causality::input:
        return version == FmiVersion::fmi3 && initial == Initial::exact;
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

// Each variable's causality, variability and declared initial; an alias
// (FMI 3.0) is checked as the variable it names.
inline void causalityVariabilityInitial(const ModelDescription& description, Problems& problems) {
    for (const Variable& variable : description.variables) {
        if (variable.alias) {
            continue;
        }
        const std::string subject = "variable " + quoted(variable.name) + ": causality " +
                                    toString(variable.causality) + " with variability " +
                                    toString(variable.variability);
        if (!allowedVariability(variable.causality, variable.variability)) {
            error(problems, variable.line, subject + " is not allowed");
        } else if (variable.initialDeclared &&
                   !allowedInitial(description.version, variable.causality, variable.variability,
                                   variable.initial)) {
            error(problems, variable.line,
                  subject + " cannot have initial " + toString(variable.initial));
        }
    }
}

// A ModelStructure entry's dependenciesKind, when written, comes with
// dependencies and gives one of the kinds for each of them; an initial
// unknown's dependencies are only dependent or constant. `subject` names the
// entry.
inline void dependencyKinds(Problems& problems, int line, const std::string& subject,
                            std::size_t dependencies, bool dependenciesGiven,
                            const std::optional<std::vector<std::string>>& kinds,
                            bool initialUnknown) {
    if (!kinds) {
        return;
    }
    if (!dependenciesGiven) {
        warning(problems, line, subject + " has dependenciesKind but no dependencies");
    } else if (kinds->size() != dependencies) {
        warning(problems, line,
                subject + " has " + std::to_string(dependencies) + " dependencies but " +
                    std::to_string(kinds->size()) + " dependenciesKind");
    }
    for (const std::string& kind : *kinds) {
        const bool initialKind = kind == "dependent" || kind == "constant";
        if (!initialKind && kind != "fixed" && kind != "tunable" && kind != "discrete") {
            warning(problems, line,
                    subject + ": the dependenciesKind " + quoted(kind) +
                        " is none of dependent, constant, fixed, tunable, discrete");
        } else if (initialUnknown && !initialKind) {
            warning(problems, line,
                    subject + ": the dependenciesKind " + quoted(kind) +
                        " is not allowed for an initial unknown (only dependent, constant)");
        }
    }
}

// Whether the standard lists the variable among the initial unknowns, given
// whether it is a continuous state or a state derivative: an output or a
// state or derivative that the FMU computes in initialization, or a
// calculated parameter.
inline bool initialUnknown(const Variable& variable, bool stateOrDerivative) {
    const bool computed =
        variable.initial == Initial::approx || variable.initial == Initial::calculated;
    return variable.causality == Causality::calculatedParameter ||
           ((variable.causality == Causality::output || stateOrDerivative) && computed);
}

} // namespace cosim::checks

// The rules of one version that the others have no rule for, or another
// one; rules.cpp runs them with the shared rules, in its list for the version.
namespace cosim::fmi1 {

// The root gives numberOfContinuousStates and numberOfEventIndicators.
void counts(const ModelDescription& description, checks::Problems& problems);
// One noAlias variable per value reference and base type, and each alias
// and negatedAlias names one; no String is negated.
void aliases(const ModelDescription& description, checks::Problems& problems);
// DirectDependency only on outputs, and naming inputs.
void directDependencies(const ModelDescription& description, checks::Problems& problems);
// fixed only with a start value.
void fixedStarts(const ModelDescription& description, checks::Problems& problems);

} // namespace cosim::fmi1

namespace cosim::fmi2 {

// An <Unknown> names a variable that exists, and so does each of its
// dependencies; the lists say what they list.
void structureIndices(const ModelDescription& description, checks::Problems& problems);
// derivative="i" names the Real that the variable is the derivative of.
void derivativeIndices(const ModelDescription& description, checks::Problems& problems);
// Aliases share a value reference within a base type; see fmi2_rules.cpp.
void aliasSets(const ModelDescription& description, checks::Problems& problems);
// ModelStructure/Outputs lists each output, once.
void outputsListed(const ModelDescription& description, checks::Problems& problems);
// ModelStructure/InitialUnknowns lists the initial unknowns, each once, and
// nothing else.
void initialUnknownsListed(const ModelDescription& description, checks::Problems& problems);
// The variables and ModelStructure use only what FMI 2.0 defines.
void definedNames(const ModelDescription& description, checks::Problems& problems);

} // namespace cosim::fmi2

namespace cosim::fmi3 {

// No two variables share a value reference, aliases aside.
void uniqueValueReferences(const ModelDescription& description, checks::Problems& problems);
// One independent variable, a float.
void independentVariable(const ModelDescription& description, checks::Problems& problems);
// ModelStructure's entries name variables that exist and are what they list.
void structure(const ModelDescription& description, checks::Problems& problems);
// derivative="vr" names a float.
void derivatives(const ModelDescription& description, checks::Problems& problems);
// For Model Exchange, each ContinuousStateDerivative is that of a continuous
// state of its own.
void continuousStates(const ModelDescription& description, checks::Problems& problems);
// CoSimulation attributes spelled as in FMI 2.0, which FMI 3.0 tools ignore.
void fmi2Spellings(const ModelDescription& description, checks::Problems& problems);
// The InitialUnknown elements list the initial unknowns, each once, and
// nothing else.
void initialUnknownsListed(const ModelDescription& description, checks::Problems& problems);
// A Binary's start value is hexadecimal digits, two per byte, and no
// longer than its maxSize.
void binaryStarts(const ModelDescription& description, checks::Problems& problems);
// Each Dimension gives its size by a start or by a UInt64 structural
// parameter (which, being a parameter, is fixed or tunable); an array's
// start holds one value per element.
void dimensions(const ModelDescription& description, checks::Problems& problems);

} // namespace cosim::fmi3

#endif // COSIM_VALIDATION_RULE_PARTS_H
