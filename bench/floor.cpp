/*
 * Integrates the room's stored heat over one interval with classical RK4 steps, on local copies
 * instead of the record's table. Parameters and inputs are read once, the loop steps until the
 * clock reaches tEnd, and the last step's values are written back together. The tests compare
 * bits, so regrouping a sum or a product here can break them.
 */
#include "floor.h"

#include "model/variables.h"

namespace bench {

using namespace hallblock;

long floorInterval(ModelInstance& record, double tEnd) {
    double* v = record.values;
    // What the equations read besides the state; nobody writes it during an
    // interval. The quotients are the very operations the equations perform.
    const double capacity = (v[airHeatCapacity] * v[floorArea]) * v[roomHeight];
    const double reference = v[referenceTemperature];
    const double outdoor = v[outdoorTemperature];
    const double control = v[controlSignal];
    const double rise = v[supplyTemperatureSpan] * control;
    const double supply = rise + reference;
    const double wallResistance = v[wallFactorR] / v[wallFactorG];
    const double heaterResistance = 1.0 / (v[heaterFactorB] * v[heaterFactorA]);
    const double h = record.stepSize;

    double x = v[storedHeat];
    double f = v[storedHeatRate];
    double t = record.time;
    double start = 0.0, k1 = 0.0, k2 = 0.0, k3 = 0.0, k4 = 0.0;
    double room = 0.0, outdoorDifference = 0.0, supplyDifference = 0.0;
    double wall = 0.0, heater = 0.0;
    // Returns the heat rate at the given heat and leaves the temperatures and flows behind it in
    // the captured locals, where the write-back finds them.
    const auto evaluate = [&](double heat) {
        room = heat / capacity;
        outdoorDifference = outdoor - room;
        supplyDifference = supply - room;
        wall = outdoorDifference / wallResistance;
        heater = supplyDifference / heaterResistance;
        return wall + heater;
    };

    long steps = 0;
    while (tEnd > t) {
        const double t0 = t;
        start = x;
        // The first slope reuses the rate of the previous step, or the one held in the table, so a
        // newly written input first acts through k2.
        k1 = f * h;
        f = evaluate(k1 * 0.5 + start);
        k2 = h * f;
        f = evaluate(k2 * 0.5 + start);
        k3 = h * f;
        f = evaluate(k3 + start);
        k4 = h * f;
        x = (((((k2 + k1) + k2) + k3) + k3) + k4) * 0.16666666666666666 + start;
        f = evaluate(x);
        t = h + t0;
        ++steps;
    }
    // Without a step the room, flow and scratch locals still hold zero, and writing them back
    // would wipe the table.
    if (steps == 0) {
        return 0;
    }

    v[storedHeat] = x;
    v[storedHeatRate] = f;
    v[roomTemperature] = room;
    v[controlSignalUsed] = control;
    v[supplyTemperatureRise] = rise;
    v[supplyTemperature] = supply;
    v[roomTemperatureRelative] = room - reference;
    v[outdoorTemperatureDifference] = outdoorDifference;
    v[supplyTemperatureDifference] = supplyDifference;
    v[wallHeatFlow] = wall;
    v[heaterHeatFlow] = heater;
    v[roomTemperatureOutput] = v[roomTemperatureRelative];
    record.rk4Start = start;
    record.rk4K1 = k1;
    record.rk4K2 = k2;
    record.rk4K3 = k3;
    record.rk4K4 = k4;
    record.time = t;
    return steps;
}

} // namespace bench
