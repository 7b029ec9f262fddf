// What a study runs: one FMU, or a system of connected FMUs. Each rank opens
// its own, from the files or from rank 0's bytes; once the binaries are
// loaded it is only read, so that many runs, on as many threads, share it.
#ifndef COSIM_STUDY_MODEL_H
#define COSIM_STUDY_MODEL_H

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "fmi/archive.h"
#include "plan/input_table.h"
#include "plan/options.h"
#include "plan/plan.h"
#include "plan/sink.h"
#include "plan/system_plan.h"
#include "simulation/run_control.h"
#include "study/cluster.h"
#include "study/files.h"
#include "study/runs_table.h"

namespace cosim {

// The plan of one run: a single FMU's or a system's.
struct RunPlan {
    std::variant<Plan, SystemPlan> plan;

    // The columns of the run's file after "time".
    std::vector<Variable> outputs() const;
    const std::vector<std::string>& warnings() const;
    const std::vector<std::string>& notes() const;
    // The input file's table, which the run takes.
    InputTable& inputTable();
};

class StudyModel {
  public:
    virtual ~StudyModel() = default;

    // Throws Failure when the model's errors refuse every run; `speak`
    // prints its warnings.
    virtual void check(bool speak) const = 0;
    // The variable a column of the runs file names.
    virtual Result<ColumnVariable> column(const std::string& name) const = 0;
    // The plan of a run by its options.
    virtual Result<RunPlan> plan(const Options& options,
                                 std::optional<InputTable> inputTable) const = 0;
    // Loads the binaries that the runs' plans, all made like `plan`, use.
    virtual void load(const RunPlan& plan) = 0;
    virtual RunOutcome simulate(const RunPlan& plan, OutputSink& sink,
                                const RunControl& control) const = 0;
    // Whether an FMU can be instantiated only once per process: then the
    // runs go one at a time.
    virtual bool onlyOncePerProcess() const = 0;
    // The fatal status that an FMU reported ("fmi2Fatal"), after which none
    // of its instances may be called again; nullptr when none did.
    virtual const char* fatalStatus() const = 0;
    // The lines of DIR/.study that hash the model.
    virtual std::string fingerprint(const StudyFiles& files) const = 0;
};

// The model that `options.fmu` names, an FMU or a system (.ssp, .ssd),
// opened from `path` (see studyModelPath). Throws Failure.
std::unique_ptr<StudyModel> openStudyModel(const Options& options, const std::string& path);

} // namespace cosim

#endif // COSIM_STUDY_MODEL_H
