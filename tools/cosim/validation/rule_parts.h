// What the checks of FMI 2.0 and of FMI 3.0 descriptions share: how a
// problem is added and a name quoted, the table that both standards give
// alike, which variabilities a causality allows, and the check of each
// variable against it and the version's own table of initials.
#ifndef COSIM_VALIDATION_RULE_PARTS_H
#define COSIM_VALIDATION_RULE_PARTS_H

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

// Each variable's causality, variability and declared initial; an alias
// (FMI 3.0) is checked as the variable it names.
inline void causalityVariabilityInitial(const ModelDescription& description, Problems& problems,
                                        bool (*allowedInitial)(Causality, Variability, Initial)) {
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
                   !allowedInitial(variable.causality, variable.variability, variable.initial)) {
            error(problems, variable.line,
                  subject + " cannot have initial " + toString(variable.initial));
        }
    }
}

} // namespace cosim::checks

#endif // COSIM_VALIDATION_RULE_PARTS_H
