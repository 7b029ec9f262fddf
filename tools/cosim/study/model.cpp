/*
 * Puts a single FMU and a system of FMUs behind the same set of calls. openStudyModel picks the
 * class; that class fills each RunPlan with its own alternative of the variant and expects the
 * same one back in load and simulate, so a plan handed to the other class makes std::get throw.
 * The binaries come in with load, which takes its interfaces from a finished plan and so has to
 * follow plan and precede simulate. The remaining calls are const, which lets a study's threads
 * share one model.
 */
#include "study/model.h"

#include <cstdio>

#include "base/failure.h"
#include "fmi/opened_fmu.h"
#include "fmi/system_fmus.h"
#include "fmi/system_package.h"
#include "fmi/validate_fmu.h"
#include "simulation/cosimulation.h"
#include "simulation/simulate.h"
#include "simulation/simulate_system.h"

namespace cosim {

std::vector<Variable> RunPlan::outputs() const {
    if (const SystemPlan* system = std::get_if<SystemPlan>(&plan)) {
        return systemColumns(*system);
    }
    return std::get<Plan>(plan).outputs;
}

// The reference points into this plan, so it must not outlive the RunPlan or a move out of it.
const std::vector<std::string>& RunPlan::warnings() const {
    const SystemPlan* system = std::get_if<SystemPlan>(&plan);
    return system != nullptr ? system->run.warnings : std::get<Plan>(plan).warnings;
}

const std::vector<std::string>& RunPlan::notes() const {
    const SystemPlan* system = std::get_if<SystemPlan>(&plan);
    return system != nullptr ? system->run.notes : std::get<Plan>(plan).notes;
}

// Writable because the study swaps the table: validate moves it out to keep one copy per input
// file, and runRow assigns a copy back just before the run.
InputTable& RunPlan::inputTable() {
    SystemPlan* system = std::get_if<SystemPlan>(&plan);
    return system != nullptr ? system->run.inputTable : std::get<Plan>(plan).inputTable;
}

namespace {

// The version's value is the index, so the names must stay in the order of FmiVersion's
// enumerators, and a further version needs its own entry or the read passes the end. The literals
// outlive the local array, so the returned pointer stays valid.
const char* fatalName(FmiVersion version) {
    const char* const names[] = {"fmiFatal", "fmi2Fatal", "fmi3Fatal"};
    return names[static_cast<std::size_t>(version)];
}

class FmuModel final : public StudyModel {
  public:
    FmuModel(const Options& options, const std::string& path) {
        OpenSettings settings;
        // Which binary interface to load is known only once a plan is made; load does it then.
        settings.loadBinary = false;
        settings.maxUnpackedSize = options.maxUnpackedSize;
        fmu_ = std::make_unique<OpenedFmu>(path, settings);
    }

    // The flag is ignored: this check only throws or stays silent, and prints no warnings.
    void check(bool) const override {
        if (const std::vector<Problem> errors = refusal(*fmu_); !errors.empty()) {
            throw Failure(refusalMessage(errors));
        }
    }
    Result<ColumnVariable> column(const std::string& name) const override {
        return columnOf(fmu_->description(), name);
    }
    Result<RunPlan> plan(const Options& options,
                         std::optional<InputTable> inputTable) const override {
        Result<Plan> made = makePlan(options, fmu_->description(), std::move(inputTable));
        if (!made) {
            return fail(made.error());
        }
        return RunPlan{std::move(*made)};
    }
    void load(const RunPlan& plan) override {
        fmu_->loadBinary(std::get<Plan>(plan.plan).interface);
    }
    RunOutcome simulate(const RunPlan& plan, OutputSink& sink,
                        const RunControl& control) const override {
        // The qualifier is needed: without it the member of the same name hides the free function.
        return cosim::simulate(*fmu_, std::get<Plan>(plan.plan), sink, control);
    }
    bool onlyOncePerProcess() const override {
        return fmu_->description().canBeInstantiatedOnlyOncePerProcess;
    }
    const char* fatalStatus() const override {
        return fmu_->fatalReported() ? fatalName(fmu_->description().version) : nullptr;
    }
    std::string fingerprint(const StudyFiles& files) const override {
        return fmuFingerprint(files, *fmu_);
    }

