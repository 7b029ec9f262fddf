// The room model's variables: one table that names every value reference and
// holds what is known about it. The defaults written at experiment setup, the
// model description and the documentation are all taken from here.
#ifndef HALLBLOCK_MODEL_VARIABLES_H
#define HALLBLOCK_MODEL_VARIABLES_H

#include "fmi2/fmi2_types.h"

namespace hallblock {

// Value references, numbered from 0 without gaps. Entry 27 is a spare slot of
// the value table that no routine computes or reads.
enum ValueReference : fmi2ValueReference {
    baseTemperature = 0,
    supplyTemperatureSpan,
    heaterFactorA,
    heaterFactorB,
    floorArea,
    roomHeight,
    airHeatCapacity,
    initialRoomTemperature,
    outdoorTemperatureDefault,
    wallFactorG,
    wallFactorR,
    initialHeat,
    referenceTemperature,
    controlSignalUsed,
    supplyTemperatureRise,
    supplyTemperatureDifference,
    outdoorTemperatureDifference,
    supplyTemperature,
    roomTemperatureRelative,
    heaterHeatFlow,
    roomTemperature,
    outdoorTemperature,
    wallHeatFlow,
    controlSignal,
    roomTemperatureOutput,
    storedHeat,
    storedHeatRate,
    spareEntry,
};

constexpr fmi2ValueReference valueCount = 28;    // entries of the value table
constexpr fmi2ValueReference variableCount = 27; // entries that carry a meaning

enum class Causality { parameter, calculatedParameter, input, output, local };
enum class Variability { fixed, tunable, continuous };
enum class Initial { exact, calculated };

struct Variable {
    const char* name;
    fmi2ValueReference valueReference;
    Causality causality;
    Variability variability;
    Initial initial;
    // The value the entry starts from; declared as the start value when the
    // entry is initialized exactly.
    double start;
    // Whether fmi2SetupExperiment writes `start` into the entry.
    bool setAtSetup;
    const char* unit;
    const char* description;
};

// 1210 J/(m3.K) x 100 m2 x 2.5 m x 290 K: the heat of the room's air at the
// default initial temperature.
constexpr double defaultHeat = 87725000.0;

constexpr Variable variables[variableCount] = {
    {"baseTemperature", baseTemperature, Causality::parameter, Variability::fixed,
     Initial::exact, 273.0, true, "K",
     "Base temperature: the supply temperature at control 0 and the zero of the output"},
    {"supplyTemperatureSpan", supplyTemperatureSpan, Causality::parameter,
     Variability::tunable, Initial::exact, 47.0, true, "K",
     "Rise of the supply temperature from control 0 to control 1"},
    {"heaterFactorA", heaterFactorA, Causality::parameter, Variability::tunable,
     Initial::exact, 1.0, true, "1", "Heater factor; the heater conductance is B x A"},
    {"heaterFactorB", heaterFactorB, Causality::parameter, Variability::tunable,
     Initial::exact, 40.0, true, "W/K", "Heater conductance per unit of factor A"},
    {"floorArea", floorArea, Causality::parameter, Variability::tunable, Initial::exact,
     100.0, true, "m2", "Floor area of the room"},
    {"roomHeight", roomHeight, Causality::parameter, Variability::tunable, Initial::exact,
     2.5, true, "m", "Height of the room"},
    {"airHeatCapacity", airHeatCapacity, Causality::parameter, Variability::tunable,
     Initial::exact, 1210.0, true, "J/(m3.K)", "Volumetric heat capacity of the room air"},
    {"initialRoomTemperature", initialRoomTemperature, Causality::parameter,
     Variability::fixed, Initial::exact, 290.0, true, "K",
     "Room temperature from which the initial heat is computed"},
    {"outdoorTemperatureDefault", outdoorTemperatureDefault, Causality::parameter,
     Variability::fixed, Initial::exact, 278.0, true, "K",
     "Outdoor temperature copied into the outdoor temperature input at initialization"},
    {"wallFactorG", wallFactorG, Causality::parameter, Variability::tunable, Initial::exact,
     10.5, true, "m2", "Wall area; the wall resistance is R / G"},
    {"wallFactorR", wallFactorR, Causality::parameter, Variability::tunable, Initial::exact,
     0.35, true, "m2.K/W", "Area-specific thermal resistance of the wall"},
    {"initialHeat", initialHeat, Causality::calculatedParameter, Variability::fixed,
     Initial::calculated, defaultHeat, true, "J",
     "Heat of the room air at the initial room temperature"},
    {"referenceTemperature", referenceTemperature, Causality::calculatedParameter,
     Variability::fixed, Initial::calculated, 0.0, false, "K",
     "Reference temperature, the base temperature taken at initialization"},
    {"controlSignalUsed", controlSignalUsed, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "1", "Control signal as the heater uses it"},
    {"supplyTemperatureRise", supplyTemperatureRise, Causality::local,
     Variability::continuous, Initial::calculated, 0.0, false, "K",
     "Rise of the supply temperature above the reference"},
    {"supplyTemperatureDifference", supplyTemperatureDifference, Causality::local,
     Variability::continuous, Initial::calculated, 0.0, false, "K",
     "Supply temperature less room temperature"},
    {"outdoorTemperatureDifference", outdoorTemperatureDifference, Causality::local,
     Variability::continuous, Initial::calculated, 0.0, false, "K",
     "Outdoor temperature less room temperature"},
    {"supplyTemperature", supplyTemperature, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "K", "Supply temperature of the heater"},
    {"roomTemperatureRelative", roomTemperatureRelative, Causality::local,
     Variability::continuous, Initial::calculated, 0.0, false, "K",
     "Room temperature above the reference temperature"},
    {"heaterHeatFlow", heaterHeatFlow, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "W", "Heat flow from the heater into the room"},
    {"roomTemperature", roomTemperature, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "K", "Temperature of the room air"},
    {"outdoorTemperature", outdoorTemperature, Causality::input, Variability::continuous,
     Initial::exact, 278.0, false, "K",
     "Outdoor temperature; set from the default at initialization"},
    {"wallHeatFlow", wallHeatFlow, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "W", "Heat flow from the outdoors through the wall"},
    {"controlSignal", controlSignal, Causality::input, Variability::continuous,
     Initial::exact, 0.0, false, "1",
     "Heater control: 0 gives the reference temperature, 1 the full supply span"},
    {"roomTemperatureOutput", roomTemperatureOutput, Causality::output,
     Variability::continuous, Initial::calculated, 0.0, false, "K",
     "Room temperature above the reference temperature"},
    {"storedHeat", storedHeat, Causality::local, Variability::continuous, Initial::exact,
     defaultHeat, true, "J", "Heat stored in the room air (the state)"},
    {"storedHeatRate", storedHeatRate, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "W", "Rate of change of the stored heat"},
};

namespace detail {
constexpr bool referencesMatchIndices() {
    for (fmi2ValueReference i = 0; i < variableCount; ++i) {
        if (variables[i].valueReference != i) {
            return false;
        }
    }
    return true;
}
} // namespace detail

static_assert(spareEntry + 1 == valueCount, "the value table has 28 entries");
static_assert(variableCount + 1 == valueCount, "every entry but the spare one is described");
static_assert(detail::referencesMatchIndices(), "entry i of the table carries reference i");

} // namespace hallblock

#endif // HALLBLOCK_MODEL_VARIABLES_H
