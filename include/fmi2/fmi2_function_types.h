/* The FMI 2.0 function types: for each function F of the standard, FTYPE is
 * its function type, so that an importer declares `FTYPE* F` and resolves the
 * symbol into a correctly typed pointer. */
#ifndef HALLBLOCK_FMI2_FUNCTION_TYPES_H
#define HALLBLOCK_FMI2_FUNCTION_TYPES_H

#include "fmi2_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Common to both interfaces */
typedef const char* fmi2GetTypesPlatformTYPE(void);
/* The explicit void matters when this header is read as C, where empty parentheses could leave the
   argument list unchecked. */
typedef const char* fmi2GetVersionTYPE(void);
/* The array parameter is a bare pointer, so nCategories is its only length. By the standard, a
   count of 0 makes loggingOn apply to every category. */
typedef fmi2Status fmi2SetDebugLoggingTYPE(fmi2Component c, fmi2Boolean loggingOn,
                                           size_t nCategories, const fmi2String categories[]);

/* This returns the handle itself and no fmi2Status, so null is the only sign of failure. The
   callback record comes in by pointer and is not copied by the call itself, so an importer should
   keep it alive until the instance is freed. */
typedef fmi2Component fmi2InstantiateTYPE(fmi2String instanceName, fmi2Type fmuType,
                                          fmi2String fmuGUID, fmi2String fmuResourceLocation,
                                          const fmi2CallbackFunctions* functions,
                                          fmi2Boolean visible, fmi2Boolean loggingOn);
/* With void as the result, a failure cannot be reported. The handle is passed by value, so the
   caller's copy still holds the old address afterwards and must not be used again. */
typedef void fmi2FreeInstanceTYPE(fmi2Component c);

/* Two values carry a flag: tolerance counts only with toleranceDefined, stopTime only with
   stopTimeDefined. With stopTimeDefined at fmi2False, a stopTime of 10.0 is to be ignored.
   startTime has no flag and therefore always counts. The standard places this call before
   initialization mode is entered. */
typedef fmi2Status fmi2SetupExperimentTYPE(fmi2Component c, fmi2Boolean toleranceDefined,
                                           fmi2Real tolerance, fmi2Real startTime,
                                           fmi2Boolean stopTimeDefined, fmi2Real stopTime);
typedef fmi2Status fmi2EnterInitializationModeTYPE(fmi2Component c);
typedef fmi2Status fmi2ExitInitializationModeTYPE(fmi2Component c);
typedef fmi2Status fmi2TerminateTYPE(fmi2Component c);
/* A reset keeps the handle but takes the instance back to its state after instantiation, so
   experiment setup and initialization have to be run again before stepping. */
typedef fmi2Status fmi2ResetTYPE(fmi2Component c);

/* Both arrays run in parallel and nvr is the length of each. With vr = {3, 7} and nvr = 2,
   value[0] receives variable 3 and value[1] variable 7. */
typedef fmi2Status fmi2GetRealTYPE(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                   fmi2Real value[]);
/* fmi2Integer and fmi2Boolean are both int, so this type and the Boolean one below are identical
   to the compiler. Resolving one symbol into the other's pointer goes unnoticed. */
typedef fmi2Status fmi2GetIntegerTYPE(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                      fmi2Integer value[]);
typedef fmi2Status fmi2GetBooleanTYPE(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                      fmi2Boolean value[]);
/* Only pointers are handed out, and the characters stay with the instance. The standard lets them
   go at the next call, so the caller must copy what it wants to keep. */
typedef fmi2Status fmi2GetStringTYPE(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                     fmi2String value[]);
/* The const on value is all that sets the setter's type apart from the getter's, and it is enough
   to make mixing up the two pointers a compile error. */
typedef fmi2Status fmi2SetRealTYPE(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                   const fmi2Real value[]);
typedef fmi2Status fmi2SetIntegerTYPE(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                      const fmi2Integer value[]);
typedef fmi2Status fmi2SetBooleanTYPE(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                      const fmi2Boolean value[]);
typedef fmi2Status fmi2SetStringTYPE(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                     const fmi2String value[]);

/* The handle is read as well as written: null asks for a new state, while a state from an earlier
   call is overwritten. The caller must therefore set it to null before the first call. */
typedef fmi2Status fmi2GetFMUstateTYPE(fmi2Component c, fmi2FMUstate* FMUstate);
/* The state is passed by value and stays the caller's, so one saved state can be restored
   repeatedly. */
typedef fmi2Status fmi2SetFMUstateTYPE(fmi2Component c, fmi2FMUstate FMUstate);
/* This takes the handle's address, unlike the setter, so that the caller's variable can be set to
   null once the state is released. */
typedef fmi2Status fmi2FreeFMUstateTYPE(fmi2Component c, fmi2FMUstate* FMUstate);
/* Ask for the size first: the caller provides the buffer that the next function fills, and size
   there states how long it is. */
typedef fmi2Status fmi2SerializedFMUstateSizeTYPE(fmi2Component c, fmi2FMUstate FMUstate,
                                                  size_t* size);
typedef fmi2Status fmi2SerializeFMUstateTYPE(fmi2Component c, fmi2FMUstate FMUstate,
                                             fmi2Byte serializedState[], size_t size);
/* This builds a state from the bytes, which the caller later releases like one obtained from
   fmi2GetFMUstate. */
