// The room model's routines. Each works on one instance's value table.
#ifndef HALLBLOCK_MODEL_ROOM_MODEL_H
#define HALLBLOCK_MODEL_ROOM_MODEL_H

#include "model/variables.h"
#include "shared/model_instance.h"

namespace hallblock {

// Writes the parameter defaults, the initial heat and the starting state.
void applyParameterDefaults(ModelInstance* instance);
// Derives the initial values from the parameters and evaluates once.
void initializeModel(ModelInstance* instance);

// The model equations: room temperature, heat flows and the state derivative.
// Every operation is grouped as written and a quotient stays a quotient, so
// that results agree to the last bit with any other build of the model.
// Defined here, where the integrator and the communication step see it: the
// optimizer then takes the parameter products and quotients, which nothing
// writes during a step, out of the step loop, and keeps the entries the loop
// writes in registers.
inline void evaluateEquations(ModelInstance* instance) {
    fmi2Real* v = instance->values;
    v[roomTemperature] = v[storedHeat] / ((v[airHeatCapacity] * v[floorArea]) * v[roomHeight]);
    v[controlSignalUsed] = v[controlSignal];
    v[supplyTemperatureRise] = v[supplyTemperatureSpan] * v[controlSignalUsed];
    v[supplyTemperature] = v[supplyTemperatureRise] + v[referenceTemperature];
    v[roomTemperatureRelative] = v[roomTemperature] - v[referenceTemperature];
    v[outdoorTemperatureDifference] = v[outdoorTemperature] - v[roomTemperature];
    v[supplyTemperatureDifference] = v[supplyTemperature] - v[roomTemperature];
    v[wallHeatFlow] = v[outdoorTemperatureDifference] / (v[wallFactorR] / v[wallFactorG]);
    v[heaterHeatFlow] =
        v[supplyTemperatureDifference] / (1.0 / (v[heaterFactorB] * v[heaterFactorA]));
    v[storedHeatRate] = v[wallHeatFlow] + v[heaterHeatFlow];
}

// Copies the relative room temperature to the output.
inline void updateOutputs(ModelInstance* instance) {
    instance->values[roomTemperatureOutput] = instance->values[roomTemperatureRelative];
}

} // namespace hallblock

#endif // HALLBLOCK_MODEL_ROOM_MODEL_H
