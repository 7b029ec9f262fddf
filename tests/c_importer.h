/* Calls made the way an importer written in C makes them. In C an enum is an
 * int and may hold any int value; C++ code cannot form such a value of an
 * enum type without undefined behaviour, so the tests leave that to C. */
#ifndef HALLBLOCK_TESTS_C_IMPORTER_H
#define HALLBLOCK_TESTS_C_IMPORTER_H

#include "fmi2/fmi2_function_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* fmi2Instantiate with `type` passed as the fmuType argument, whatever its
 * value. */
fmi2Component instantiateWithTypeValue(fmi2InstantiateTYPE* instantiate, fmi2String instanceName,
                                       int type, fmi2String fmuGUID, fmi2String fmuResourceLocation,
                                       const fmi2CallbackFunctions* functions);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* HALLBLOCK_TESTS_C_IMPORTER_H */