  private:
    std::unique_ptr<OpenedFmu> fmu_;
};

class SystemModel final : public StudyModel {
  public:
    SystemModel(const Options& options, const std::string& path)
        : package_(path, options.variant, options.maxUnpackedSize),
          fmus_(openSystemFmus(package_, options.maxUnpackedSize)),
          components_(namedComponents(package_.documents(), fmus_.descriptions)) {}

    // Errors are looked for first, so a refused system throws before any of its warnings is
    // printed.
    void check(bool speak) const override {
        const std::vector<Problem> problems = systemRunProblems(package_, fmus_);
        if (const std::vector<Problem> errors = errorsOf(problems); !errors.empty()) {
            throw Failure(refusalMessage(errors));
        }
        for (const Problem& problem : problems) {
            if (speak) {
                std::fprintf(stderr, "cosim: %s\n", formatProblem(problem).c_str());
            }
        }
    }
    Result<ColumnVariable> column(const std::string& name) const override {
        const Result<ComponentVariable> found = findComponentVariable(components_, name);
        if (!found) {
            return fail(found.error());
        }
        // The version is that of the FMU behind the component found, as the FMUs of one system
        // need not share a version.
        return ColumnVariable{found->variable, components_[found->component].description->version};
    }
    Result<RunPlan> plan(const Options& options,
                         std::optional<InputTable> inputTable) const override {
        // --jobs is the study's: each run steps its components on one
        // thread.
        Options run = options;
        run.jobs.reset();
        Result<SystemPlan> made =
            makeSystemPlan(run, package_.documents(), fmus_.descriptions, std::move(inputTable));
        if (!made) {
            return fail(made.error());
        }
        return RunPlan{std::move(*made)};
    }
    // Goes by component, not by FMU: two components with the same `fmu` index call loadBinary
    // twice on one opened FMU.
    void load(const RunPlan& plan) override {
        for (const SystemComponent& component : std::get<SystemPlan>(plan.plan).components) {
            fmus_.opened[component.fmu]->loadBinary(component.interface);
        }
    }
    RunOutcome simulate(const RunPlan& plan, OutputSink& sink,
                        const RunControl& control) const override {
        return simulateSystem(std::get<SystemPlan>(plan.plan), fmus_.fmus(), sink, control);
    }
    // One such FMU is enough to hold back the whole study, since each run simulates the entire
    // system.
    bool onlyOncePerProcess() const override {
        for (const ModelDescription* description : fmus_.descriptions) {
            if (description->canBeInstantiatedOnlyOncePerProcess) {
                return true;
            }
        }
        return false;
    }
    // Gives the first report in the order of `opened`; a later FMU's fatal status does not show.
    const char* fatalStatus() const override {
        for (const std::unique_ptr<OpenedFmu>& fmu : fmus_.opened) {
            if (fmu->fatalReported()) {
                return fatalName(fmu->description().version);
            }
        }
        return nullptr;
    }
    std::string fingerprint(const StudyFiles&) const override {
        return systemFingerprint(package_);
    }

  private:
    // The order of these three members matters: they are initialised as declared, fmus_ from
    // package_ and components_ from both.
    SystemPackage package_;
    SystemFmus fmus_;
    std::vector<NamedComponent> components_;
};

} // namespace

std::unique_ptr<StudyModel> openStudyModel(const Options& options, const std::string& path) {
    // The kind is judged by the name the user gave, not by `path`, which only says where to open
    // it.
    if (namesSystem(options.fmu)) {
        return std::make_unique<SystemModel>(options, path);
    }
    return std::make_unique<FmuModel>(options, path);
}

} // namespace cosim
