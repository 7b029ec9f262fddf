/* FMI 2.0 platform types, enums and the callback record, as the standard's
 * "default" types platform defines them. Written for this project from the
 * published binary interface; every size is checked below. */
#ifndef HALLBLOCK_FMI2_TYPES_H
#define HALLBLOCK_FMI2_TYPES_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* All three handles are plain void*, so the compiler does not notice a state passed where a
   component belongs. */
typedef void* fmi2Component;
typedef void* fmi2ComponentEnvironment;
typedef void* fmi2FMUstate;
typedef unsigned int fmi2ValueReference;
typedef double fmi2Real;
typedef int fmi2Integer;
/* This is four bytes wide, so an array of C++ bool cannot stand in for an array of these. */
typedef int fmi2Boolean;
typedef char fmi2Char;
typedef const fmi2Char* fmi2String;
/* Whether char is signed depends on the platform: the byte 0xA5 reads as -91 where it is, so
   convert to unsigned char before doing arithmetic. */
typedef char fmi2Byte;

#define fmi2True 1
#define fmi2False 0

#define fmi2TypesPlatform "default"
#define fmi2Version "2.0"

/* The numbers cross the binary interface and must not change. They rise in severity only up to
   fmi2Fatal: a test for >= fmi2Error also catches fmi2Pending, which is no failure. */
typedef enum {
    fmi2OK = 0,
    fmi2Warning = 1,
    fmi2Discard = 2,
    fmi2Error = 3,
    fmi2Fatal = 4,
    fmi2Pending = 5
} fmi2Status;

typedef enum { fmi2ModelExchange = 0, fmi2CoSimulation = 1 } fmi2Type;

typedef enum {
    fmi2DoStepStatus = 0,
    fmi2PendingStatus = 1,
    fmi2LastSuccessfulTime = 2,
    fmi2Terminated = 3
} fmi2StatusKind;

/* The message is a printf format, so the arguments after it must match its placeholders. */
typedef void (*fmi2CallbackLogger)(fmi2ComponentEnvironment componentEnvironment,
                                   fmi2String instanceName, fmi2Status status, fmi2String category,
                                   fmi2String message, ...);
/* As with calloc, the block's size is nobj * size, and null means failure. */
typedef void* (*fmi2CallbackAllocateMemory)(size_t nobj, size_t size);
typedef void (*fmi2CallbackFreeMemory)(void* obj);
typedef void (*fmi2StepFinished)(fmi2ComponentEnvironment componentEnvironment, fmi2Status status);

/* The const members can only be set by an initializer, in this order. */
typedef struct {
    const fmi2CallbackLogger logger;
    const fmi2CallbackAllocateMemory allocateMemory;
    const fmi2CallbackFreeMemory freeMemory;
    const fmi2StepFinished stepFinished;
    const fmi2ComponentEnvironment componentEnvironment;
} fmi2CallbackFunctions;

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(fmi2ValueReference) == 4, "fmi2ValueReference is 32 bits");
static_assert(sizeof(fmi2Real) == 8, "fmi2Real is a 64-bit double");
static_assert(sizeof(fmi2Integer) == 4, "fmi2Integer is 32 bits");
static_assert(sizeof(fmi2Boolean) == 4, "fmi2Boolean is 32 bits");
static_assert(sizeof(fmi2Status) == sizeof(int), "fmi2Status is a C enum");
static_assert(sizeof(fmi2Type) == sizeof(int), "fmi2Type is a C enum");
static_assert(sizeof(fmi2StatusKind) == sizeof(int), "fmi2StatusKind is a C enum");
static_assert(sizeof(fmi2CallbackFunctions) == 5 * sizeof(void*),
              "the callback record holds five pointers");
#endif

#endif /* HALLBLOCK_FMI2_TYPES_H */
