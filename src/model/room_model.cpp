/*
 * Prepares an instance's value table for stepping: the defaults go in first, since initialization
 * derives its entries from them.
 */
#include "model/room_model.h"

#include "model/variables.h"

namespace hallblock {

static_assert(sizeof(ModelInstance::values) / sizeof(fmi2Real) == valueCount,
              "the record holds the whole value table");

void applyParameterDefaults(ModelInstance* instance) {
    for (const Variable& variable : variables) {
        // Entries without the flag keep their value; storedHeat gets its 87725000 J here, as
        // initializeModel never writes it.
        if (variable.setAtSetup) {
            instance->values[variable.valueReference] = variable.start;
        }
    }
}

void initializeModel(ModelInstance* instance) {
    fmi2Real* v = instance->values;
    instance->rk4Start = 0.0;
    instance->rk4K1 = 0.0;
    instance->rk4K2 = 0.0;
    instance->rk4K3 = 0.0;
    instance->rk4K4 = 0.0;
    // Computed for the importer to read; the state keeps what it holds.
    v[initialHeat] =
        ((v[airHeatCapacity] * v[floorArea]) * v[roomHeight]) * v[initialRoomTemperature];
    v[referenceTemperature] = v[baseTemperature];
    v[outdoorTemperature] = v[outdoorTemperatureDefault];
    // Reads both temperatures copied above; with the defaults and control 0 it leaves -360 - 680 =
    // -1040 W, the first slope rk4Step takes.
    evaluateEquations(instance);
    updateOutputs(instance);
}

} // namespace hallblock
