// The reader of FMI 3.0 model descriptions, which parseModelDescription calls
// for an fmiVersion of 3.x.
#ifndef COSIM_CORE_MODEL_DESCRIPTION3_H
#define COSIM_CORE_MODEL_DESCRIPTION3_H

#include <libxml/tree.h>

#include <string_view>

#include "model_description.h"
#include "result.h"

namespace cosim {

// "3.0", "3.1", "3.0.2", "3.0-beta" and so on: the version has a 3 before
// its first dot and a number after it.
bool isFmi3Version(std::string_view version);

// Reads the document whose root element is fmiModelDescription.
Result<ModelDescription> readFmi3Description(const xmlNode* root);

} // namespace cosim

#endif // COSIM_CORE_MODEL_DESCRIPTION3_H
