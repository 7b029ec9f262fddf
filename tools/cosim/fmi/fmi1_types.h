// Our declarations of the FMI 1.0 binary interface, for Co-Simulation and
// Model Exchange: the types, the two callback records, the event record and
// a function type per function. An FMI 1.0 library exports every function
// under its model identifier and an underscore ("ramp_fmiDoStep"); the
// types below are those names' parameter lists. Everything is named with
// fmi1 so that it sits beside the FMI 2.0 and 3.0 declarations. The fixture
// FMUs of the tests declare their functions through the same types.
#ifndef COSIM_FMI_FMI1_TYPES_H
#define COSIM_FMI_FMI1_TYPES_H

#include <cstddef>

extern "C" {

// An opaque handle that the FMU makes and frees; the importer only passes it back. Instantiation
// returns NULL when it fails.
typedef void* fmi1Component;
// Identifies a variable only together with its base type, so a Real and an Integer may share a
// number.
typedef unsigned int fmi1ValueReference;
typedef double fmi1Real;
typedef int fmi1Integer;
// The width matters most in arrays. If ints {1, 1} were passed as two of these, a little-endian
// FMU would read the bytes 1 and 0, and so take the second value for false.
typedef char fmi1Boolean; // one byte, unlike FMI 2.0's
typedef const char* fmi1String;

// Compare these by content with what a library returns, since its pointer leads to its own
// characters.
#define fmi1Version "1.0"
#define fmi1TypesPlatform "standard32"

// Model Exchange FMUs return the first five; fmi1Pending is Co-Simulation's.
enum fmi1Status : int {
    // The fixed underlying type lets the enum hold whatever int a library returns, even one
    // outside this list, so a bad status can be tested without undefined behaviour. Severity rises
    // from 0 to 4 only: pending is 5 but is not worse than fatal, which a test such as status >
    // fmi1Warning does not tell apart.
    fmi1OK = 0,
    fmi1Warning = 1,
    fmi1Discard = 2,
    fmi1Error = 3,
    fmi1Fatal = 4,
    fmi1Pending = 5
};

// Says what a fmiGet...Status call asks for, and each kind goes with one value type: the step's
// status with fmiGetStatus, the pending text with fmiGetStringStatus, and the last successful time
// with fmiGetRealStatus.
enum fmi1StatusKind : int {
    fmi1DoStepStatus = 0,
    fmi1PendingStatus = 1,
    fmi1LastSuccessfulTime = 2
};

// The logger's first argument is the FMU's own component (or NULL), not an
// environment of the importer's.
typedef void fmi1CallbackLogger(fmi1Component c, fmi1String instanceName, fmi1Status status,
                                fmi1String category, fmi1String message, ...);
// Shaped like calloc: room for nobj objects of size bytes each, zeroed. What it returns goes back
// through the freeMemory of the same record.
typedef void* fmi1CallbackAllocateMemory(size_t nobj, size_t size);
typedef void fmi1CallbackFreeMemory(void* obj);
// For a step that returned fmi1Pending: the slave calls this when the step is done, with the
// step's final status.
typedef void fmi1StepFinished(fmi1Component c, fmi1Status status);

// Both records are passed by value; Model Exchange's has three fields,
// Co-Simulation's four.
struct fmi1MECallbackFunctions {
    fmi1CallbackLogger* logger;
    fmi1CallbackAllocateMemory* allocateMemory;
    fmi1CallbackFreeMemory* freeMemory;
};

// Shares its first three fields with the Model Exchange record but cannot stand in for it. Passed
// by value with 8-byte pointers, this one is 32 bytes and the other 24, so a mix-up would misplace
// the arguments that follow.
struct fmi1CSCallbackFunctions {
    fmi1CallbackLogger* logger;
    fmi1CallbackAllocateMemory* allocateMemory;
    fmi1CallbackFreeMemory* freeMemory;
    fmi1StepFinished* stepFinished;
};

// Filled in by the FMU through a pointer, so the layout must match its own: the flags take bytes 0
// to 4, bytes 5 to 7 are padding, and the time starts at byte 8.
struct fmi1EventInfo {
    // False after an event update that was asked for intermediate results means another update is
    // due at the same time.
    fmi1Boolean iterationConverged;
    // The states now stand for other variables, so references read earlier through
    // fmiGetStateValueReferences are stale.
    fmi1Boolean stateValueReferencesChanged;
    // The FMU has set its states anew, so an integrator has to read them again before it goes on.
    fmi1Boolean stateValuesChanged;
    fmi1Boolean terminateSimulation;
    // nextEventTime has a meaning only while this is true.
    fmi1Boolean upcomingTimeEvent;
    fmi1Real nextEventTime;
};

// Common to both interfaces.
typedef const char* fmi1GetVersionTYPE(void);
typedef fmi1Status fmi1SetDebugLoggingTYPE(fmi1Component c, fmi1Boolean loggingOn);
// The get and set functions work on parallel arrays: value[i] belongs to vr[i], and both have nvr
// entries. The caller owns both arrays.
typedef fmi1Status fmi1GetRealTYPE(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                   fmi1Real value[]);
typedef fmi1Status fmi1GetIntegerTYPE(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                      fmi1Integer value[]);
typedef fmi1Status fmi1GetBooleanTYPE(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                      fmi1Boolean value[]);
// Fills in pointers to text that stays the FMU's; copy it before the next call into the FMU, which
// may reuse or free it.
typedef fmi1Status fmi1GetStringTYPE(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                     fmi1String value[]);
typedef fmi1Status fmi1SetRealTYPE(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                   const fmi1Real value[]);
typedef fmi1Status fmi1SetIntegerTYPE(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                      const fmi1Integer value[]);
typedef fmi1Status fmi1SetBooleanTYPE(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                      const fmi1Boolean value[]);
typedef fmi1Status fmi1SetStringTYPE(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                     const fmi1String value[]);

// Co-Simulation.
typedef const char* fmi1GetTypesPlatformTYPE(void);
// The callbacks come by value in the middle of the list, with loggingOn after them, so the
// record's size has to be right for the last argument to arrive. The timeout is in milliseconds.
typedef fmi1Component fmi1InstantiateSlaveTYPE(fmi1String instanceName, fmi1String fmuGUID,
                                               fmi1String fmuLocation, fmi1String mimeType,
                                               fmi1Real timeout, fmi1Boolean visible,
                                               fmi1Boolean interactive,
                                               fmi1CSCallbackFunctions functions,
                                               fmi1Boolean loggingOn);
// tStop counts only when StopTimeDefined is true.
typedef fmi1Status fmi1InitializeSlaveTYPE(fmi1Component c, fmi1Real tStart,
                                           fmi1Boolean StopTimeDefined, fmi1Real tStop);
typedef fmi1Status fmi1TerminateSlaveTYPE(fmi1Component c);
typedef fmi1Status fmi1ResetSlaveTYPE(fmi1Component c);
// Returns no status, so a failure while freeing cannot be reported. It must not be called once the
// FMU has returned fmi1Fatal.
typedef void fmi1FreeSlaveInstanceTYPE(fmi1Component c);
// Three parallel arrays: value[i] is the derivative of order[i] of the input vr[i], where order 1
// is the first derivative by time.
typedef fmi1Status fmi1SetRealInputDerivativesTYPE(fmi1Component c, const fmi1ValueReference vr[],
                                                   size_t nvr, const fmi1Integer order[],
                                                   const fmi1Real value[]);
typedef fmi1Status fmi1GetRealOutputDerivativesTYPE(fmi1Component c, const fmi1ValueReference vr[],
                                                    size_t nvr, const fmi1Integer order[],
                                                    fmi1Real value[]);
// The first time is where the step begins, not where it ends: 0.5 with a size of 0.25 asks the
// slave to go to 0.75. newStep is false when a step is repeated from an earlier communication
// point.
typedef fmi1Status fmi1DoStepTYPE(fmi1Component c, fmi1Real currentCommunicationPoint,
                                  fmi1Real communicationStepSize, fmi1Boolean newStep);
// Applies to a step that returned fmi1Pending and has not finished.
typedef fmi1Status fmi1CancelStepTYPE(fmi1Component c);
// Two statuses are in play: the returned one tells whether the query worked, and *value holds the
// answer. Read *value only after the first has been checked.
typedef fmi1Status fmi1GetStatusTYPE(fmi1Component c, const fmi1StatusKind s, fmi1Status* value);
typedef fmi1Status fmi1GetRealStatusTYPE(fmi1Component c, const fmi1StatusKind s, fmi1Real* value);
typedef fmi1Status fmi1GetIntegerStatusTYPE(fmi1Component c, const fmi1StatusKind s,
                                            fmi1Integer* value);
typedef fmi1Status fmi1GetBooleanStatusTYPE(fmi1Component c, const fmi1StatusKind s,
                                            fmi1Boolean* value);
typedef fmi1Status fmi1GetStringStatusTYPE(fmi1Component c, const fmi1StatusKind s,
                                           fmi1String* value);

// Model Exchange.
typedef const char* fmi1GetModelTypesPlatformTYPE(void);
// Unlike the slave's, this takes no location, MIME type, timeout or window flags, and its callback
// record is the one with three fields.
typedef fmi1Component fmi1InstantiateModelTYPE(fmi1String instanceName, fmi1String GUID,
                                               fmi1MECallbackFunctions functions,
                                               fmi1Boolean loggingOn);
typedef void fmi1FreeModelInstanceTYPE(fmi1Component c);
typedef fmi1Status fmi1SetTimeTYPE(fmi1Component c, fmi1Real time);
typedef fmi1Status fmi1SetContinuousStatesTYPE(fmi1Component c, const fmi1Real x[], size_t nx);
// *callEventUpdate is an output: true asks the importer for an event update before integration
// goes on.
typedef fmi1Status fmi1CompletedIntegratorStepTYPE(fmi1Component c, fmi1Boolean* callEventUpdate);
// relativeTolerance counts only when toleranceControlled is true. The first event information
// comes from this call, so the record has to be looked at before integration starts.
typedef fmi1Status fmi1InitializeTYPE(fmi1Component c, fmi1Boolean toleranceControlled,
                                      fmi1Real relativeTolerance, fmi1EventInfo* eventInfo);
typedef fmi1Status fmi1GetDerivativesTYPE(fmi1Component c, fmi1Real derivatives[], size_t nx);
// An indicator that changes sign between two points marks a state event there. ni is the number of
// indicators and is independent of the number of states.
typedef fmi1Status fmi1GetEventIndicatorsTYPE(fmi1Component c, fmi1Real eventIndicators[],
                                              size_t ni);
// With intermediateResults true the FMU returns after each event iteration, so the caller loops
// until iterationConverged; with false it iterates to the end by itself.
typedef fmi1Status fmi1EventUpdateTYPE(fmi1Component c, fmi1Boolean intermediateResults,
                                       fmi1EventInfo* eventInfo);
typedef fmi1Status fmi1GetContinuousStatesTYPE(fmi1Component c, fmi1Real states[], size_t nx);
// The nominals give the size of each state, for scaling an integrator's absolute tolerances.
typedef fmi1Status fmi1GetNominalContinuousStatesTYPE(fmi1Component c, fmi1Real x_nominal[],
                                                      size_t nx);
// vrx[i] is the reference of state i, or fmi1UndefinedValueReference when the FMU does not
// disclose which variable it is.
typedef fmi1Status fmi1GetStateValueReferencesTYPE(fmi1Component c, fmi1ValueReference vrx[],
                                                   size_t nx);
typedef fmi1Status fmi1TerminateTYPE(fmi1Component c);

} // extern "C"

