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
// Inputs carry no initial in the model description; their start value counts
// as exact.
enum class Initial { exact, calculated };

struct Variable {
    const char* name;
    fmi2ValueReference valueReference;
    Causality causality;
    Variability variability;
    Initial initial;
    // The value the entry starts from; declared as the start value of the
    // parameters, the inputs and the entries initialized exactly.
    double start;
    // Whether fmi2SetupExperiment writes `start` into the entry.
    bool setAtSetup;
    const char* unit;
    // A temperature difference rather than a temperature: an importer showing
    // it in degrees Celsius must not shift it by 273.15.
    bool relativeQuantity;
    const char* description;
};

// 1210 J/(m3.K) x 100 m2 x 2.5 m x 290 K: the heat of the room's air at the
// default initial temperature.
constexpr double defaultHeat = 87725000.0;

constexpr Variable variables[variableCount] = {
    {"baseTemperature", baseTemperature, Causality::parameter, Variability::fixed, Initial::exact,
     273.0, true, "K", false,
     "Base temperature, taken as the reference temperature at initialization"},
    {"supplyTemperatureSpan", supplyTemperatureSpan, Causality::parameter, Variability::tunable,
     Initial::exact, 47.0, true, "K", true,
     "Rise of the supply temperature from control 0 to control 1"},
    {"heaterFactorA", heaterFactorA, Causality::parameter, Variability::tunable, Initial::exact,
     1.0, true, "1", false, "Heater factor; the heater conductance is B x A"},
    {"heaterFactorB", heaterFactorB, Causality::parameter, Variability::tunable, Initial::exact,
     40.0, true, "W/K", false, "Heater conductance per unit of factor A"},
    {"floorArea", floorArea, Causality::parameter, Variability::tunable, Initial::exact, 100.0,
     true, "m2", false, "Floor area of the room"},
    {"roomHeight", roomHeight, Causality::parameter, Variability::tunable, Initial::exact, 2.5,
     true, "m", false, "Height of the room"},
    {"airHeatCapacity", airHeatCapacity, Causality::parameter, Variability::tunable, Initial::exact,
     1210.0, true, "J/(m3.K)", false, "Volumetric heat capacity of the room air"},
    {"initialRoomTemperature", initialRoomTemperature, Causality::parameter, Variability::fixed,
     Initial::exact, 290.0, true, "K", false,
     "Room temperature from which the initial heat is computed; the state does not take it"},
    {"outdoorTemperatureDefault", outdoorTemperatureDefault, Causality::parameter,
     Variability::fixed, Initial::exact, 278.0, true, "K", false,
     "Outdoor temperature copied into the outdoor temperature input at initialization"},
    {"wallFactorG", wallFactorG, Causality::parameter, Variability::tunable, Initial::exact, 10.5,
     true, "m2", false, "Wall area; the wall resistance is R / G"},
    {"wallFactorR", wallFactorR, Causality::parameter, Variability::tunable, Initial::exact, 0.35,
     true, "m2.K/W", false, "Area-specific thermal resistance of the wall"},
    {"initialHeat", initialHeat, Causality::calculatedParameter, Variability::fixed,
     Initial::calculated, defaultHeat, true, "J", false,
     "Heat of the room air at the initial room temperature"},
    {"referenceTemperature", referenceTemperature, Causality::calculatedParameter,
     Variability::fixed, Initial::calculated, 0.0, false, "K", false,
     "Reference temperature, the base temperature taken at initialization"},
    {"controlSignalUsed", controlSignalUsed, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "1", false, "Control signal as the heater uses it"},
    {"supplyTemperatureRise", supplyTemperatureRise, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "K", true,
     "Rise of the supply temperature above the reference"},
    {"supplyTemperatureDifference", supplyTemperatureDifference, Causality::local,
     Variability::continuous, Initial::calculated, 0.0, false, "K", true,
     "Supply temperature less room temperature"},
    {"outdoorTemperatureDifference", outdoorTemperatureDifference, Causality::local,
     Variability::continuous, Initial::calculated, 0.0, false, "K", true,
     "Outdoor temperature less room temperature"},
    {"supplyTemperature", supplyTemperature, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "K", false, "Supply temperature of the heater"},
    {"roomTemperatureRelative", roomTemperatureRelative, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "K", true,
     "Room temperature above the reference temperature"},
    {"heaterHeatFlow", heaterHeatFlow, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "W", false, "Heat flow from the heater into the room"},
    {"roomTemperature", roomTemperature, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "K", false, "Temperature of the room air"},
    // Initialization copies outdoorTemperatureDefault over whatever the entry
    // holds, so the start value is what every evaluation sees unless the
    // importer writes the input after initialization.
    {"outdoorTemperature", outdoorTemperature, Causality::input, Variability::continuous,
     Initial::exact, 278.0, false, "K", false,
     "Outdoor temperature; initialization sets it from outdoorTemperatureDefault"},
    {"wallHeatFlow", wallHeatFlow, Causality::local, Variability::continuous, Initial::calculated,
     0.0, false, "W", false, "Heat flow from the outdoors through the wall"},
    // A new instance's table is zero-filled, which is the start value.
    {"controlSignal", controlSignal, Causality::input, Variability::continuous, Initial::exact, 0.0,
     false, "1", false,
     "Heater control: 0 gives the reference temperature, 1 the full supply span"},
    {"roomTemperatureOutput", roomTemperatureOutput, Causality::output, Variability::continuous,
     Initial::calculated, 0.0, false, "K", true,
     "Room temperature above the reference temperature"},
    {"storedHeat", storedHeat, Causality::local, Variability::continuous, Initial::exact,
     defaultHeat, true, "J", false, "Heat stored in the room air (the state)"},
    {"storedHeatRate", storedHeatRate, Causality::local, Variability::continuous,
     Initial::calculated, 0.0, false, "W", false, "Rate of change of the stored heat"},
};

// The one continuous state and its derivative.
constexpr ValueReference continuousState = storedHeat;
constexpr ValueReference continuousStateDerivative = storedHeatRate;

// The inputs and states the output and the derivative are computed from.
// Writing an input changes neither until the next evaluation: the output has
// no direct feedthrough.
constexpr ValueReference outputDependencies[] = {storedHeat};
constexpr ValueReference derivativeDependencies[] = {outdoorTemperature, controlSignal, storedHeat};

// The experiment the model description proposes: eight hours, some 6.7 time
// constants of the room (302500 J/K over 70 W/K, about 4321 s), so the room
// settles, with a communication step of five minutes.
struct Experiment {
    double startTime;
    double stopTime;
    double stepSize;
};
constexpr Experiment defaultExperiment = {0.0, 28800.0, 300.0};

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
