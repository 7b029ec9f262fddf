// The thermostat's variables, one table from which the library, its value
// references and modelDescription.xml all come. Every variable is a Float64;
// the value reference of each is its place in the table.
#ifndef HALLBLOCK_THERMOSTAT_VARIABLES_H
#define HALLBLOCK_THERMOSTAT_VARIABLES_H

#include "fmi3/fmi3_types.h"

namespace hallblock::thermostat {

enum Reference : fmi3ValueReference {
    timeVariable = 0,
    temperature,
    setpoint,
    hysteresis,
    controlSignal,
    variableCount
};

// The initial of each follows from its causality: exact, with a start value,
// for the parameter and the inputs; calculated for the output; none for the
// independent variable.
enum class Causality { independent, parameter, input, output };
enum class Variability { fixed, discrete, continuous };

struct Variable {
    const char* name;
    Reference valueReference;
    Causality causality;
    Variability variability;
    double start; // for the parameter and the inputs
    const char* unit;
    // A temperature difference rather than a temperature: shown in degrees
    // Celsius, it keeps its value.
    bool relativeQuantity;
    const char* description;
};

constexpr Variable variables[variableCount] = {
    {"time", timeVariable, Causality::independent, Variability::continuous, 0.0, "s", false,
     "Simulation time"},
    {"temperature", temperature, Causality::input, Variability::continuous, 293.15, "K", false,
     "Measured temperature"},
    {"setpoint", setpoint, Causality::input, Variability::discrete, 293.15, "K", false,
     "Temperature the thermostat holds"},
    {"hysteresis", hysteresis, Causality::parameter, Variability::fixed, 1.0, "K", true,
     "Width of the band around the setpoint in which the signal keeps its value"},
    {"controlSignal", controlSignal, Causality::output, Variability::discrete, 0.0, "1", false,
     "Heater signal: 1 on, 0 off; computed in each step from the inputs set before it"},
};

static_assert(variables[timeVariable].valueReference == timeVariable &&
                  variables[temperature].valueReference == temperature &&
                  variables[setpoint].valueReference == setpoint &&
                  variables[hysteresis].valueReference == hysteresis &&
                  variables[controlSignal].valueReference == controlSignal,
              "entry i carries reference i");

constexpr char modelIdentifier[] = "thermostat";
// The token modelDescription.xml publishes and fmi3InstantiateCoSimulation
// expects. A change to the table that an importer could notice (a reference,
// a type, a causality) takes a new token.
constexpr char instantiationToken[] = "{6f1c2a0e-3b7d-8e45-9a12-c0ffee5e7a70}";

} // namespace hallblock::thermostat

#endif // HALLBLOCK_THERMOSTAT_VARIABLES_H
