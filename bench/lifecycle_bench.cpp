// What an importer pays to bring an instance up and down once.
#include <benchmark/benchmark.h>

#include "session.h"
#include "shared/model_identity.h"

namespace {

// Times the whole life of an instance, initialization included. It calls the library without the
// lock that session.cpp holds around such calls, so it has to run on one thread.
void instantiateInitializeFree(benchmark::State& state) {
    importer::Library& fmu = bench::library();
    // Read outside the loop, so that taking the lock is not timed.
    const std::size_t allocationsBefore = bench::allocations();
    for (auto _ : state) {
        fmi2Component c = fmu.fmi2Instantiate("bench", fmi2CoSimulation, hallblock::modelGuid,
                                              "file:///tmp/hallblock/resources",
                                              &importer::callbacks, fmi2False, fmi2False);
        if (c == nullptr) {
            state.SkipWithError("fmi2Instantiate failed");
            break;
        }
        fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0);
        fmu.fmi2EnterInitializationMode(c);
        fmu.fmi2ExitInitializationMode(c);
        fmu.fmi2FreeInstance(c);
    }
    // kAvgIterations divides the total by the iterations: 30 allocations over 10 iterations show
    // as 3.
    state.counters["allocations_per_instance"] =
        benchmark::Counter(static_cast<double>(bench::allocations() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(instantiateInitializeFree)->Name("instantiate_initialize_free");
