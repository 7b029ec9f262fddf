// The reader of FMI 2.0 model descriptions, which parseModelDescription calls
// for an fmiVersion of 2.0.
#ifndef COSIM_DESCRIPTION_FMI2_READER_H
#define COSIM_DESCRIPTION_FMI2_READER_H

#include <libxml/tree.h>

#include "base/result.h"
#include "description/model_description.h"

namespace cosim {

// Reads the document whose root element is fmiModelDescription.
Result<ModelDescription> readFmi2Description(const xmlNode* root);

} // namespace cosim

#endif // COSIM_DESCRIPTION_FMI2_READER_H
