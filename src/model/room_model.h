// The room model's routines. Each works on one instance's value table.
#ifndef HALLBLOCK_MODEL_ROOM_MODEL_H
#define HALLBLOCK_MODEL_ROOM_MODEL_H

#include "fmi/model_instance.h"
#include "model/variables.h"

namespace hallblock {

// Writes the parameter defaults, the initial heat and the starting state.
void applyParameterDefaults(ModelInstance* instance);
// Derives the initial values from the parameters and evaluates once.
void initializeModel(ModelInstance* instance);
// The model equations: room temperature, heat flows and the state derivative.
void evaluateEquations(ModelInstance* instance);
// Copies the relative room temperature to the output.
void updateOutputs(ModelInstance* instance);

// The equations in two halves, so that the integrator can evaluate them many
// times on values held in registers. Everything but the state comes from the
// parameters and inputs, which nobody writes while an evaluation or a
// communication step runs; the products and quotients of parameters below
// are the very operations of the equations on the same operands, so they
// round the same whether taken once or at every evaluation.
struct RoomInputs {
    fmi2Real heatCapacity; // (airHeatCapacity x floorArea) x roomHeight
    fmi2Real referenceTemperature;
    fmi2Real outdoorTemperature;
    fmi2Real controlSignalUsed;
    fmi2Real supplyTemperatureRise;
    fmi2Real supplyTemperature;
    fmi2Real wallResistance;   // wallFactorR / wallFactorG
    fmi2Real heaterResistance; // 1.0 / (heaterFactorB x heaterFactorA)
};

// The entries an evaluation computes from the state.
struct RoomEvaluation {
    fmi2Real roomTemperature;
    fmi2Real roomTemperatureRelative;
    fmi2Real outdoorTemperatureDifference;
    fmi2Real supplyTemperatureDifference;
    fmi2Real wallHeatFlow;
    fmi2Real heaterHeatFlow;
    fmi2Real storedHeatRate;
};

// Every operation is grouped as written, and a quotient stays a quotient:
// results must agree to the last bit with any other build of the model.
inline RoomInputs readRoomInputs(const ModelInstance* instance) {
    const fmi2Real* v = instance->values;
    RoomInputs in;
    in.heatCapacity = (v[airHeatCapacity] * v[floorArea]) * v[roomHeight];
    in.referenceTemperature = v[referenceTemperature];
    in.outdoorTemperature = v[outdoorTemperature];
    in.controlSignalUsed = v[controlSignal];
    in.supplyTemperatureRise = v[supplyTemperatureSpan] * in.controlSignalUsed;
    in.supplyTemperature = in.supplyTemperatureRise + in.referenceTemperature;
    in.wallResistance = v[wallFactorR] / v[wallFactorG];
    in.heaterResistance = 1.0 / (v[heaterFactorB] * v[heaterFactorA]);
    return in;
}

inline RoomEvaluation evaluateRoom(const RoomInputs& in, fmi2Real heat) {
    RoomEvaluation e;
    e.roomTemperature = heat / in.heatCapacity;
    e.roomTemperatureRelative = e.roomTemperature - in.referenceTemperature;
    e.outdoorTemperatureDifference = in.outdoorTemperature - e.roomTemperature;
    e.supplyTemperatureDifference = in.supplyTemperature - e.roomTemperature;
    e.wallHeatFlow = e.outdoorTemperatureDifference / in.wallResistance;
    e.heaterHeatFlow = e.supplyTemperatureDifference / in.heaterResistance;
    e.storedHeatRate = e.wallHeatFlow + e.heaterHeatFlow;
    return e;
}

// Writes an evaluation into the table, as evaluateEquations leaves it.
inline void writeRoomEvaluation(ModelInstance* instance, const RoomInputs& in,
                                const RoomEvaluation& e) {
    fmi2Real* v = instance->values;
    v[roomTemperature] = e.roomTemperature;
    v[controlSignalUsed] = in.controlSignalUsed;
    v[supplyTemperatureRise] = in.supplyTemperatureRise;
    v[supplyTemperature] = in.supplyTemperature;
    v[roomTemperatureRelative] = e.roomTemperatureRelative;
    v[outdoorTemperatureDifference] = e.outdoorTemperatureDifference;
    v[supplyTemperatureDifference] = e.supplyTemperatureDifference;
    v[wallHeatFlow] = e.wallHeatFlow;
    v[heaterHeatFlow] = e.heaterHeatFlow;
    v[storedHeatRate] = e.storedHeatRate;
}

} // namespace hallblock

#endif // HALLBLOCK_MODEL_ROOM_MODEL_H
