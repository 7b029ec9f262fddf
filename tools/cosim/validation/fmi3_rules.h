// The checks of an FMI 3.0 model description that FMI 2.0 has no rule for,
// or another one: unique value references, the independent variable,
// ModelStructure and derivatives by value reference, FMI 3.0's table of
// causality, variability and initial, and FMI 2.0 spellings of capability
// flags. validateModelDescription runs them, and the rules both versions
// share, for a description of version 3.x.
#ifndef COSIM_VALIDATION_FMI3_RULES_H
#define COSIM_VALIDATION_FMI3_RULES_H

#include <vector>

#include "description/model_description.h"
#include "validation/problem.h"

namespace cosim {

void validateFmi3(const ModelDescription& description, std::vector<Problem>& problems);

} // namespace cosim

#endif // COSIM_VALIDATION_FMI3_RULES_H
