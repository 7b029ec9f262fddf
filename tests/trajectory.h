// The reference run: the default experiment with a heating schedule, all 28
// entries of the value table at every communication point. The test holds
// every build against the copy kept in tests/data.
#ifndef HALLBLOCK_TESTS_TRAJECTORY_H
#define HALLBLOCK_TESTS_TRAJECTORY_H

#include <string>
#include <vector>

#include "importer.h"
#include "model/variables.h"

namespace trajectory {

// The default experiment of the model description.
constexpr double startTime = hallblock::defaultExperiment.startTime;
constexpr double stopTime = hallblock::defaultExperiment.stopTime;
constexpr double interval = hallblock::defaultExperiment.stepSize;

// Heating on, off, at half and on again, two hours each.
double heatingSchedule(double time);

// One line per communication point: the time and the 28 entries as hex floats.
std::vector<std::string> run(importer::Library& fmu, const char* guid);

} // namespace trajectory

#endif // HALLBLOCK_TESTS_TRAJECTORY_H
