// One run of a study, from its plan to its rows, on an FMU that is already
// open and shared with the study's other runs.
#ifndef COSIM_RUNNER_STUDY_DRIVER_H
#define COSIM_RUNNER_STUDY_DRIVER_H

#include <atomic>
#include <filesystem>
#include <string>

#include "fmu_binary.h"
#include "model_description.h"
#include "plan.h"
#include "study_summary.h"

namespace cosim {

struct OpenedFmu {
    std::filesystem::path folder; // the unpacked files
    ModelDescription description;
    std::string resourceLocation;
};

// What receives a run's output: the header once, then every row.
class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual void header(const std::vector<Variable>& outputs) = 0;
    virtual void row(double time, const std::vector<double>& values) = 0;
};

// Instantiates, initializes and steps one instance through the plan,
// writing every communication point into `sink`. Ends early, with Failure,
// when `stop` becomes true. Throws Failure, with `fatal` set when the FMU
// reported fmi2Fatal.
void driveRun(FmuBinary& binary, const OpenedFmu& fmu, const Plan& plan, bool logCalls,
              RowSink& sink, const std::atomic<bool>& stop, bool& fatal);

} // namespace cosim

#endif // COSIM_RUNNER_STUDY_DRIVER_H
