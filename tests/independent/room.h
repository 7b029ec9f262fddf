// A second, independent computation of the room: written from the model's
// equations, the classical RK4 step and the communication loop as the model's
// documentation states them, with its own constants, its own variables and its
// own loop. It includes nothing of the library, so the numbers the tests hold
// the library against come from outside the code under test. Compiled, like
// the library, without fused multiply-add, so both give the same bits when
// both are right.
#ifndef HALLBLOCK_TESTS_INDEPENDENT_ROOM_H
#define HALLBLOCK_TESTS_INDEPENDENT_ROOM_H

namespace independent {

// Everything one simulated room holds, by name.
struct Room {
    // Parameters.
    double baseTemperature = 0.0;
    double supplyTemperatureSpan = 0.0;
    double heaterFactorA = 0.0;
    double heaterFactorB = 0.0;
    double floorArea = 0.0;
    double roomHeight = 0.0;
    double airHeatCapacity = 0.0;
    double initialRoomTemperature = 0.0;
    double outdoorTemperatureDefault = 0.0;
    double wallFactorG = 0.0;
    double wallFactorR = 0.0;
    double initialHeat = 0.0;
    // Variables, inputs and the output.
    double referenceTemperature = 0.0;
    double controlSignalUsed = 0.0;
    double supplyTemperatureRise = 0.0;
    double supplyTemperatureDifference = 0.0;
    double outdoorTemperatureDifference = 0.0;
    double supplyTemperature = 0.0;
    double roomTemperatureRelative = 0.0;
    double heaterHeatFlow = 0.0;
    double roomTemperature = 0.0;
    double outdoorTemperature = 0.0;
    double wallHeatFlow = 0.0;
    double controlSignal = 0.0;
    double roomTemperatureOutput = 0.0;
    // The state and its derivative.
    double storedHeat = 0.0;
    double storedHeatRate = 0.0;
    double unused = 0.0; // the table's last entry, which nothing computes

    // The latest step's start and its four increments.
    double start = 0.0;
    double k1 = 0.0, k2 = 0.0, k3 = 0.0, k4 = 0.0;

    double clock = 0.0;
    bool hasStopTime = false;
    double stopTime = 0.0;
    long steps = 0; // integration steps taken so far
};

// The value references of the model description: 0 to 27.
constexpr unsigned entries = 28;
double read(const Room& room, unsigned valueReference);
void write(Room& room, unsigned valueReference, double value);

// fmi2SetupExperiment: the stop time when it is defined (1), then the
// defaults.
void setUp(Room& room, int stopTimeDefined, double stopTime);
// fmi2ExitInitializationMode and fmi2Reset.
void initialize(Room& room);

enum class Outcome { ok, pastStopTime, unbounded };
// fmi2DoStep, step by step. `unbounded` when the loop would never end: an
// infinite interval end with no stop time, or a clock that an addition of the
// step no longer moves before the loop is over. The library refuses such a
// call before any step, and so does this.
Outcome communicate(Room& room, double communicationPoint, double communicationStepSize);

} // namespace independent

#endif // HALLBLOCK_TESTS_INDEPENDENT_ROOM_H
