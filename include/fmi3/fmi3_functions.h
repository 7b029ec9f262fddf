/* Declarations of the exported FMI 3.0 functions. Each is declared through its
 * function type, so a definition whose parameters differ does not compile.
 *
 * The library itself defines HALLBLOCK_BUILDING, which marks the
 * declarations for export; code that loads the library at run time includes
 * fmi3_function_types.h alone. */
#ifndef HALLBLOCK_FMI3_FUNCTIONS_H
#define HALLBLOCK_FMI3_FUNCTIONS_H

#include "fmi3_function_types.h"

#if defined(HALLBLOCK_BUILDING) && (defined(_WIN32) || defined(__CYGWIN__))
#define HALLBLOCK_FMI3_EXPORT __declspec(dllexport)
#elif defined(HALLBLOCK_BUILDING) && defined(__GNUC__)
#define HALLBLOCK_FMI3_EXPORT __attribute__((visibility("default")))
#else
#define HALLBLOCK_FMI3_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define HALLBLOCK_DECLARE_FMI3_FUNCTION(name) HALLBLOCK_FMI3_EXPORT name##TYPE name;
HALLBLOCK_FMI3_FUNCTIONS(HALLBLOCK_DECLARE_FMI3_FUNCTION)
#undef HALLBLOCK_DECLARE_FMI3_FUNCTION

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* HALLBLOCK_FMI3_FUNCTIONS_H */
