// The Model Exchange interface of a model description: the library to load,
// the event indicators and the continuous states.
#ifndef COSIM_DESCRIPTION_MODEL_EXCHANGE_H
#define COSIM_DESCRIPTION_MODEL_EXCHANGE_H

#include <cstddef>
#include <string>
#include <vector>

namespace cosim {

struct ModelExchange {
    std::string modelIdentifier;
    bool completedIntegratorStepNotNeeded = false;
    std::size_t numberOfEventIndicators = 0;
    // The continuous states in the order of ModelStructure/Derivatives, which
    // is the order of fmi2GetContinuousStates: for each, the positions of the
    // state and of its derivative in the model's variables. The model
    // description fills them in from its variables and model structure.
    std::vector<std::size_t> states;
    std::vector<std::size_t> derivatives;
};

} // namespace cosim

#endif // COSIM_DESCRIPTION_MODEL_EXCHANGE_H
