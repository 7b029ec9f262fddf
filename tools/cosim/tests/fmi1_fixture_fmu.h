// What the FMI 1.0 fixture FMUs share: the prefixed names of their functions,
// declared through cosim's function types so that a definition with other
// parameters does not compile, the instance record's logger, and the calls
// that answer the same in every fixture. A fixture defines
// FIXTURE_MODEL_IDENTIFIER before it includes this header.
#ifndef HALLBLOCK_COSIM_TESTS_FMI1_FIXTURE_FMU_H
#define HALLBLOCK_COSIM_TESTS_FMI1_FIXTURE_FMU_H

#include <string>

#include "fixture_fmu.h"
#include "fmi/fmi1_types.h"

// <modelIdentifier>_fmi<name>
#define FIXTURE_PASTE(identifier, name) identifier##_fmi##name
#define FIXTURE_PREFIXED(identifier, name) FIXTURE_PASTE(identifier, name)
#define FMI1(name) FIXTURE_PREFIXED(FIXTURE_MODEL_IDENTIFIER, name)

// Each exported function declared through its type, with default
// visibility.
#define FIXTURE_DECLARE_FMI1(name)                                                                 \
    extern "C" __attribute__((visibility("default"))) fmi1##name##TYPE FMI1(name);
COSIM_FMI1_FUNCTIONS(FIXTURE_DECLARE_FMI1)

namespace fixture {

// What every instance keeps of its importer: the logger and its name.
struct Fmi1Instance {
    fmi1CallbackLogger* logger = nullptr;
    std::string name;

    // Formats are constants at the call sites; the values are arguments.
    template <class... Values> void log(fmi1Status status, const char* format, Values... values) {
        logger(this, name.c_str(), status, status == fmi1OK ? "log" : "error", format, values...);
    }
};

} // namespace fixture

FIXTURE_EXPORT const char* FMI1(GetVersion)(void) {
    return fmi1Version;
}

FIXTURE_EXPORT fmi1Status FMI1(SetDebugLogging)(fmi1Component, fmi1Boolean) {
    return fmi1OK;
}

// Calls a fixture has no use for, each an error.
#define FIXTURE_REFUSED(name, ...)                                                                 \
    FIXTURE_EXPORT fmi1Status FMI1(name)(__VA_ARGS__) {                                            \
        return fmi1Error;                                                                          \
    }

#endif // HALLBLOCK_COSIM_TESTS_FMI1_FIXTURE_FMU_H