// Typed, so that a choice between them is an fmi1Boolean too.
inline constexpr fmi1Boolean fmi1True = 1;
inline constexpr fmi1Boolean fmi1False = 0;
// The conversion to unsigned wraps -1 to the largest value, 4294967295 in 32 bits.
inline constexpr fmi1ValueReference fmi1UndefinedValueReference =
    static_cast<fmi1ValueReference>(-1);

// The functions by their names without the prefix and "fmi": those of both
// interfaces, then each interface's own. A library exports all of its
// interface's.
#define COSIM_FMI1_FUNCTIONS(X)                                                                    \
    X(GetVersion)                                                                                  \
    X(SetDebugLogging)                                                                             \
    X(GetReal)                                                                                     \
    X(GetInteger)                                                                                  \
    X(GetBoolean)                                                                                  \
    X(GetString)                                                                                   \
    X(SetReal)                                                                                     \
    X(SetInteger)                                                                                  \
    X(SetBoolean)                                                                                  \
    X(SetString)
// Each name needs a typedef fmi1<name>TYPE above, because users of the lists paste it: Fmi1Binary
// turns DoStep into the member fmi1DoStepTYPE* fmi1DoStep. A name without its typedef does not
// compile there.
#define COSIM_FMI1_CS_FUNCTIONS(X)                                                                 \
    X(GetTypesPlatform)                                                                            \
    X(InstantiateSlave)                                                                            \
    X(InitializeSlave)                                                                             \
    X(TerminateSlave)                                                                              \
    X(ResetSlave)                                                                                  \
    X(FreeSlaveInstance)                                                                           \
    X(SetRealInputDerivatives)                                                                     \
    X(GetRealOutputDerivatives)                                                                    \
    X(DoStep)                                                                                      \
    X(CancelStep)                                                                                  \
    X(GetStatus)                                                                                   \
    X(GetRealStatus)                                                                               \
    X(GetIntegerStatus)                                                                            \
    X(GetBooleanStatus)                                                                            \
    X(GetStringStatus)
