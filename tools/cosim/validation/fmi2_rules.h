// The checks of an FMI 2.0 model description that FMI 3.0 has no rule for,
// or another one: ModelStructure and derivatives by index, alias sets, and
// the outputs ModelStructure lists. validateModelDescription runs them with
// the rules both versions share.
#ifndef COSIM_VALIDATION_FMI2_RULES_H
#define COSIM_VALIDATION_FMI2_RULES_H

#include <vector>

#include "description/model_description.h"
#include "validation/problem.h"

namespace cosim::fmi2 {

// An <Unknown> names a variable that exists, and so does each of its
// dependencies; the lists say what they list.
void structureIndices(const ModelDescription& description, std::vector<Problem>& problems);
// derivative="i" names the Real that the variable is the derivative of.
void derivativeIndices(const ModelDescription& description, std::vector<Problem>& problems);
// Aliases share a value reference within a base type; see fmi2_rules.cpp.
void aliasSets(const ModelDescription& description, std::vector<Problem>& problems);
// ModelStructure/Outputs lists each output, once.
void outputsListed(const ModelDescription& description, std::vector<Problem>& problems);

} // namespace cosim::fmi2

#endif // COSIM_VALIDATION_FMI2_RULES_H
