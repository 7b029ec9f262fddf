// The checks of an FMI 3.0 model description that FMI 2.0 has no rule for,
// or another one: unique value references, the independent variable,
// ModelStructure and derivatives by value reference, and FMI 2.0 spellings
// of capability flags. validateModelDescription runs them with the rules
// both versions share.
#ifndef COSIM_VALIDATION_FMI3_RULES_H
#define COSIM_VALIDATION_FMI3_RULES_H

#include <vector>

#include "description/model_description.h"
#include "validation/problem.h"

namespace cosim::fmi3 {

// No two variables share a value reference, aliases aside.
void uniqueValueReferences(const ModelDescription& description, std::vector<Problem>& problems);
// One independent variable, a float.
void independentVariable(const ModelDescription& description, std::vector<Problem>& problems);
// ModelStructure's entries name variables that exist and are what they list.
void structure(const ModelDescription& description, std::vector<Problem>& problems);
// derivative="vr" names a float.
void derivatives(const ModelDescription& description, std::vector<Problem>& problems);
// CoSimulation attributes spelled as in FMI 2.0, which FMI 3.0 tools ignore.
void fmi2Spellings(const ModelDescription& description, std::vector<Problem>& problems);

} // namespace cosim::fmi3

#endif // COSIM_VALIDATION_FMI3_RULES_H
