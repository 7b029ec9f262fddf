// Reading modelDescription.xml: the XML parsed once, then handed to the
// reader of the FMI version its root element names.
#ifndef COSIM_DESCRIPTION_READER_H
#define COSIM_DESCRIPTION_READER_H

#include <string_view>

#include "base/result.h"
#include "description/model_description.h"

namespace cosim {

// Reads a model description from the text of modelDescription.xml. Refuses
// other FMI versions than 2.0 and 3.x, FMI 2.0 model descriptions that offer
// neither Co-Simulation nor Model Exchange, and FMI 3.0 ones without a
// co-simulation interface.
Result<ModelDescription> parseModelDescription(std::string_view xml);

} // namespace cosim

#endif // COSIM_DESCRIPTION_READER_H
