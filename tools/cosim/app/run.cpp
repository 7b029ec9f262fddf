#include "app/run.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "base/failure.h"
#include "fmi/opened_fmu.h"
#include "fmi/validate_fmu.h"
#include "output/csv_sink.h"
#include "output/plot.h"
#include "plan/plan.h"
#include "simulation/simulate.h"

namespace cosim {

namespace {

Plan planFor(const Options& options, const ModelDescription& description) {
    std::optional<InputTable> inputTable;
    if (options.inputFile) {
        Result<InputTable> table = parseInputCsv(readFile(*options.inputFile, "--input-file"));
        if (!table) {
            throw Failure(*options.inputFile + ": " + table.error());
        }
        inputTable = std::move(*table);
    }
    Result<Plan> planned = makePlan(options, description, std::move(inputTable));
    if (!planned) {
        throw Failure(planned.error());
    }
    return std::move(*planned);
}

OpenSettings openSettings(const Options& options) {
    OpenSettings settings;
    settings.loadBinary = false;
    settings.maxUnpackedSize = options.maxUnpackedSize;
    return settings;
}

// One run from the command line: open, plan, load, drive into the sinks.
void runOnce(const Options& options, RunControl control) {
    OpenedFmu fmu(options.fmu, openSettings(options));
    if (const std::vector<Problem> errors = refusal(fmu); !errors.empty()) {
        throw Failure(refusalMessage(errors));
    }
    const Plan plan = planFor(options, fmu.description());
    if (options.plotFile) {
        if (plan.outputs.empty()) {
            throw Failure("--plot: there is no output variable to draw");
        }
        for (const Variable& output : plan.outputs) {
            if (kindOf(output.type) != ValueKind::number) {
                throw Failure(std::string("--plot: the ") + fmi3Name(output.type) + " variable '" +
                              output.name + "' cannot be drawn");
            }
        }
        requireGnuplot();
    }
    for (const std::string& warning : plan.warnings) {
        std::fprintf(stderr, "cosim: warning: %s\n", warning.c_str());
    }
    fmu.loadBinary(plan.interface);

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
        plot.emplace(*options.plotFile, fmu.scratch());
        sinks.add(*plot);
    }

    for (const std::string& note : plan.notes) {
        std::fprintf(stderr, "cosim: note: %s\n", note.c_str());
    }
    control.progress = true;
    const RunOutcome outcome = simulate(fmu, plan, sinks, control);
    if (!outcome.ok()) {
        throw Failure(outcome.message);
    }
    if (outcome.end == RunEnd::endedByFmu) {
        std::fprintf(stderr, "cosim: %s\n", outcome.message.c_str());
    }
}

// cosim --validate: every problem on its own line; 1 when there is one.
int validateOnly(const Options& options) {
    std::vector<Problem> problems =
        validateFmu(options.fmu, options.maxUnpackedSize, options.schemaDir);
    std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    for (const Problem& problem : problems) {
        std::printf("%s\n", formatProblem(problem).c_str());
    }
    return problems.empty() ? 0 : 1;
}

} // namespace

int run(const Options& options, const RunControl& control) {
    try {
        if (options.validate) {
            return validateOnly(options);
        }
        runOnce(options, control);
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "cosim: %s\n", failure.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "cosim: out of memory\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cosim: %s\n", error.what());
    }
    return 1;
}

} // namespace cosim
