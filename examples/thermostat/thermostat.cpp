/*
 * Loads the table's start values into the record and computes the on/off signal, which the caller
 * must store itself.
 */
#include "thermostat.h"

namespace hallblock::thermostat {

void applyDefaults(Thermostat* t) {
    for (const Variable& v : variables) {
        t->values[v.valueReference] = v.start;
    }
}

double initialSignal(double temperature, double setpoint) {
    return temperature < setpoint ? 1.0 : 0.0;
}

double nextSignal(double signal, double temperature, double setpoint, double hysteresis) {
    // With the start values 293.15 and 1.0 this is 0.5: on below 292.65, off above 293.65.
    const double halfBand = hysteresis / 2.0;
    if (temperature < setpoint - halfBand) {
        return 1.0;
    }
    if (temperature > setpoint + halfBand) {
        return 0.0;
    }
    return signal;
}

} // namespace hallblock::thermostat
