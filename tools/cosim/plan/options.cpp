/*
 * Reads the command line into an Options value or returns the first error as a message, and holds
 * the help text. parseCommandLine walks the arguments once from left to right, each branch of its
 * chain taking as many arguments as its option needs. Rules between options are checked after the
 * walk, so the order on the command line does not matter to them. These checks ask namesSystem
 * whether the file is a system or a single FMU, which it tells from the name alone, without
 * opening anything. parseStatistics and parseSize read two values that have a syntax of their own.
 */
#include "plan/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <system_error>

#include "base/numbers.h"

namespace cosim {

namespace {

// The options that belong to studies come together or not at all.
std::optional<Error> checkStudyOptions(const Options& options) {
    const bool study = options.runsFile.has_value();
    // One option without the other is refused either way round, and `study` then tells which of
    // the two is missing.
    if (study != options.outputDir.has_value()) {
        return Error{study ? "--runs needs --output-dir DIR" : "--output-dir needs --runs"};
    }
    if (!study) {
        // A system's run steps its components on --jobs threads.
        const bool jobsElsewhere = options.jobs.has_value() && !namesSystem(options.fmu);
        // Each pair holds whether an option was given and its name for the message. The first one
        // given is reported, in the order listed here. Another option that makes sense only in a
        // study needs a pair of its own.
        for (const auto& [given, name] :
             {std::pair{!options.summaryStatistics.empty(), "--summary"},
              std::pair{jobsElsewhere, "--jobs"}, std::pair{options.resume, "--resume"},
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
    // In a study the plot shows final values over a column of the runs file, so the file and the
    // column need each other. Outside a study --plot stands alone, and --plot-x has been refused
    // above.
    if (options.plotFile.has_value() != options.plotX.has_value()) {
        return Error{options.plotFile ? "--plot with --runs needs --plot-x NAME"
                                      : "--plot-x needs --plot FILE.png"};
    }
    return std::nullopt;
}

// The options that belong to systems, and those that do not go with them.
std::optional<Error> checkSystemOptions(const Options& options) {
    // Systems and single FMUs each have options the other refuses, and the system's half returns
    // before the FMU's begins. When --help or --version is given without a file, `fmu` is empty
    // and is treated as no system.
    if (namesSystem(options.fmu)) {
        if (options.recordEvents) {
            return Error{"--record-events is for single FMUs: a system's run writes a row at "
                         "each output point only"};
        }
        // interfaceType holds a bare cs or me, which does not say which component is meant. The
        // form Component=cs|me goes to componentInterfaces instead and passes here.
        if (options.interfaceType) {
            return Error{"--interface-type " + *options.interfaceType +
                         ": a system's components are named, as --interface-type "
                         "Component=cs|me"};
        }
        return std::nullopt;
    }
    // Pairs as in checkStudyOptions. componentInterfaces is a list, so not being empty stands for
    // being given.
    for (const auto& [given, name] :
         {std::pair{!options.componentInterfaces.empty(), "--interface-type Component=cs|me"},
          std::pair{options.variant.has_value(), "--variant"},
          std::pair{options.algorithm.has_value(), "--algorithm"}}) {
        if (given) {
            return Error{std::string(name) + " is for systems (an .ssp or .ssd file)"};
        }
    }
    return std::nullopt;
}

bool endsWith(std::string_view text, std::string_view end) {
    // The lengths are compared first: for a text shorter than `end` the subtraction would wrap
    // round to a huge position and substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

bool namesSystem(std::string_view file) {
    // Goes by the last four characters, in lower case only: "car.ssp" names a system, while
    // "car.SSP" and "car.ssp/" are taken as single FMUs.
    return endsWith(file, ".ssp") || endsWith(file, ".ssd");
}

Result<std::vector<std::string>> parseStatistics(std::string_view list) {
    // One name is cut out per pass and the order given is kept. An empty list counts as one empty
    // name and is refused, and so is a comma at the end: "min," gives "min" and then "".
    std::vector<std::string> statistics;
    std::size_t start = 0;
    while (true) {
        // Without a further comma find returns npos, which min turns into the end of the list. The
        // last name is thus cut like the others, and `end` then stops the loop.
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string name(trim(list.substr(start, end - start)));
        if (name != "min" && name != "max" && name != "mean") {
            return fail("'" + name + "' is none of min, max, mean");
        }
        // Blanks are already trimmed, so "min, min" is caught as a repeat too.
        for (const std::string& earlier : statistics) {
            if (earlier == name) {
                return fail("'" + name + "' is given twice");
            }
        }
        statistics.push_back(name);
        if (end >= list.size()) {
            return statistics;
        }
        // After a comma at the end `start` equals the list's size, a position that substr still
        // accepts and answers with an empty text.
        start = end + 1;
    }
}

const char* usage() {
    // Adjacent literals join into one string, so each line must bring its own \n. The option names
    // and the words they accept are written here by hand and again in parseCommandLine; a change
    // to one needs the same change in the other.
    return "Usage: cosim [options] FMU\n"
           "       cosim --validate FMU\n"
           "\n"
           "Runs an FMI 1.0, 2.0 or 3.0 FMU, for co-simulation or Model Exchange (an\n"
           ".fmu archive or an unpacked FMU folder) from the start\n"
           "time to the stop time and writes the values of its variables at every\n"
           "communication point as CSV. With --validate, checks the archive and the\n"
           "model description instead, without loading the binary, and prints one line\n"
           "per problem.\n"
           "\n"
           "Options:\n"
           "  --start-time T          start of the simulation (default: the FMU's\n"
           "                          DefaultExperiment, else 0)\n"
           "  --stop-time T           end of the simulation (default: the FMU's\n"
           "                          DefaultExperiment, else the start time + 1)\n"
           "  --output-interval H     time between two rows (default: the FMU's\n"
           "                          DefaultExperiment stepSize, else 1/500 of the span)\n"
           "  --communication-step H  the step between two communication points, of which\n"
           "                          the output interval must be a whole multiple\n"
           "                          (default: the output interval)\n"
           "  --start-value NAME V    set a parameter, an input or another variable with\n"
           "                          initial exact or approx (such as a state) to V before\n"
           "                          initialization; an Enumeration by number or item\n"
           "                          name; a Binary in hexadecimal digits; an FMI 3.0\n"
           "                          array whole, its values space-separated and\n"
           "                          row-major (\"1 2 3 4\"); may be repeated\n"
           "  --input-file FILE.csv   input values over time: first column time, the\n"
           "                          others named after input variables (see below), an\n"
           "                          array's elements as u[1], u[2], ...\n"
           "  --allow-non-finite      let NaN and infinities of the input file through\n"
           "  --output-file FILE.csv  where to write the results (default: standard output)\n"
           "  --output-variable NAME  a variable to write, an array whole or one element\n"
           "                          (A[1,2]); may be repeated (default: the FMU's\n"
           "                          outputs)\n"
           "  --plot FILE.png         draw the written variables over time (needs gnuplot)\n"
           "  --debug-logging         have the FMU log all it can (loggingOn and\n"
           "                          fmi2SetDebugLogging or fmi3SetDebugLogging) and\n"
           "                          print its messages\n"
           "  --log-category NAME     log only this category; may be repeated; implies\n"
           "                          --debug-logging\n"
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
           "  --max-unpacked-size N   refuse archives that unpack to more than N bytes;\n"
           "                          K, M and G multiply by 1024, 1024^2, 1024^3\n"
           "                          (default: 1G)\n"
           "  --validate              check the FMU and its model description only\n"
           "  --schema-dir DIR        with --validate: also check the description against\n"
           "                          the FMI schema of its version in DIR\n"
           "  --help                  print this text\n"
           "  --version               print the version of cosim\n"
           "\n"
           "Inputs: a continuous Real input is interpolated linearly between the rows of\n"
           "the input file; discrete Reals, Integers, Booleans, Enumerations, Strings and\n"
           "Binary values hold the value of their row until the next row. A time given\n"
           "twice is a step change: the later row holds from that time on. Before the\n"
           "first row the first row holds, after the last row the last. The inputs for\n"
           "the start time are set in initialization mode and again after it; then, at\n"
           "every communication point, cosim writes the row, sets the inputs for that\n"
           "time and steps, so that an output that follows an input directly shows, in\n"
           "the row at t, the input set at the point before. A change of a held input or\n"
           "a step change between two output points ends a communication step there,\n"
           "without a row, when the FMU can vary its step size; otherwise cosim warns and\n"
           "the FMU sees the change at the next point.\n"
           "\n"
           "The FMU's messages with status Warning, Discard, Error and Fatal are always\n"
           "printed on standard error; with --debug-logging all of them.\n"
           "\n"
           "Studies: cosim --runs RUNS.csv --output-dir DIR [options] FMU|SYSTEM\n"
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
           "Systems: cosim [options] SYSTEM.ssp|SYSTEM.ssd\n"
           "  A system of connected FMUs (SSP 1.0): names are Component.variable, the\n"
           "  component's path through nested systems joined with '.'.\n"
           "  --variant NAME.ssd      another system description at the package's root\n"
           "  --algorithm jacobi|gauss-seidel\n"
           "                          the master algorithm (default: jacobi)\n"
           "  --interface-type Component=cs|me\n"
           "                          a component's interface; may be repeated\n"
           "  --jobs N                the threads the components step on (default: 1);\n"
           "                          in a study, runs at the same time, each run's\n"
           "                          components on one thread\n"
           "\n"
           "Exit status: 0 when the run reached the stop time or the FMU ended it (every\n"
           "run of a study did), 1 when it failed (any run of a study did; with --validate:\n"
           "when there is a problem), 2 for a wrong command line or bad study input.\n";
}

std::optional<std::uint64_t> parseSize(std::string_view text) {
    // Takes off one unit letter, if there is one, and reads the rest as a whole number: "2K" gives
    // 2 x 1024 = 2048 and "500" stays 500. "K" alone, "1.5G", "1KB" and "-1" give nothing.
    std::uint64_t factor = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K':
        case 'k':
            factor = std::uint64_t{1} << 10;
            break;
        case 'M':
        case 'm':
            factor = std::uint64_t{1} << 20;
            break;
        case 'G':
        case 'g':
            factor = std::uint64_t{1} << 30;
            break;
        default:
            break;
        }
        // The factor is still 1 only when no unit letter was found; then the last character
        // belongs to the number and must stay.
        if (factor != 1) {
            text.remove_suffix(1);
        }
    }
    std::uint64_t value = 0;
    // Taken after the unit letter is off, since from_chars has to reach exactly this point for the
    // text to count as a number.
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops without an error at the first character it cannot use, so ptr != end is
    // what catches "12x". The division tests the product before it is formed: with G the largest
    // number accepted is 17179869183, and one more would wrap round to 0.
    if (text.empty() || ec != std::errc{} || ptr != end || value > UINT64_MAX / factor) {
        return std::nullopt;
    }
    return value * factor;
}

Result<Options> parseCommandLine(const std::vector<std::string>& arguments) {
    // Options that take no value, each tied to the member it sets. The chain below looks here
    // last, after the options it names itself, so a new flag needs only an entry here and its text
    // in usage().
    const std::map<std::string, bool Options::*> flags = {
        {"--log-fmi-calls", &Options::logFmiCalls},
        {"--debug-logging", &Options::debugLogging},
        {"--allow-non-finite", &Options::allowNonFinite},
        {"--validate", &Options::validate},
        {"--record-events", &Options::recordEvents},
        {"--help", &Options::help},
        {"--version", &Options::version},
    };
    // An error leaves the loop in one of two ways: a branch returns it at once, or a helper hands
    // it to `error`, which is tested below the chain.
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A copy, because the part from '=' on may be cut off below while messages still need the
        // argument as typed.
        std::string argument = arguments[i];
        // A lone "-" is taken as a file name, and so is whatever follows "--", which lets a file
        // name begin with a dash.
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
        // --stop-time=5 means the same as --stop-time 5. The cut is at the first '=', so
        // --interface-type=engine=cs keeps "engine=cs" as its value. `argument` is then the bare
        // name, which the chain compares and the messages quote.
        std::optional<std::string> attached;
        if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            attached = argument.substr(equals + 1);
            argument.resize(equals);
        }
        // The value of a one-value option.
        auto value = [&]() -> Result<std::string> {
            // An attached value comes first; otherwise the next argument is used up by moving `i`,
            // so a branch must call this no more than once. The next argument is taken even if it
            // begins with a dash, as in --start-time -1.
            if (attached) {
                return *attached;
            }
            if (i + 1 >= arguments.size()) {
                return fail(argument + " needs a value");
            }
            return arguments[++i];
        };
        // Serves the options that take a real number, the tolerance among them, not only times. On
        // failure the target keeps what it held; when an option is repeated, the last value stays.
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
        // Stores the value as given. Options with a fixed set of words compare it afterwards, in
        // their own branch.
        auto text = [&](std::optional<std::string>& target) -> std::optional<Error> {
            Result<std::string> given = value();
            if (!given) {
                return Error{given.error()};
            }
            target = *given;
            return std::nullopt;
        };

        // Filled by the helpers and tested once, after the chain. A branch that goes on to use its
        // target must first see that there is no error, as the target may still be empty.
        std::optional<Error> error;
        if (argument == "--start-time") {
            error = time(options.startTime);
        } else if (argument == "--stop-time") {
            error = time(options.stopTime);
        } else if (argument == "--output-interval") {
            error = time(options.outputInterval);
        } else if (argument == "--variant") {
            error = text(options.variant);
        } else if (argument == "--algorithm") {
            error = text(options.algorithm);
            // Testing `error` first matters: only then has text() surely set the optional that is
            // dereferenced after it.
            if (!error && *options.algorithm != "jacobi" && *options.algorithm != "gauss-seidel") {
                error = Error{argument + ": '" + *options.algorithm +
                              "' is neither jacobi nor gauss-seidel"};
            }
        } else if (argument == "--step-size" || argument == "--tolerance" ||
                   argument == "--communication-step") {
            // Three options share one rule, and the reference picks the member to fill. Zero and
            // negative numbers are refused for them, whereas a start time may well be -1.
            std::optional<double>& target = argument == "--step-size"   ? options.stepSize
                                            : argument == "--tolerance" ? options.tolerance
                                                                        : options.communicationStep;
            error = time(target);
            if (!error && !(*target > 0.0)) {
                error =
                    Error{argument + ": '" + formatReal(*target) + "' is not a positive number"};
            }
        } else if (argument == "--interface-type" &&
                   (attached ? attached->find('=') != std::string::npos
                             : i + 1 < arguments.size() &&
                                   arguments[i + 1].find('=') != std::string::npos)) {
            // Component=cs|me: the component's name is all before the last '='.
            const std::string given = *value();
            // In "a=b=cs" the component is "a=b" and the interface cs. An '=' is sure to be found,
            // because the branch's condition has seen one; position 0 means that the component's
            // name is empty.
            const std::size_t equals = given.rfind('=');
            const std::string interface = given.substr(equals + 1);
            if (equals == 0 || (interface != "cs" && interface != "me")) {
                return fail(argument + ": '" + given + "' is not Component=cs or Component=me");
            }
            // Entries add up in the order given. A component named twice has two entries, as
            // nothing here compares them.
            options.componentInterfaces.emplace_back(given.substr(0, equals), interface);
        } else if (argument == "--interface-type" || argument == "--solver") {
            // --interface-type arrives here when its value has no '=' or when it has no value at
            // all; text() reports the second case.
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
            // A local variable takes the text because it still has to be parsed. If the value is
            // missing it stays empty, the block below is skipped and `error` is returned after the
            // chain.
            std::optional<std::string> list;
            error = text(list);
            if (list) {
                Result<std::vector<std::string>> statistics = parseStatistics(*list);
                if (!statistics) {
                    return fail("--summary: " + statistics.error());
                }
                // A second --summary replaces the list of the first, while --output-variable and
                // --log-category add to theirs.
                options.summaryStatistics = std::move(*statistics);
            }
        } else if (argument == "--jobs") {
            std::optional<std::string> count;
            error = text(count);
            if (count) {
                const std::optional<std::int32_t> jobs = parseInteger(*count);
                // Numbers below 1 have to be refused before the cast to unsigned, which would turn
                // -1 into a huge count of jobs.
                if (!jobs || *jobs < 1) {
                    return fail("--jobs: '" + *count + "' is not a positive whole number");
                }
                options.jobs = static_cast<unsigned>(*jobs);
            }
        } else if (argument == "--resume" && !attached) {
            // Reached only without an attached value: --resume=yes matches no branch and ends as
            // an unknown option.
            options.resume = true;
        } else if (argument == "--output-variable") {
            std::optional<std::string> name;
            error = text(name);
            if (name) {
                options.outputVariables.push_back(*name);
            }
        } else if (argument == "--log-category") {
            std::optional<std::string> name;
            error = text(name);
            if (name) {
                options.logCategories.push_back(*name);
                // Set together with the category, so --log-category needs no --debug-logging
                // beside it, in either order.
                options.debugLogging = true;
            }
        } else if (argument == "--schema-dir") {
            Result<std::string> given = value();
            if (!given) {
                return fail(given.error());
            }
            options.schemaDir = *given;
        } else if (argument == "--max-unpacked-size") {
            Result<std::string> given = value();
            if (!given) {
                return fail(given.error());
            }
            // An empty result covers both text that is no size and a size too large for 64 bits,
            // so one message serves the two.
            const std::optional<std::uint64_t> size = parseSize(*given);
            if (!size) {
                return fail("--max-unpacked-size: '" + *given +
                            "' is not a size (a whole number of bytes, or with K, M or G)");
            }
            options.maxUnpackedSize = *size;
        } else if (argument == "--start-value" && !attached) {
            // This option takes two arguments, so it cannot use value(). Where i + 2 equals the
            // number of arguments, the name is there but the value is missing.
            if (i + 2 >= arguments.size()) {
                return fail("--start-value needs a name and a value");
            }
            // Both are taken as written: the value may begin with a dash, or hold blanks, as an
            // array's "1 2 3 4" does. Repeated options add up in order.
            options.startValues.emplace_back(arguments[i + 1], arguments[i + 2]);
            // Leaves `i` on the value; the loop's own step then moves on to the next argument.
            i += 2;
        } else if (const auto flag = flags.find(argument); flag != flags.end() && !attached) {
            // The map's entry is a pointer to a member, applied to this Options. A flag with a
            // value attached, such as --validate=yes, does not get here and is reported as
            // unknown.
            options.*(flag->second) = true;
        } else {
            // Quotes the argument as typed, since `argument` may have lost its part from '=' on.
            // `i` still points at it, because no value has been taken on the way here.
            return fail("unknown option '" + arguments[i] + "'");
        }
        // The first error ends the walk; the arguments after it are not looked at.
        if (error) {
            return *error;
        }
    }
    // Help and version go without a file, but the checks below still apply to whatever other
    // options were given.
    if (options.fmu.empty() && !options.help && !options.version) {
        return fail("no FMU given");
    }
    // These checks need the finished Options, since --variant may stand before the file that
    // decides whether it is allowed. When both checks would object, the message about systems is
    // the one returned.
    if (std::optional<Error> error = checkSystemOptions(options)) {
        return *error;
    }
    if (std::optional<Error> error = checkStudyOptions(options)) {
        return *error;
    }
    return options;
}

} // namespace cosim