// The types platform is asked for under a different name in each interface, which is why neither
// name is in the common list.
#define COSIM_FMI1_ME_FUNCTIONS(X)                                                                 \
    X(GetModelTypesPlatform)                                                                       \
    X(InstantiateModel)                                                                            \
    X(FreeModelInstance)                                                                           \
    X(SetTime)                                                                                     \
    X(SetContinuousStates)                                                                         \
    X(CompletedIntegratorStep)                                                                     \
    X(Initialize)                                                                                  \
    X(GetDerivatives)                                                                              \
    X(GetEventIndicators)                                                                          \
    X(EventUpdate)                                                                                 \
    X(GetContinuousStates)                                                                         \
    X(GetNominalContinuousStates)                                                                  \
    X(GetStateValueReferences)                                                                     \
    X(Terminate)

// A mismatch here compiles everywhere and corrupts at run time.
static_assert(sizeof(fmi1Boolean) == 1, "fmi1Boolean is one byte");
// The FMU walks arrays of references in steps of its own width, so another size here would give it
// wrong references from the second entry on.
static_assert(sizeof(fmi1ValueReference) == 4, "a value reference is 32 bits");
static_assert(sizeof(fmi1Status) == sizeof(int), "fmi1Status is an int");
// 5 + 3 + 8 = 16 bytes.
static_assert(sizeof(fmi1EventInfo) == 16, "fmi1EventInfo: five bytes, padding, a double");
static_assert(offsetof(fmi1EventInfo, nextEventTime) == 8, "nextEventTime at offset 8");
// By-value records have to agree in size with the FMU's, down to the last field.
static_assert(sizeof(fmi1MECallbackFunctions) == 3 * sizeof(void*), "three pointers");
static_assert(sizeof(fmi1CSCallbackFunctions) == 4 * sizeof(void*), "four pointers");

#endif // COSIM_FMI_FMI1_TYPES_H
