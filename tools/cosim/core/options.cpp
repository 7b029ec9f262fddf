#include "options.h"

#include <algorithm>
#include <cmath>

#include "numbers.h"

namespace cosim {

namespace {

// The options that belong to studies come together or not at all.
std::optional<Error> checkStudyOptions(const Options& options) {
    const bool study = options.runsFile.has_value();
    if (study != options.outputDir.has_value()) {
        return Error{study ? "--runs needs --output-dir DIR" : "--output-dir needs --runs"};
    }
    if (!study) {
        for (const auto& [given, name] :
             {std::pair{!options.summaryStatistics.empty(), "--summary"},
              std::pair{options.jobs.has_value(), "--jobs"}, std::pair{options.resume, "--resume"},
              std::pair{options.plotX.has_value(), "--plot-x"}}) {
            if (given) {
                return Error{std::string(name) + " belongs to a study: it needs --runs"};
            }
        }
        return std::nullopt;
    }
    if (options.outputFile) {
        return Error{"--output-file does not go with --runs: each run writes DIR/<run>.csv"};
    }
    if (options.plotFile.has_value() != options.plotX.has_value()) {
        return Error{options.plotFile ? "--plot with --runs needs --plot-x NAME"
                                      : "--plot-x needs --plot FILE.png"};
    }
    return std::nullopt;
}

} // namespace

Result<std::vector<std::string>> parseStatistics(std::string_view list) {
    std::vector<std::string> statistics;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string name(trim(list.substr(start, end - start)));
        if (name != "min" && name != "max" && name != "mean") {
            return fail("'" + name + "' is none of min, max, mean");
        }
        for (const std::string& earlier : statistics) {
            if (earlier == name) {
                return fail("'" + name + "' is given twice");
            }
        }
        statistics.push_back(name);
        if (end >= list.size()) {
            return statistics;
        }
        start = end + 1;
    }
}

const char* usage() {
    return "Usage: cosim [options] FMU\n"
           "\n"
           "Runs an FMI 2.0 FMU for co-simulation or Model Exchange (an .fmu archive or an\n"
           "unpacked FMU folder) from the start time to the stop time and writes the\n"
           "values of its variables at every communication point as CSV.\n"
           "\n"
           "Options:\n"
           "  --start-time T          start of the simulation (default: the FMU's\n"
           "                          DefaultExperiment, else 0)\n"
           "  --stop-time T           end of the simulation (default: the FMU's\n"
           "                          DefaultExperiment, else the start time + 1)\n"
           "  --output-interval H     communication step (default: the FMU's\n"
           "                          DefaultExperiment stepSize, else 1/500 of the span)\n"
           "  --start-value NAME V    set a parameter or input to V before initialization;\n"
           "                          may be repeated\n"
           "  --input-file FILE.csv   input values over time: first column time, the\n"
           "                          others named after input variables; each value holds\n"
           "                          from its row until the next\n"
           "  --output-file FILE.csv  where to write the results (default: standard output)\n"
           "  --output-variable NAME  a variable to write; may be repeated (default: the\n"
           "                          FMU's outputs)\n"
           "  --plot FILE.png         draw the written variables over time (needs gnuplot)\n"
           "  --log-fmi-calls         print every FMI call with its arguments and status\n"
           "                          on standard error\n"
           "  --interface-type cs|me  run the FMU's Co-Simulation or its Model Exchange\n"
           "                          interface (default: cs when the FMU offers it)\n"
           "  --solver cvode|euler    Model Exchange: the integrator (default: cvode,\n"
           "                          SUNDIALS CVODE's BDF method; euler: forward Euler\n"
           "                          with a fixed step)\n"
           "  --step-size H           Model Exchange: Euler's step (default: the output\n"
           "                          interval)\n"
           "  --tolerance TOL         the relative tolerance, given to the FMU and to\n"
           "                          CVODE (default: the FMU's DefaultExperiment, else\n"
           "                          1e-6); CVODE's absolute tolerance is TOL times each\n"
           "                          state's nominal value\n"
           "  --record-events         Model Exchange: write the values just before and\n"
           "                          just after each event, two rows at its time\n"
           "  --help                  print this text\n"
           "  --version               print the version of cosim\n"
           "\n"
           "Studies: cosim --runs RUNS.csv --output-dir DIR [options] FMU\n"
           "  --runs RUNS.csv         one run per row: the columns run (its name),\n"
           "                          input-file, start-time, stop-time and\n"
           "                          output-interval, and any variable that --start-value\n"
           "                          takes; an empty cell leaves the command line's value\n"
           "  --output-dir DIR        where each run writes DIR/<run>.csv, and the study\n"
           "                          DIR/summary.csv\n"
           "  --summary min,max,mean  add these figures of every column to the summary\n"
           "  --jobs N                runs at the same time (default: the CPUs this process\n"
           "                          may use, shared among the MPI ranks of a node)\n"
           "  --resume                go on with an interrupted study in DIR\n"
           "  --plot-x NAME           with --plot: each output's final value over the\n"
           "                          runs file's column NAME\n"
           "\n"
           "Exit status: 0 when the run reached the stop time (every run of a study did),\n"
           "1 when it failed (any run of a study did), 2 for a wrong command line or bad\n"
           "study input.\n";
}

