/* FMI 3.0 platform types and enumerations. Written for this project from the
 * published binary interface of the FMI 3.0 standard; every size an importer
 * relies on is checked below. */
#ifndef HALLBLOCK_FMI3_TYPES_H
#define HALLBLOCK_FMI3_TYPES_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* fmi3Instance;
typedef void* fmi3InstanceEnvironment;
typedef void* fmi3FMUState;
typedef uint32_t fmi3ValueReference;

typedef float fmi3Float32;
typedef double fmi3Float64;
typedef int8_t fmi3Int8;
typedef uint8_t fmi3UInt8;
typedef int16_t fmi3Int16;
typedef uint16_t fmi3UInt16;
typedef int32_t fmi3Int32;
typedef uint32_t fmi3UInt32;
typedef int64_t fmi3Int64;
typedef uint64_t fmi3UInt64;
/* One byte, not an int: an fmi3Boolean[] is a byte array. */
typedef bool fmi3Boolean;
typedef char fmi3Char;
typedef const fmi3Char* fmi3String;
typedef uint8_t fmi3Byte;
/* No terminator: the length travels separately. */
typedef const fmi3Byte* fmi3Binary;
typedef bool fmi3Clock;

#define fmi3True true
#define fmi3False false
#define fmi3ClockActive true
#define fmi3ClockInactive false

#define fmi3Version "3.0"

typedef enum {
    fmi3OK = 0,
    fmi3Warning = 1,
    fmi3Discard = 2,
    fmi3Error = 3,
    fmi3Fatal = 4
} fmi3Status;

typedef enum {
    fmi3Independent = 0,
    fmi3Constant = 1,
    fmi3Fixed = 2,
    fmi3Tunable = 3,
    fmi3Discrete = 4,
    fmi3Dependent = 5
} fmi3DependencyKind;

typedef enum {
    fmi3IntervalNotYetKnown = 0,
    fmi3IntervalUnchanged = 1,
    fmi3IntervalChanged = 2
} fmi3IntervalQualifier;

/* The callbacks, each passed as an argument of its own to the instantiate
 * functions; any of them may be null. The logger is not variadic: the
 * message is finished text. */
typedef void (*fmi3LogMessageCallback)(fmi3InstanceEnvironment instanceEnvironment,
                                       fmi3Status status, fmi3String category, fmi3String message);
typedef void (*fmi3IntermediateUpdateCallback)(
    fmi3InstanceEnvironment instanceEnvironment, fmi3Float64 intermediateUpdateTime,
    fmi3Boolean intermediateVariableSetRequested, fmi3Boolean intermediateVariableGetAllowed,
    fmi3Boolean intermediateStepFinished, fmi3Boolean canReturnEarly,
    fmi3Boolean* earlyReturnRequested, fmi3Float64* earlyReturnTime);
typedef void (*fmi3ClockUpdateCallback)(fmi3InstanceEnvironment instanceEnvironment);
typedef void (*fmi3LockPreemptionCallback)(void);
typedef void (*fmi3UnlockPreemptionCallback)(void);

#ifdef __cplusplus
} /* extern "C" */

#include <limits>

static_assert(sizeof(fmi3Boolean) == 1, "fmi3Boolean is one byte");
static_assert(sizeof(fmi3Clock) == 1, "fmi3Clock is one byte");
static_assert(sizeof(fmi3Byte) == 1, "fmi3Byte is one byte");
static_assert(sizeof(fmi3ValueReference) == 4, "fmi3ValueReference is 32 bits");
static_assert(sizeof(fmi3Float32) == 4, "fmi3Float32 is an IEEE single");
static_assert(sizeof(fmi3Float64) == 8, "fmi3Float64 is an IEEE double");
static_assert(std::numeric_limits<fmi3Float64>::is_iec559, "fmi3Float64 is an IEEE double");
static_assert(sizeof(fmi3Status) == sizeof(int), "fmi3Status is a C enum");
static_assert(sizeof(fmi3DependencyKind) == sizeof(int), "fmi3DependencyKind is a C enum");
static_assert(sizeof(fmi3IntervalQualifier) == sizeof(int), "fmi3IntervalQualifier is a C enum");
#endif

#endif /* HALLBLOCK_FMI3_TYPES_H */
