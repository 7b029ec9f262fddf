/* Declarations of the exported FMI 2.0 functions. Each is declared through its
 * function type, so a definition whose parameters differ does not compile.
 *
 * The library itself defines HALLBLOCK_BUILDING, which marks the
 * declarations for export; code that loads the library at run time includes
 * fmi2_function_types.h alone. */
#ifndef HALLBLOCK_FMI2_FUNCTIONS_H
#define HALLBLOCK_FMI2_FUNCTIONS_H

#include "fmi2_function_types.h"

#if defined(HALLBLOCK_BUILDING) && (defined(_WIN32) || defined(__CYGWIN__))
#define HALLBLOCK_EXPORT __declspec(dllexport)
#elif defined(HALLBLOCK_BUILDING) && defined(__GNUC__)
#define HALLBLOCK_EXPORT __attribute__((visibility("default")))
#else
#define HALLBLOCK_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define HALLBLOCK_DECLARE_FMI2_FUNCTION(name) HALLBLOCK_EXPORT name##TYPE name;
HALLBLOCK_FMI2_FUNCTIONS(HALLBLOCK_DECLARE_FMI2_FUNCTION)
#undef HALLBLOCK_DECLARE_FMI2_FUNCTION

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* HALLBLOCK_FMI2_FUNCTIONS_H */