Result<Options> parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (!options.fmu.empty()) {
                return fail("more than one FMU given: '" + options.fmu + "' and '" + argument +
                            "'");
            }
            options.fmu = argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> attached;
        if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            attached = argument.substr(equals + 1);
            argument.resize(equals);
        }
        // The value of a one-value option.
        auto value = [&]() -> Result<std::string> {
            if (attached) {
                return *attached;
            }
            if (i + 1 >= arguments.size()) {
                return fail(argument + " needs a value");
            }
            return arguments[++i];
        };
        auto time = [&](std::optional<double>& target) -> std::optional<Error> {
            Result<std::string> text = value();
            if (!text) {
                return Error{text.error()};
            }
            const std::optional<double> number = parseReal(*text);
            if (!number || !std::isfinite(*number)) {
                return Error{argument + ": '" + *text + "' is not a finite number"};
            }
            target = number;
            return std::nullopt;
        };
        auto text = [&](std::optional<std::string>& target) -> std::optional<Error> {
            Result<std::string> given = value();
            if (!given) {
                return Error{given.error()};
            }
            target = *given;
            return std::nullopt;
        };

        std::optional<Error> error;
        if (argument == "--start-time") {
            error = time(options.startTime);
        } else if (argument == "--stop-time") {
            error = time(options.stopTime);
        } else if (argument == "--output-interval") {
            error = time(options.outputInterval);
        } else if (argument == "--step-size" || argument == "--tolerance") {
            std::optional<double>& target =
                argument == "--step-size" ? options.stepSize : options.tolerance;
            error = time(target);
            if (!error && !(*target > 0.0)) {
                error =
                    Error{argument + ": '" + formatReal(*target) + "' is not a positive number"};
            }
        } else if (argument == "--interface-type" || argument == "--solver") {
            const bool interface = argument == "--interface-type";
            std::optional<std::string>& target = interface ? options.interfaceType : options.solver;
            error = text(target);
            const char* first = interface ? "cs" : "cvode";
            const char* second = interface ? "me" : "euler";
            if (!error && *target != first && *target != second) {
                error =
                    Error{argument + ": '" + *target + "' is neither " + first + " nor " + second};
            }
        } else if (argument == "--input-file") {
            error = text(options.inputFile);
        } else if (argument == "--output-file") {
            error = text(options.outputFile);
        } else if (argument == "--plot") {
            error = text(options.plotFile);
        } else if (argument == "--runs") {
            error = text(options.runsFile);
        } else if (argument == "--output-dir") {
            error = text(options.outputDir);
        } else if (argument == "--plot-x") {
            error = text(options.plotX);
        } else if (argument == "--summary") {
            std::optional<std::string> list;
            error = text(list);
            if (list) {
                Result<std::vector<std::string>> statistics = parseStatistics(*list);
                if (!statistics) {
                    return fail("--summary: " + statistics.error());
                }
                options.summaryStatistics = std::move(*statistics);
            }
        } else if (argument == "--jobs") {
            std::optional<std::string> count;
            error = text(count);
            if (count) {
                const std::optional<std::int32_t> jobs = parseInteger(*count);
                if (!jobs || *jobs < 1) {
                    return fail("--jobs: '" + *count + "' is not a positive whole number");
                }
                options.jobs = static_cast<unsigned>(*jobs);
            }
        } else if (argument == "--resume" && !attached) {
            options.resume = true;
        } else if (argument == "--output-variable") {
            std::optional<std::string> name;
            error = text(name);
            if (name) {
                options.outputVariables.push_back(*name);
            }
        } else if (argument == "--start-value" && !attached) {
            if (i + 2 >= arguments.size()) {
                return fail("--start-value needs a name and a value");
            }
            options.startValues.emplace_back(arguments[i + 1], arguments[i + 2]);
            i += 2;
        } else if ((argument == "--log-fmi-calls" || argument == "--help") && !attached) {
            (argument == "--help" ? options.help : options.logFmiCalls) = true;
        } else if (argument == "--record-events" && !attached) {
            options.recordEvents = true;
        } else if (argument == "--version" && !attached) {
            options.version = true;
        } else {
            return fail("unknown option '" + arguments[i] + "'");
        }
        if (error) {
            return *error;
        }
    }
    if (options.fmu.empty() && !options.help && !options.version) {
        return fail("no FMU given");
    }
    if (std::optional<Error> error = checkStudyOptions(options)) {
        return *error;
    }
    return options;
}

} // namespace cosim
