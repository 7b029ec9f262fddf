// The hysteresis thermostat: its record and the two routines the FMI calls
// run on it.
#ifndef HALLBLOCK_THERMOSTAT_THERMOSTAT_H
#define HALLBLOCK_THERMOSTAT_THERMOSTAT_H

#include <type_traits>

#include "variables.h"

namespace hallblock::thermostat {

// Every variable's value, the clock among them, by value reference.
struct Thermostat {
    double values[variableCount];
};

static_assert(std::is_trivially_copyable<Thermostat>::value, "plain record");

// The start values of the table, the clock at 0 and the signal off.
void applyDefaults(Thermostat* t);

// The signal at the end of initialization: on below the setpoint, else off.
double initialSignal(double temperature, double setpoint);

// The signal after a step from the inputs set before it: on below the band
// setpoint ± hysteresis/2, off above it, unchanged inside it and at its
// edges. A NaN input leaves it unchanged.
double nextSignal(double signal, double temperature, double setpoint, double hysteresis);

} // namespace hallblock::thermostat

#endif // HALLBLOCK_THERMOSTAT_THERMOSTAT_H
