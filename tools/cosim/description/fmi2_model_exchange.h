// The reader of the ModelExchange element of an FMI 2.0 model description.
#ifndef COSIM_DESCRIPTION_FMI2_MODEL_EXCHANGE_H
#define COSIM_DESCRIPTION_FMI2_MODEL_EXCHANGE_H

#include <libxml/tree.h>

#include "base/result.h"
#include "description/model_exchange.h"

namespace cosim {

// Reads the attributes of the ModelExchange element `element` of the
// document whose root is `root`. The model identifier is returned as
// written.
Result<ModelExchange> readModelExchange(const xmlNode* root, const xmlNode* element);

} // namespace cosim

#endif // COSIM_DESCRIPTION_FMI2_MODEL_EXCHANGE_H
