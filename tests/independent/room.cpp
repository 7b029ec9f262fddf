#include "room.h"

#include <limits>

namespace independent {

namespace {

constexpr double h = 0.01;

// The heat capacity of the room's air, taken as the equations group it.
double capacity(const Room& r) {
    return (r.airHeatCapacity * r.floorArea) * r.roomHeight;
}

// The equations, in their order.
void evaluate(Room& r) {
    r.roomTemperature = r.storedHeat / capacity(r);
    r.controlSignalUsed = r.controlSignal;
    r.supplyTemperatureRise = r.supplyTemperatureSpan * r.controlSignalUsed;
    r.supplyTemperature = r.supplyTemperatureRise + r.referenceTemperature;
    r.roomTemperatureRelative = r.roomTemperature - r.referenceTemperature;
    r.outdoorTemperatureDifference = r.outdoorTemperature - r.roomTemperature;
    r.supplyTemperatureDifference = r.supplyTemperature - r.roomTemperature;
    const double wallResistance = r.wallFactorR / r.wallFactorG;
    r.wallHeatFlow = r.outdoorTemperatureDifference / wallResistance;
    const double heaterResistance = 1.0 / (r.heaterFactorB * r.heaterFactorA);
    r.heaterHeatFlow = r.supplyTemperatureDifference / heaterResistance;
    r.storedHeatRate = r.wallHeatFlow + r.heaterHeatFlow;
}

// One classical RK4 step. The first slope is the derivative the room holds,
// from its latest evaluation; the weights 1, 2, 2, 1 are sums of the
// increments and the double nearest to 1/6 multiplies them.
void step(Room& r) {
    const double t0 = r.clock;
    const double x0 = r.storedHeat;
    const double k1 = r.storedHeatRate * h;
    r.storedHeat = k1 * 0.5 + x0;
    evaluate(r);
    const double k2 = h * r.storedHeatRate;
    r.storedHeat = k2 * 0.5 + x0;
    evaluate(r);
    const double k3 = h * r.storedHeatRate;
    r.storedHeat = k3 + x0;
    evaluate(r);
    const double k4 = h * r.storedHeatRate;
    const double sum = ((((k2 + k1) + k2) + k3) + k3) + k4;
    r.storedHeat = sum * 0.16666666666666666 + x0;
    r.start = x0;
    r.k1 = k1;
    r.k2 = k2;
    r.k3 = k3;
    r.k4 = k4;
    evaluate(r);
    r.clock = h + t0;
    r.roomTemperatureOutput = r.roomTemperatureRelative;
    ++r.steps;
}

// The field behind a value reference, of a room or of a constant one.
template <typename R> auto field(R& r, unsigned valueReference) -> decltype(&r.unused) {
    decltype(&r.unused) const fields[entries] = {
        &r.baseTemperature,
        &r.supplyTemperatureSpan,
        &r.heaterFactorA,
        &r.heaterFactorB,
        &r.floorArea,
        &r.roomHeight,
        &r.airHeatCapacity,
        &r.initialRoomTemperature,
        &r.outdoorTemperatureDefault,
        &r.wallFactorG,
        &r.wallFactorR,
        &r.initialHeat,
        &r.referenceTemperature,
        &r.controlSignalUsed,
        &r.supplyTemperatureRise,
        &r.supplyTemperatureDifference,
        &r.outdoorTemperatureDifference,
        &r.supplyTemperature,
        &r.roomTemperatureRelative,
        &r.heaterHeatFlow,
        &r.roomTemperature,
        &r.outdoorTemperature,
        &r.wallHeatFlow,
        &r.controlSignal,
        &r.roomTemperatureOutput,
        &r.storedHeat,
        &r.storedHeatRate,
        &r.unused,
    };
    return valueReference < entries ? fields[valueReference] : nullptr;
}

} // namespace

double read(const Room& room, unsigned valueReference) {
    return *field(room, valueReference);
}

void write(Room& room, unsigned valueReference, double value) {
    *field(room, valueReference) = value;
}

void setUp(Room& r, int stopTimeDefined, double stopTime) {
    if (stopTimeDefined == 1) {
        r.hasStopTime = true;
        r.stopTime = stopTime;
    }
    r.baseTemperature = 273.0;
    r.supplyTemperatureSpan = 47.0;
    r.heaterFactorA = 1.0;
    r.heaterFactorB = 40.0;
    r.floorArea = 100.0;
    r.roomHeight = 2.5;
    r.airHeatCapacity = 1210.0;
    r.initialRoomTemperature = 290.0;
    r.outdoorTemperatureDefault = 278.0;
    r.wallFactorG = 10.5;
    r.wallFactorR = 0.35;
    // 1210 x 100 x 2.5 x 290.
    r.initialHeat = 87725000.0;
    r.storedHeat = 87725000.0;
}

void initialize(Room& r) {
    r.start = 0.0;
    r.k1 = 0.0;
    r.k2 = 0.0;
    r.k3 = 0.0;
    r.k4 = 0.0;
    r.initialHeat = capacity(r) * r.initialRoomTemperature;
    r.referenceTemperature = r.baseTemperature;
    r.outdoorTemperature = r.outdoorTemperatureDefault;
    evaluate(r);
    r.roomTemperatureOutput = r.roomTemperatureRelative;
}

Outcome communicate(Room& r, double communicationPoint, double communicationStepSize) {
    if (communicationStepSize == 0.0) {
        return Outcome::ok;
    }
    const double end = communicationPoint + communicationStepSize;
    if (end > r.clock && end == std::numeric_limits<double>::infinity() && !r.hasStopTime) {
        return Outcome::unbounded;
    }
    // Run on a copy first: a loop that comes to a clock an addition of the
    // step no longer moves, before it ends, would never end.
    Room trial = r;
    while (end > trial.clock) {
        if (trial.hasStopTime && trial.clock > trial.stopTime) {
            r = trial;
            return Outcome::pastStopTime;
        }
        if (!(h + trial.clock > trial.clock)) {
            return Outcome::unbounded;
        }
        step(trial);
    }
    r = trial;
    return Outcome::ok;
}

} // namespace independent
