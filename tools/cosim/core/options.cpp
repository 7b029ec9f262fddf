/*
 * Holds the help text and turns the command line into Options. parseCommandLine passes over the
 * arguments once; small lambdas fetch and convert an option's value, moving the loop's index on
 * when the value is an argument of its own. It returns at the first error and checks each argument
 * by itself: how the times relate to each other, or whether a file exists, is not looked at here.
 * The arguments must come without the program's name, which would be taken for the FMU.
 */
#include "options.h"

#include <cmath>

#include "numbers.h"

namespace cosim {

const char* usage() {
    // The options listed here are those parseCommandLine has branches for. Nothing ties the two
    // together, so an option added or renamed there needs its text changed here by hand.
    return "Usage: cosim [options] FMU\n"
           "\n"
           "Runs an FMI 2.0 or FMI 3.0 co-simulation FMU (an .fmu archive or an unpacked\n"
           "FMU folder) from the start time to the stop time and writes the values of its\n"
           "variables at every communication point as CSV.\n"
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
           "  --help                  print this text\n"
           "\n"
           "Exit status: 0 when the run reached the stop time, 1 when it failed, 2 for a\n"
           "wrong command line.\n";
}

Result<Options> parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        // A lone "-" counts as an FMU name, and after "--" so does anything that starts with a
        // dash, as in "-- -model.fmu".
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
        // Splits at the first equals sign only: "--plot=a=b.png" is the option --plot with the
        // value "a=b.png". "--plot=" carries an empty value, which still counts as given.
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
            // Advancing i keeps the loop from reading the value again as an argument. The value
            // may start with a dash, so "--start-time -1" works.
            return arguments[++i];
        };
        // Serves the output interval as well as the two times. The target is written only on
        // success, and an option given again replaces the earlier value.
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
        } else if (argument == "--input-file") {
            error = text(options.inputFile);
        } else if (argument == "--output-file") {
            error = text(options.outputFile);
        } else if (argument == "--plot") {
            error = text(options.plotFile);
        } else if (argument == "--output-variable") {
            // text fills a single optional, while this option adds to a list; name stays empty
            // when the value is missing, and then nothing is added.
            std::optional<std::string> name;
            error = text(name);
            if (name) {
                options.outputVariables.push_back(*name);
            }
        } else if (argument == "--start-value" && !attached) {
            // Both parts must be arguments of their own: with i at 3, at least 6 arguments are
            // needed. The form with an equals sign does not reach this branch and ends as an
            // unknown option.
            if (i + 2 >= arguments.size()) {
                return fail("--start-value needs a name and a value");
            }
            // The value stays text here, and repeated names are all kept, in the order given.
            options.startValues.emplace_back(arguments[i + 1], arguments[i + 2]);
            i += 2;
        } else if ((argument == "--log-fmi-calls" || argument == "--help") && !attached) {
            (argument == "--help" ? options.help : options.logFmiCalls) = true;
        } else {
            // Quotes the argument as it was given, because the local copy has lost what followed
            // the equals sign: "--help=1" is reported in full.
            return fail("unknown option '" + arguments[i] + "'");
        }
        if (error) {
            return *error;
        }
    }
    // Help may be asked for without an FMU, but errors met in the loop are reported even when
    // --help is present.
    if (options.fmu.empty() && !options.help) {
        return fail("no FMU given");
    }
    return options;
}

} // namespace cosim
