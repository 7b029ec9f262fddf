// cosim: runs an FMI 1.0, 2.0 or 3.0 FMU, for co-simulation or Model
// Exchange, from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line_control.h"
#include "app/run.h"
#include "plan/options.h"
#include "simulation/solver.h"
#include "study/study.h"

// Status 2 is kept for a command line that does not parse; cosim::run reports its own failures
// with 1.
int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const cosim::Result<cosim::Options> options = cosim::parseCommandLine(arguments);
    if (!options) {
        std::fprintf(stderr, "cosim: %s\nTry 'cosim --help' for the options.\n",
                     options.error().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(cosim::usage(), stdout);
        // A null cvodeSolver marks a build without CVODE, so the help text follows the build
        // without conditional compilation here.
        if (cosim::cvodeSolver == nullptr) {
            std::fputs("\nThis cosim is built without SUNDIALS CVODE (libsundials-dev): Model\n"
                       "Exchange runs use --solver euler, and --solver cvode is refused.\n",
                       stdout);
        }
        return 0;
    }
    if (options->version) {
        std::puts("cosim (hallblock) " HALLBLOCK_VERSION);
        return 0;
    }
    // Made once, after the options that only print have returned, and shared by both paths. A runs
    // file is tested first, so cosim::run is then not called from here.
    const cosim::RunControl control = cosim::runControl(*options);
    if (options->runsFile) {
        return cosim::runStudy(*options, control);
    }
    return cosim::run(*options, control);
}
