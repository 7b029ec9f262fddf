// The reader of FMI 3.0 model descriptions, which parseModelDescription calls
// for an fmiVersion of 3.x.
#ifndef COSIM_DESCRIPTION_FMI3_READER_H
#define COSIM_DESCRIPTION_FMI3_READER_H

#include <libxml/tree.h>

#include <string_view>

#include "base/result.h"
#include "description/model_description.h"

namespace cosim {

// "3.0", "3.1", "3.0.2", "3.0-beta" and so on: the version has a 3 before
// its first dot and a number after it.
bool isFmi3Version(std::string_view version);

// Reads the document whose root element is fmiModelDescription.
Result<ModelDescription> readFmi3Description(const xmlNode* root);

} // namespace cosim

#endif // COSIM_DESCRIPTION_FMI3_READER_H
