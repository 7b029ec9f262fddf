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
    // FMI 2.0's completedIntegratorStepNotNeeded; in FMI 3.0 the opposite
    // of needsCompletedIntegratorStep.
    bool completedIntegratorStepNotNeeded = false;
    // As the description counts them: FMI 2.0's numberOfEventIndicators,
    // FMI 3.0's EventIndicator elements. An FMI 3.0 component asks the FMU,
    // whose counts may follow its structural parameters.
    std::size_t numberOfEventIndicators = 0;
    // The continuous states in the order of ModelStructure's Derivatives
    // (ContinuousStateDerivative in FMI 3.0), which is the order of the
    // states in the FMU's calls: for each, the positions of the state and of
    // its derivative in the model's variables. The model description fills
    // them in from its variables and model structure.
    std::vector<std::size_t> states;
    std::vector<std::size_t> derivatives;
};

} // namespace cosim

#endif // COSIM_DESCRIPTION_MODEL_EXCHANGE_H
