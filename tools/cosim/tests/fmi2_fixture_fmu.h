// What the FMI 2.0 fixture FMUs share: the instance record's importer side,
// the check of the interface type and GUID, the loops that copy one variable,
// and the calls that answer the same in every fixture.
#ifndef HALLBLOCK_COSIM_TESTS_FMI2_FIXTURE_FMU_H
#define HALLBLOCK_COSIM_TESTS_FMI2_FIXTURE_FMU_H

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

// Our FMI 2.0 declarations, marked for export as in the library: each
// function is declared through its function type, so that a definition with
// other parameters does not compile, and only those a fixture defines are in
// its binary.
#define HALLBLOCK_BUILDING
#include "fixture_fmu.h"
#include "fmi2/fmi2_functions.h"

namespace fixture {

// What every instance keeps of its importer: the callbacks and its name.
struct Fmi2Instance {
    const fmi2CallbackFunctions* functions = nullptr;
    std::string name;

    // Formats are constants at the call sites; the values are arguments.
    template <class... Values>
    void log(fmi2Status status, const char* category, const char* format, Values... values) const {
        functions->logger(functions->componentEnvironment, name.c_str(), status, category, format,
                          values...);
    }
};

// Whether the importer asks for this fixture by its interface type and GUID;
// it is told why not.
inline bool instantiable(fmi2String instanceName, fmi2Type fmuType, fmi2Type supported,
                         fmi2String fmuGUID, const char* guid,
                         const fmi2CallbackFunctions* functions) {
    if (fmuType == supported && fmuGUID != nullptr && std::strcmp(fmuGUID, guid) == 0) {
        return true;
    }
    functions->logger(functions->componentEnvironment, instanceName, fmi2Error, "error",
                      "wrong type %d or GUID %s", static_cast<int>(fmuType),
                      fmuGUID != nullptr ? fmuGUID : "(null)");
    return false;
}

// The value of one variable for every value reference asked for, each of
// which must be one of `refs`.
template <class T, class V>
fmi2Status getVariable(const fmi2ValueReference vr[], size_t nvr, T value[], const V& variable,
                       std::initializer_list<fmi2ValueReference> refs) {
    for (size_t k = 0; k < nvr; ++k) {
        if (std::find(refs.begin(), refs.end(), vr[k]) == refs.end()) {
            return fmi2Error;
        }
        value[k] = variable;
    }
    return fmi2OK;
}

// Sets one variable from every value given, each of whose value references
// must be `ref`; the last value stays.
template <class T, class V>
fmi2Status setVariable(const fmi2ValueReference vr[], size_t nvr, const T value[], V& variable,
                       fmi2ValueReference ref) {
    for (size_t k = 0; k < nvr; ++k) {
        if (vr[k] != ref) {
            return fmi2Error;
        }
        variable = value[k];
    }
    return fmi2OK;
}

} // namespace fixture

FIXTURE_EXPORT const char* fmi2GetTypesPlatform(void) {
    return "default";
}

FIXTURE_EXPORT const char* fmi2GetVersion(void) {
    return "2.0";
}

// A call of the instance alone that a fixture answers with nothing to do.
#define FIXTURE_NOTHING_TO_DO(function)                                                            \
    FIXTURE_EXPORT fmi2Status function(fmi2Component) {                                            \
        return fmi2OK;                                                                             \
    }

#endif // HALLBLOCK_COSIM_TESTS_FMI2_FIXTURE_FMU_H
