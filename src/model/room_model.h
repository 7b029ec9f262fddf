// The room model's routines. Each works on one instance's value table.
#ifndef HALLBLOCK_MODEL_ROOM_MODEL_H
#define HALLBLOCK_MODEL_ROOM_MODEL_H

#include "fmi/model_instance.h"

namespace hallblock {

// Writes the parameter defaults, the initial heat and the starting state.
void applyParameterDefaults(ModelInstance* instance);
// Derives the initial values from the parameters and evaluates once.
void initializeModel(ModelInstance* instance);
// The model equations: room temperature, heat flows and the state derivative.
void evaluateEquations(ModelInstance* instance);
// Copies the relative room temperature to the output.
void updateOutputs(ModelInstance* instance);

} // namespace hallblock

#endif // HALLBLOCK_MODEL_ROOM_MODEL_H
