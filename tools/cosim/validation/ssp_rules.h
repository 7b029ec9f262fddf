// The checks of a system of connected FMUs that cosim --validate prints and
// a run holds the system to, before any FMU is instantiated: the elements'
// and connectors' names, the components' sources and interfaces, each
// connector against its FMU's variable, each connection's ends, kinds, types,
// units and transformation, and the parameter sets and mappings. Cycles
// between components are no fault.
#ifndef COSIM_VALIDATION_SSP_RULES_H
#define COSIM_VALIDATION_SSP_RULES_H

#include <vector>

#include "description/model_description.h"
#include "description/ssd.h"
#include "validation/problem.h"

namespace cosim {

// `descriptions[i]` is the model description of documents.fmus[i], or null
// when it could not be read (which is a problem of its own).
std::vector<Problem> validateSystem(const ssp::SystemDocuments& documents,
                                    const std::vector<const ModelDescription*>& descriptions);

} // namespace cosim

#endif // COSIM_VALIDATION_SSP_RULES_H
