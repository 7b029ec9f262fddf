/*
 * Wraps the tests' library loader and allocation counter for benchmarks that may run several
 * threads. Creating, freeing and counting go through one mutex, while the returned handle is
 * stepped without it.
 */
#include "session.h"

#include <mutex>

#include "model/variables.h"
#include "shared/model_identity.h"

namespace bench {

namespace {
// Guards the allocator's record, which is not made for threads. Only
// instantiation and release allocate or free; stepping holds no lock.
std::mutex recorderLock;
} // namespace

importer::Library& library() {
    return importer::builtLibrary();
}

fmi2Component initializedInstance(double control) {
    importer::Library& fmu = library();
    const std::lock_guard<std::mutex> hold(recorderLock);
    fmi2Component c = fmu.fmi2Instantiate("bench", fmi2CoSimulation, hallblock::modelGuid, nullptr,
                                          &importer::callbacks, fmi2False, fmi2False);
    if (c == nullptr) {
        return nullptr;
    }
    const fmi2ValueReference vr = hallblock::controlSignal;
    // The control is written between entering and leaving initialization, so the initial values
    // are computed with it. The chain stops at the first call that fails.
    if (fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0) != fmi2OK ||
        fmu.fmi2EnterInitializationMode(c) != fmi2OK ||
        fmu.fmi2SetReal(c, &vr, 1, &control) != fmi2OK ||
        fmu.fmi2ExitInitializationMode(c) != fmi2OK) {
        // Freed directly, since freeInstance would lock the mutex that this thread already holds.
        fmu.fmi2FreeInstance(c);
        return nullptr;
    }
    return c;
}

void freeInstance(fmi2Component c) {
    const std::lock_guard<std::mutex> hold(recorderLock);
    library().fmi2FreeInstance(c);
}

std::size_t allocations() {
    const std::lock_guard<std::mutex> hold(recorderLock);
    return importer::recorder().allocations;
}

} // namespace bench
