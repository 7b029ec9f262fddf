// The reader of FMI 1.0 model descriptions, which parseModelDescription calls
// for an fmiVersion of 1.0.
#ifndef COSIM_DESCRIPTION_FMI1_READER_H
#define COSIM_DESCRIPTION_FMI1_READER_H

#include <libxml/tree.h>

#include "base/result.h"
#include "description/model_description.h"

namespace cosim {

// Reads the document whose root element is fmiModelDescription. An FMU with
// an Implementation element is a Co-Simulation FMU, one without it a Model
// Exchange FMU: FMI 1.0 has no FMU that offers both.
Result<ModelDescription> readFmi1Description(const xmlNode* root);

} // namespace cosim

#endif // COSIM_DESCRIPTION_FMI1_READER_H
