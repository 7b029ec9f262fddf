// The checks of a model description that cosim --validate prints and a run
// holds an FMU to: each rule of the FMI 2.0 standard is one function, and the
// list of them is in rules.cpp. Errors make results wrong or a run
// impossible, and refuse a run; warnings name what the standard asks for but
// a run can do without.
#ifndef COSIM_VALIDATION_RULES_H
#define COSIM_VALIDATION_RULES_H

#include <vector>

#include "description/model_description.h"
#include "validation/problem.h"

namespace cosim {

// Every problem of the description, in the order of the rules.
std::vector<Problem> validateModelDescription(const ModelDescription& description);

} // namespace cosim

#endif // COSIM_VALIDATION_RULES_H
