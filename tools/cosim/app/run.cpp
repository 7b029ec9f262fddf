/*
 * Carries one parsed command line to simulated results or to a printed list of problems. Both
 * kinds of run keep the same order: open, refuse on errors, make the plan, check the plot, print
 * warnings, and only then hand a callback to writeRun, which owns the sinks while the simulation
 * fills them. The helpers throw at the first obstacle, and run() turns what they throw into a
 * message and status 1. Validation instead gathers problems from the package, the FMUs and a trial
 * plan, then sorts and prints them together.
 */
#include "app/run.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/opened_fmu.h"
#include "fmi/system_fmus.h"
#include "fmi/system_package.h"
#include "fmi/validate_fmu.h"
#include "output/csv_sink.h"
#include "output/plot.h"
#include "plan/plan.h"
#include "plan/system_plan.h"
#include "simulation/cosimulation.h"
#include "simulation/simulate.h"
#include "simulation/simulate_system.h"
#include "validation/schema.h"
#include "validation/ssp_rules.h"

namespace cosim {

namespace {

// No --input-file gives nullopt, so the planner can tell a missing table from one that was read. A
// parse error gets the file name in front, since the parser sees only the text.
std::optional<InputTable> inputTableFor(const Options& options) {
    if (!options.inputFile) {
        return std::nullopt;
    }
    Result<InputTable> table = parseInputCsv(readFile(*options.inputFile, "--input-file"));
    if (!table) {
        throw Failure(*options.inputFile + ": " + table.error());
    }
    return std::move(*table);
}

// Bridges two error styles: makePlan returns its message in a Result, and throwing it as a Failure
// spares runOnce a check.
Plan planFor(const Options& options, const ModelDescription& description) {
    Result<Plan> planned = makePlan(options, description, inputTableFor(options));
    if (!planned) {
        throw Failure(planned.error());
    }
    return std::move(*planned);
}

// The binary stays unloaded so that refusals and planning errors come first; runOnce loads it once
// the plan has settled the interface.
OpenSettings openSettings(const Options& options) {
    OpenSettings settings;
    settings.loadBinary = false;
    settings.maxUnpackedSize = options.maxUnpackedSize;
    return settings;
}

// --plot draws numbers only, with gnuplot.
void checkPlot(const Options& options, const std::vector<Variable>& columns) {
    if (!options.plotFile) {
        return;
    }
    if (columns.empty()) {
        throw Failure("--plot: there is no output variable to draw");
    }
    for (const Variable& output : columns) {
        if (kindOf(output.type) != ValueKind::number) {
            throw Failure(std::string("--plot: the ") + fmi3Name(output.type) + " variable '" +
                          output.name + "' cannot be drawn");
        }
    }
    // Comes last, so an output that cannot be drawn is reported before gnuplot is looked for.
    requireGnuplot();
}

// The sinks of a run (the CSV file or standard output, and the plot), the
// notes, and the run itself, whose failure is thrown.
template <class Simulate>
void writeRun(const Options& options, const std::vector<std::string>& notes,
              const std::filesystem::path& scratch, Simulate simulateInto) {
    // Optional because the sink is built in one of two ways, from a path or from an open stream,
    // and emplace constructs it in place.
    std::optional<CsvSink> file;
    if (options.outputFile) {
        file.emplace(*options.outputFile);
    } else {
        file.emplace(stdout, "standard output");
    }
    file->formatInBackground();
    SinkList sinks;
    sinks.add(*file);
    std::optional<PlotSink> plot;
    if (options.plotFile) {
        plot.emplace(*options.plotFile, scratch);
        sinks.add(*plot);
    }
    // Notes go to standard error because standard output may be carrying the CSV.
    for (const std::string& note : notes) {
        std::fprintf(stderr, "cosim: note: %s\n", note.c_str());
    }
    const RunOutcome outcome = simulateInto(static_cast<OutputSink&>(sinks));
    if (!outcome.ok()) {
        throw Failure(outcome.message);
    }
    // Reached only with an ok outcome, so a run ended by the FMU prints its message and still
    // exits with 0.
    if (outcome.end == RunEnd::endedByFmu) {
        std::fprintf(stderr, "cosim: %s\n", outcome.message.c_str());
    }
}

// One run from the command line: open, plan, load, drive into the sinks.
void runOnce(const Options& options, RunControl control) {
    OpenedFmu fmu(options.fmu, openSettings(options));
    // Errors are collected into one message, so the user sees them together rather than one per
    // attempt.
    if (const std::vector<Problem> errors = refusal(fmu); !errors.empty()) {
        throw Failure(refusalMessage(errors));
    }
    const Plan plan = planFor(options, fmu.description());
    checkPlot(options, plan.outputs);
    for (const std::string& warning : plan.warnings) {
        std::fprintf(stderr, "cosim: warning: %s\n", warning.c_str());
    }
    // Needs the plan, which chose the interface, and must precede simulate.
    fmu.loadBinary(plan.interface);
    // control is this function's own copy, so switching progress on does not reach the caller's.
    control.progress = true;
    writeRun(options, plan.notes, fmu.scratch(),
             [&](OutputSink& sinks) { return simulate(fmu, plan, sinks, control); });
}

// A system's run: the package, its FMUs without their binaries, the checks
// and the plan, all before any FMU is loaded or instantiated.
void runSystem(const Options& options, RunControl control) {
    const SystemPackage package(options.fmu, options.variant, options.maxUnpackedSize);
    const SystemFmus fmus = openSystemFmus(package, options.maxUnpackedSize);
    const ssp::SystemDocuments& documents = package.documents();
    const std::vector<Problem> problems = systemRunProblems(package, fmus);
    if (const std::vector<Problem> errors = errorsOf(problems); !errors.empty()) {
        throw Failure(refusalMessage(errors));
    }
    // Errors have thrown above, so what is left to print here does not stop the run.
    for (const Problem& problem : problems) {
        std::fprintf(stderr, "cosim: %s\n", formatProblem(problem).c_str());
    }
    Result<SystemPlan> planned =
        makeSystemPlan(options, documents, fmus.descriptions, inputTableFor(options));
    if (!planned) {
        throw Failure(planned.error());
    }
    // Refers into planned, which therefore has to live until writeRun returns.
    const SystemPlan& plan = *planned;
    if (options.debugLogging) {
        for (const std::string& setting : plan.settings) {
            std::fprintf(stderr, "cosim: setting: %s\n", setting.c_str());
        }
    }
    const std::vector<Variable> columns = systemColumns(plan);
    checkPlot(options, columns);
    for (const std::string& warning : plan.run.warnings) {
        std::fprintf(stderr, "cosim: warning: %s\n", warning.c_str());
    }
    // These pointers are used during the simulation, so fmus must stay in scope until it ends.
    const std::vector<OpenedFmu*> opened = fmus.fmus();
    // A system has no single FMU whose scratch folder the plot could use, so it gets its own; as a
    // local here it outlives the sinks inside writeRun.
    const TemporaryFolder scratch;
    control.progress = true;
    writeRun(options, plan.run.notes, scratch.path(),
             [&](OutputSink& sinks) { return simulateSystem(plan, opened, sinks, control); });
}

// A message of the plan as a problem: "FILE:LINE: text" at its line when it
// names the system description.
Problem problemOf(Severity severity, const std::string& message, const std::string& file) {
    // With file "a.ssd" and message "a.ssd:12: bad unit", lead is 6 characters long, the next
    // colon is at 8, the text between them parses as 12, and the problem keeps "bad unit" from
    // position 10.
    const std::string lead = file + ":";
    if (message.compare(0, lead.size(), lead) == 0) {
        const std::size_t colon = message.find(':', lead.size());
        const std::optional<std::int32_t> line =
            colon == std::string::npos
                ? std::nullopt
                : parseInteger(std::string_view(message).substr(lead.size(), colon - lead.size()));
        // line is tested first because it also guards colon: without a second colon, compare would
        // throw on npos.
        if (line && message.compare(colon, 2, ": ") == 0) {
            return {severity, *line, message.substr(colon + 2), file};
        }
    }
    return {severity, 0, message, file};
}

// The options of --validate for a system: the run's settings are not the
// system's to hold, so missing times get defaults that let the plan be made.
Options validationOptions(const Options& options, const ssp::Experiment& experiment) {
    Options checked = options;
    // The stop time becomes one second after the start, where the option wins over the experiment:
    // a start of 5 gives 6, and no start at all gives 1.
    if (!checked.stopTime && !experiment.annotatedStopTime && !experiment.stopTime) {
        checked.stopTime = checked.startTime.value_or(experiment.startTime.value_or(0.0)) + 1.0;
    }
    // The interval is filled in only when none of the five sources of a step is set, so a value
    // the user or the system gives is still the one checked.
    if (!checked.communicationStep && !checked.outputInterval &&
        !experiment.communicationStepSize && !experiment.outputInterval &&
        !experiment.baseStepSize) {
        checked.outputInterval = 1.0;
    }
    // The trial plan is made without an input table, so the option naming one is dropped too.
    checked.inputFile.reset();
    return checked;
}

// cosim --validate SYSTEM: the package, the system description, with its
// schema when --schema-dir names one, every FMU with the checks of a
// single FMU, and what making the plan finds.
std::vector<Problem> systemProblems(const Options& options) {
    const SystemPackage package(options.fmu, options.variant, options.maxUnpackedSize);
    const ssp::SystemDocuments& documents = package.documents();
    std::vector<Problem> problems = package.problems();
    if (!options.schemaDir.empty()) {
        for (Problem& problem : systemSchemaProblems(
                 package.descriptionText(), documents.description.file, options.schemaDir)) {
            // Raising schema findings to errors also keeps the trial plan below from being made.
            problem.severity = Severity::error;
            problems.push_back(std::move(problem));
        }
    }
    SystemFmus fmus = openSystemFmus(package, options.maxUnpackedSize);
    problems.insert(problems.end(), fmus.problems.begin(), fmus.problems.end());
    for (std::size_t i = 0; i < documents.fmus.size(); ++i) {
        // The index i ties together the FMU's path, its opened entry and its label. An FMU that
        // did not open is skipped, and the schema folder is not passed on, as here it serves the
        // system description.
        if (fmus.opened[i]) {
            addFmuProblems(problems, validateFmu(documents.fmus[i], options.maxUnpackedSize),
                           fmuLabel(documents.description.root, i));
        }
    }
    for (Problem& problem : validateSystem(documents, fmus.descriptions)) {
        problems.push_back(std::move(problem));
    }
    // Planning is tried only when nothing so far is an error; warnings alone do not prevent it.
    if (errorsOf(problems).empty()) {
        Result<SystemPlan> plan =
            makeSystemPlan(validationOptions(options, documents.description.experiment), documents,
                           fmus.descriptions, std::nullopt);
        if (!plan) {
            // Plan messages are plain text, so problemOf recovers the line that lets them sort
            // among the other problems.
            problems.push_back(
                problemOf(Severity::error, plan.error(), documents.description.file));
        } else {
            for (const std::string& warning : plan->run.warnings) {
                problems.push_back(
                    problemOf(Severity::warning, warning, documents.description.file));
            }
        }
    }
    return problems;
}

// cosim --validate: every problem on its own line; 1 when there is one.
int validateOnly(const Options& options) {
    std::vector<Problem> problems =
        namesSystem(options.fmu)
            ? systemProblems(options)
            : validateFmu(options.fmu, options.maxUnpackedSize, options.schemaDir);
    // A stable sort keeps problems of the same file and line in the order the checks found them.
    std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    for (const Problem& problem : problems) {
        std::printf("%s\n", formatProblem(problem).c_str());
    }
    // Severity does not matter here: a single warning also gives 1, whereas a run prints its
    // warnings and goes on.
    return problems.empty() ? 0 : 1;
}

} // namespace

int run(const Options& options, const RunControl& control) {
    try {
        if (options.validate) {
            return validateOnly(options);
        }
        if (namesSystem(options.fmu)) {
            runSystem(options, control);
        } else {
            runOnce(options, control);
        }
        return 0;
    } catch (const Failure& failure) {
        // The two specific handlers must stand before std::exception, their common base, or it
        // would catch their exceptions first. The run's local objects are already destroyed when a
        // message is printed.
        std::fprintf(stderr, "cosim: %s\n", failure.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "cosim: out of memory\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cosim: %s\n", error.what());
    }
    // Shared by the three handlers, each of which only prints.
    return 1;
}

} // namespace cosim
