// The reference run: the default experiment with a heating schedule, all 28
// entries of the value table at every communication point. The test holds
// every build against the copy kept in tests/data.
#ifndef HALLBLOCK_TESTS_TRAJECTORY_H
#define HALLBLOCK_TESTS_TRAJECTORY_H

#include <string>
#include <vector>

#include "importer.h"

namespace trajectory {

constexpr double startTime = 0.0;
constexpr double stopTime = 28800.0;
constexpr double interval = 300.0;

// Heating on, off, at half and on again, two hours each.
double heatingSchedule(double time);

// One line per communication point: the time and the 28 entries as hex floats.
std::vector<std::string> run(importer::Library& fmu, const char* guid);

} // namespace trajectory

#endif // HALLBLOCK_TESTS_TRAJECTORY_H
