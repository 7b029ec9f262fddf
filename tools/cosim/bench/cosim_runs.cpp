/*
 * Builds the benchmark's plan from CSV text made in memory and drives an FMU over a plan's grid
 * with bare FMI calls. hourPlan resolves its variables against the FMU that hallblockFmu opens on
 * first use, so fmuOnly needs a plan made for the FMU it is given, with at least one input and one
 * output. fmuOnly does not read the input table; it works out the switch time again from the grid.
 */
#include "bench/cosim_runs.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "plan/input_table.h"
#include "plan/options.h"

namespace bench {

namespace {

void quiet(fmi2ComponentEnvironment, fmi2String, fmi2Status, fmi2String, fmi2String, ...) {}

void* allocate(std::size_t n, std::size_t size) {
    return std::calloc(n, size);
}

const fmi2CallbackFunctions callbacks = {quiet, allocate, std::free, nullptr, nullptr};

} // namespace

const cosim::OpenedFmu& hallblockFmu() {
    static const cosim::OpenedFmu fmu(COSIM_BENCH_HALLBLOCK_FMU);
    return fmu;
}

cosim::Plan hourPlan(double stop) {
    const std::string half = std::to_string(stop / 2.0);
    // Two rows at the same time make the step: a stop of 3600 gives rows at 0, 1800.000000 and
    // 1800.000000, and the last one, with 1, holds from there on.
    cosim::Result<cosim::InputTable> table =
        cosim::parseInputCsv("time,controlSignal\n0,0\n" + half + ",0\n" + half + ",1\n");
    cosim::Options options;
    options.stopTime = stop;
    options.outputInterval = 0.01;
    options.inputFile = "schedule.csv";
    cosim::Result<cosim::Plan> plan =
        cosim::makePlan(options, hallblockFmu().description(), std::move(*table));
    if (!plan) {
        throw std::runtime_error(plan.error());
    }
    return std::move(*plan);
}

double fmuOnly(const cosim::OpenedFmu& fmu, const cosim::Plan& plan) {
    const cosim::Fmi2Binary& f = fmu.fmi2();
    const cosim::ModelDescription& description = fmu.description();
    fmi2Component c =
        f.fmi2Instantiate("bench", fmi2CoSimulation, description.guid.c_str(),
                          fmu.resourceUri().c_str(), &callbacks, fmi2False, fmi2False);
    if (c == nullptr) {
        return std::nan("");
    }
    const fmi2ValueReference input = plan.inputs.at(0).valueReference;
    const fmi2ValueReference output = plan.outputs.at(0).valueReference;
    const cosim::TimeGrid& grid = plan.grid;
    double control = 0.0;
    double value = 0.0;
    // The first call that does not return fmi2OK skips the rest; a warning counts as failure too.
    bool ok = f.fmi2SetupExperiment(c, fmi2False, 0.0, grid.start, fmi2True, grid.stop) == fmi2OK &&
              f.fmi2EnterInitializationMode(c) == fmi2OK &&
              f.fmi2SetReal(c, &input, 1, &control) == fmi2OK &&
              f.fmi2ExitInitializationMode(c) == fmi2OK;
    const double switchAt = grid.start + (grid.stop - grid.start) / 2.0;
    for (std::uint64_t n = 0; ok; ++n) {
        const double time = grid.point(n);
        // Reading comes before the exit test, so N steps give N + 1 reads and the last value is
        // the one at the stop time.
        ok = f.fmi2GetReal(c, &output, 1, &value) == fmi2OK;
        if (n == grid.steps) {
            break;
        }
        control = time >= switchAt ? 1.0 : 0.0;
        ok = ok && f.fmi2SetReal(c, &input, 1, &control) == fmi2OK &&
             f.fmi2DoStep(c, time, grid.step(n), fmi2True) == fmi2OK;
    }
    ok = ok && f.fmi2Terminate(c) == fmi2OK;
    // Reached after a failure as well, unlike fmi2Terminate.
    f.fmi2FreeInstance(c);
    return ok ? value : std::nan("");
}

} // namespace bench
