// Instances of the built library as a benchmark needs them: loaded the way an
// importer loads the library, with the counting allocator of the tests.
#ifndef HALLBLOCK_BENCH_SESSION_H
#define HALLBLOCK_BENCH_SESSION_H

#include <cstddef>

#include "importer.h"
#include "shared/model_instance.h"

namespace bench {

importer::Library& library();

// A co-simulation instance set up with the defaults and initialized with the
// given control signal; null when a call fails. Safe to call from several
// threads: the allocator's record is shared by the process.
fmi2Component initializedInstance(double control);
void freeInstance(fmi2Component c);

// Calls of allocateMemory so far, from all instances.
std::size_t allocations();

// The record behind a handle; the clock and the integrator's scratch are in
// it, which no FMI function reports.
inline hallblock::ModelInstance& recordOf(fmi2Component c) {
    return *static_cast<hallblock::ModelInstance*>(c);
}

} // namespace bench

#endif // HALLBLOCK_BENCH_SESSION_H