typedef fmi2Status fmi2DeSerializeFMUstateTYPE(fmi2Component c, const fmi2Byte serializedState[],
                                               size_t size, fmi2FMUstate* FMUstate);

/* The result is the matrix of partial derivatives times the seed dvKnown, so no matrix is passed.
   For one unknown with partials 2 and 3 and dvKnown = {1, 0.5}, dvUnknown[0] is 2 * 1 + 3 * 0.5 =
   3.5. */
typedef fmi2Status
fmi2GetDirectionalDerivativeTYPE(fmi2Component c, const fmi2ValueReference vUnknown_ref[],
                                 size_t nUnknown, const fmi2ValueReference vKnown_ref[],
                                 size_t nKnown, const fmi2Real dvKnown[], fmi2Real dvUnknown[]);

/* Model Exchange: the one function this library also offers */
typedef fmi2Status fmi2GetContinuousStatesTYPE(fmi2Component c, fmi2Real x[], size_t nx);

/* Co-Simulation */
typedef fmi2Status fmi2SetRealInputDerivativesTYPE(fmi2Component c, const fmi2ValueReference vr[],
                                                   size_t nvr, const fmi2Integer order[],
                                                   const fmi2Real value[]);
/* order[i] belongs to vr[i], with 1 for the first derivative. To get two orders of one output,
   list its reference twice. */
typedef fmi2Status fmi2GetRealOutputDerivativesTYPE(fmi2Component c, const fmi2ValueReference vr[],
                                                    size_t nvr, const fmi2Integer order[],
                                                    fmi2Real value[]);
/* The step ends at the sum of the two times: 1.0 and 0.25 ask for 1.25, where the next step
   starts. The last flag at fmi2True promises that no state before the current point will be
   restored. */
typedef fmi2Status fmi2DoStepTYPE(fmi2Component c, fmi2Real currentCommunicationPoint,
                                  fmi2Real communicationStepSize,
                                  fmi2Boolean noSetFMUStatePriorToCurrentPoint);
/* This has a use only after fmi2DoStep has returned fmi2Pending. */
typedef fmi2Status fmi2CancelStepTYPE(fmi2Component c);
/* There are two statuses here: the return value says whether the query worked, and *value holds
   the answer. The kind decides which function of this group fits, here fmi2DoStepStatus. */
typedef fmi2Status fmi2GetStatusTYPE(fmi2Component c, const fmi2StatusKind s, fmi2Status* value);
/* Fits fmi2LastSuccessfulTime, which tells how far a step got that was not completed. */
typedef fmi2Status fmi2GetRealStatusTYPE(fmi2Component c, const fmi2StatusKind s, fmi2Real* value);
typedef fmi2Status fmi2GetIntegerStatusTYPE(fmi2Component c, const fmi2StatusKind s,
                                            fmi2Integer* value);
/* Fits fmi2Terminated. */
typedef fmi2Status fmi2GetBooleanStatusTYPE(fmi2Component c, const fmi2StatusKind s,
                                            fmi2Boolean* value);
/* Fits fmi2PendingStatus, whose answer is a text. */
typedef fmi2Status fmi2GetStringStatusTYPE(fmi2Component c, const fmi2StatusKind s,
                                           fmi2String* value);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The 35 functions a hallblock binary exports, in one list, for code that
 * must name each of them: X(name) is expanded once per function. */
#define HALLBLOCK_FMI2_FUNCTIONS(X)                                                                \
    X(fmi2GetTypesPlatform)                                                                        \
    X(fmi2GetVersion)                                                                              \
    X(fmi2SetDebugLogging)                                                                         \
    X(fmi2Instantiate)                                                                             \
    X(fmi2FreeInstance)                                                                            \
    X(fmi2SetupExperiment)                                                                         \
    X(fmi2EnterInitializationMode)                                                                 \
    X(fmi2ExitInitializationMode)                                                                  \
    X(fmi2Terminate)                                                                               \
    X(fmi2Reset)                                                                                   \
    X(fmi2GetReal)                                                                                 \
    X(fmi2GetInteger)                                                                              \
    X(fmi2GetBoolean)                                                                              \
    X(fmi2GetString)                                                                               \
    X(fmi2SetReal)                                                                                 \
    X(fmi2SetInteger)                                                                              \
    X(fmi2SetBoolean)                                                                              \
    X(fmi2SetString)                                                                               \
    X(fmi2GetFMUstate)                                                                             \
    X(fmi2SetFMUstate)                                                                             \
    X(fmi2FreeFMUstate)                                                                            \
    X(fmi2SerializedFMUstateSize)                                                                  \
    X(fmi2SerializeFMUstate)                                                                       \
    X(fmi2DeSerializeFMUstate)                                                                     \
    X(fmi2GetDirectionalDerivative)                                                                \
    X(fmi2GetContinuousStates)                                                                     \
    X(fmi2SetRealInputDerivatives)                                                                 \
    X(fmi2GetRealOutputDerivatives)                                                                \
    X(fmi2DoStep)                                                                                  \
    X(fmi2CancelStep)                                                                              \
    X(fmi2GetStatus)                                                                               \
    X(fmi2GetRealStatus)                                                                           \
    X(fmi2GetIntegerStatus)                                                                        \
    X(fmi2GetBooleanStatus)                                                                        \
    X(fmi2GetStringStatus)

#endif /* HALLBLOCK_FMI2_FUNCTION_TYPES_H */
