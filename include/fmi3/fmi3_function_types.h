/* The FMI 3.0 function types: for each function F of the standard, FTYPE is
 * its function type (not a pointer type), so that an importer declares
 * `FTYPE* F` and resolves the symbol into a correctly typed pointer. */
#ifndef HALLBLOCK_FMI3_FUNCTION_TYPES_H
#define HALLBLOCK_FMI3_FUNCTION_TYPES_H

#include "fmi3_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Common functions: version and logging */
typedef const char* fmi3GetVersionTYPE(void);
/* The name matters as much as the signature: fmi3_functions.h builds name##TYPE from the function
   list, so a typedef renamed without its list entry stops that header compiling. Array parameters
   decay to pointers, which is why the length of categories travels as nCategories. */
typedef fmi3Status fmi3SetDebugLoggingTYPE(fmi3Instance instance, fmi3Boolean loggingOn,
                                           size_t nCategories, const fmi3String categories[]);

/* Creating and destroying instances */
typedef fmi3Instance fmi3InstantiateModelExchangeTYPE(fmi3String instanceName,
                                                      fmi3String instantiationToken,
                                                      fmi3String resourcePath, fmi3Boolean visible,
                                                      fmi3Boolean loggingOn,
                                                      fmi3InstanceEnvironment instanceEnvironment,
                                                      fmi3LogMessageCallback logMessage);
/* Four fmi3Boolean arguments stand side by side here. Since the compiler compares only types, a
   definition or a call that swaps eventModeUsed with earlyReturnAllowed still builds, so their
   order has to be checked by eye. With eventModeUsed false the importer handles no events for the
   instance and does not enter Event Mode. Failure is reported by a null instance, as no status is
   returned. */
typedef fmi3Instance fmi3InstantiateCoSimulationTYPE(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath,
    fmi3Boolean visible, fmi3Boolean loggingOn, fmi3Boolean eventModeUsed,
    fmi3Boolean earlyReturnAllowed, const fmi3ValueReference requiredIntermediateVariables[],
    size_t nRequiredIntermediateVariables, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3IntermediateUpdateCallback intermediateUpdate);
/* Unlike clockUpdate, which receives the environment, the two preemption callbacks take no
   arguments and so cannot tell which instance called. They also share one pointer type, void
   (*)(void), so passing them in the wrong order compiles and would unlock where a lock is meant. */
typedef fmi3Instance fmi3InstantiateScheduledExecutionTYPE(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath,
    fmi3Boolean visible, fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3ClockUpdateCallback clockUpdate,
    fmi3LockPreemptionCallback lockPreemption, fmi3UnlockPreemptionCallback unlockPreemption);
/* The handle is passed by value and there is no status: the caller's own copy keeps its old value
   after the call and must not be used again. */
typedef void fmi3FreeInstanceTYPE(fmi3Instance instance);

/* Initialization, events, termination, reset */
typedef fmi3Status fmi3EnterInitializationModeTYPE(fmi3Instance instance,
                                                   fmi3Boolean toleranceDefined,
                                                   fmi3Float64 tolerance, fmi3Float64 startTime,
                                                   fmi3Boolean stopTimeDefined,
                                                   fmi3Float64 stopTime);
/* Ends what fmi3EnterInitializationMode began. The mode that follows depends on the interface
   type: Model Exchange goes on to Event Mode, and Co-Simulation does so only if it was
   instantiated with eventModeUsed true, otherwise to Step Mode. */
typedef fmi3Status fmi3ExitInitializationModeTYPE(fmi3Instance instance);
/* Reached from Continuous-Time Mode, or from Step Mode when eventModeUsed was true. The importer
   then repeats fmi3UpdateDiscreteStates before it leaves the mode again. */
typedef fmi3Status fmi3EnterEventModeTYPE(fmi3Instance instance);
/* Ends the simulation run but releases nothing: the instance still has to go through
   fmi3FreeInstance, or through fmi3Reset to be used for another run. */
typedef fmi3Status fmi3TerminateTYPE(fmi3Instance instance);
/* Takes the instance back to where it stood after instantiation, so a new run must set its start
   values and pass through Initialization Mode again. The handle itself stays valid. */
typedef fmi3Status fmi3ResetTYPE(fmi3Instance instance);

/* Getting and setting values: one getter and one setter per element type */
#define HALLBLOCK_FMI3_ACCESS_TYPES(T, E)                                                          \
    typedef fmi3Status fmi3Get##T##TYPE(fmi3Instance instance,                                     \
                                        const fmi3ValueReference valueReferences[],                \
                                        size_t nValueReferences, E values[], size_t nValues);      \
    typedef fmi3Status fmi3Set##T##TYPE(                                                           \
        fmi3Instance instance, const fmi3ValueReference valueReferences[],                         \
        size_t nValueReferences, const E values[], size_t nValues);
/* Each line makes two typedefs, 24 in all: T = Float32 and E = fmi3Float32 give fmi3GetFloat32TYPE
   and fmi3SetFloat32TYPE. T must therefore match the spelling in the function list. nValues is
   counted apart from nValueReferences because a variable may be an array: one scalar and one array
   of 3 elements make nValueReferences 2 and nValues 4, with the elements laid out one after
   another in the order of the references. Binary and Clock stay outside the macro because their
   parameter lists differ. */
HALLBLOCK_FMI3_ACCESS_TYPES(Float32, fmi3Float32)
HALLBLOCK_FMI3_ACCESS_TYPES(Float64, fmi3Float64)
HALLBLOCK_FMI3_ACCESS_TYPES(Int8, fmi3Int8)
HALLBLOCK_FMI3_ACCESS_TYPES(UInt8, fmi3UInt8)
HALLBLOCK_FMI3_ACCESS_TYPES(Int16, fmi3Int16)
HALLBLOCK_FMI3_ACCESS_TYPES(UInt16, fmi3UInt16)
HALLBLOCK_FMI3_ACCESS_TYPES(Int32, fmi3Int32)
HALLBLOCK_FMI3_ACCESS_TYPES(UInt32, fmi3UInt32)
HALLBLOCK_FMI3_ACCESS_TYPES(Int64, fmi3Int64)
HALLBLOCK_FMI3_ACCESS_TYPES(UInt64, fmi3UInt64)
HALLBLOCK_FMI3_ACCESS_TYPES(Boolean, fmi3Boolean)
HALLBLOCK_FMI3_ACCESS_TYPES(String, fmi3String)
#undef HALLBLOCK_FMI3_ACCESS_TYPES

typedef fmi3Status fmi3GetBinaryTYPE(fmi3Instance instance,
                                     const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, size_t valueSizes[],
                                     fmi3Binary values[], size_t nValues);
/* valueSizes is const here because the importer supplies the lengths, whereas the getter fills
   them in. It runs parallel to values, so both hold nValues entries: two values of 3 and 0 bytes
   are passed with valueSizes {3, 0} and nValues 2. */
typedef fmi3Status fmi3SetBinaryTYPE(fmi3Instance instance,
                                     const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, const size_t valueSizes[],
                                     const fmi3Binary values[], size_t nValues);
/* There is no nValues: a clock is a scalar, so values holds exactly nValueReferences entries.
   fmi3Clock and fmi3Boolean are both bool, so the compiler does not notice if one is used for the
   other. */
typedef fmi3Status fmi3GetClockTYPE(fmi3Instance instance,
                                    const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, fmi3Clock values[]);
/* values[i] belongs to valueReferences[i]. For three references, {true, false, true} activates the
   first and the third clock. Only the const on values sets this type apart from that of the
   getter. */
typedef fmi3Status fmi3SetClockTYPE(fmi3Instance instance,
                                    const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3Clock values[]);

/* Variable dependencies */
typedef fmi3Status fmi3GetNumberOfVariableDependenciesTYPE(fmi3Instance instance,
                                                           fmi3ValueReference valueReference,
                                                           size_t* nDependencies);
/* The importer asks for nDependencies first and allocates four arrays of that length, which are
   read in parallel. Entry k says that element elementIndicesOfDependent[k] of the dependent
   variable depends on element elementIndicesOfIndependents[k] of independents[k], in the way
   dependencyKinds[k] names. Element indices count from 1, and 0 stands for all elements of the
   variable. The same independent can thus appear in several entries, and nDependencies is not a
   number of variables. */
typedef fmi3Status fmi3GetVariableDependenciesTYPE(
    fmi3Instance instance, fmi3ValueReference dependent, size_t elementIndicesOfDependent[],
    fmi3ValueReference independents[], size_t elementIndicesOfIndependents[],
    fmi3DependencyKind dependencyKinds[], size_t nDependencies);

/* FMU state */
typedef fmi3Status fmi3GetFMUStateTYPE(fmi3Instance instance, fmi3FMUState* FMUState);
/* Takes the state by value, while the getter and the free function take its address. fmi3FMUState
   is void*, to which a pointer to it converts silently, so passing &state here by mistake
   compiles. The state stays owned by the importer and can be restored more than once. */
typedef fmi3Status fmi3SetFMUStateTYPE(fmi3Instance instance, fmi3FMUState FMUState);
/* Takes the address of the handle so that the function can set it to null after releasing the
   state, which keeps the importer from using it again. */
typedef fmi3Status fmi3FreeFMUStateTYPE(fmi3Instance instance, fmi3FMUState* FMUState);
/* Comes before fmi3SerializeFMUState: the importer needs the byte count to allocate the buffer.
   The result goes through a pointer because the return value is taken by the status. */
typedef fmi3Status fmi3SerializedFMUStateSizeTYPE(fmi3Instance instance, fmi3FMUState FMUState,
                                                  size_t* size);
/* The buffer belongs to the importer and size is its length in bytes, as reported for this same
   state. Serializing does not consume the state, which still has to be freed. */
typedef fmi3Status fmi3SerializeFMUStateTYPE(fmi3Instance instance, fmi3FMUState FMUState,
                                             fmi3Byte serializedState[], size_t size);
/* Builds a new state from the bytes but does not put it into effect: the importer has to pass it
   to fmi3SetFMUState for that, and free it afterwards like one obtained from fmi3GetFMUState. */
typedef fmi3Status fmi3DeserializeFMUStateTYPE(fmi3Instance instance,
                                               const fmi3Byte serializedState[], size_t size,
                                               fmi3FMUState* FMUState);

/* Partial derivatives */
typedef fmi3Status
fmi3GetDirectionalDerivativeTYPE(fmi3Instance instance, const fmi3ValueReference unknowns[],
                                 size_t nUnknowns, const fmi3ValueReference knowns[],
                                 size_t nKnowns, const fmi3Float64 seed[], size_t nSeed,
                                 fmi3Float64 sensitivity[], size_t nSensitivity);
/* The parameter list equals that of the directional derivative, so both names denote one type and
   no type check can tell the functions apart. What differs is the lengths. For 2 scalar unknowns
   and 3 scalar knowns the directional form takes a seed of 3 and gives a sensitivity of 2, being
   the Jacobian times the seed; the adjoint form takes a seed of 2 and gives 3, being the
   transposed Jacobian times the seed. */
typedef fmi3Status fmi3GetAdjointDerivativeTYPE(fmi3Instance instance,
                                                const fmi3ValueReference unknowns[],
                                                size_t nUnknowns, const fmi3ValueReference knowns[],
                                                size_t nKnowns, const fmi3Float64 seed[],
                                                size_t nSeed, fmi3Float64 sensitivity[],
                                                size_t nSensitivity);

/* Configuration mode */
typedef fmi3Status fmi3EnterConfigurationModeTYPE(fmi3Instance instance);
/* Structural parameters set in this mode can change array sizes, so after leaving it the importer
   has to work out nValues afresh and ask again for the numbers of states and event indicators. */
typedef fmi3Status fmi3ExitConfigurationModeTYPE(fmi3Instance instance);

/* Clocks: intervals, shifts, discrete states */
typedef fmi3Status fmi3GetIntervalDecimalTYPE(fmi3Instance instance,
                                              const fmi3ValueReference valueReferences[],
                                              size_t nValueReferences, fmi3Float64 intervals[],
                                              fmi3IntervalQualifier qualifiers[]);
/* The interval is counters[i] / resolutions[i] in seconds. A third of a second is exact as 1 and
   3, which an fmi3Float64 cannot hold. Where qualifiers[i] is fmi3IntervalNotYetKnown, the pair at
   i carries no usable interval. */
typedef fmi3Status fmi3GetIntervalFractionTYPE(fmi3Instance instance,
                                               const fmi3ValueReference valueReferences[],
                                               size_t nValueReferences, fmi3UInt64 counters[],
                                               fmi3UInt64 resolutions[],
                                               fmi3IntervalQualifier qualifiers[]);
/* A shift is the delay before the first tick of a clock, in seconds. There are no qualifiers, in
   contrast to the interval getters. */
typedef fmi3Status fmi3GetShiftDecimalTYPE(fmi3Instance instance,
                                           const fmi3ValueReference valueReferences[],
                                           size_t nValueReferences, fmi3Float64 shifts[]);
/* Counters 5 with resolution 1000 mean a shift of 0.005 s. The two output arrays have the same
   type, so exchanging them compiles and yields the reciprocal. */
typedef fmi3Status fmi3GetShiftFractionTYPE(fmi3Instance instance,
                                            const fmi3ValueReference valueReferences[],
                                            size_t nValueReferences, fmi3UInt64 counters[],
                                            fmi3UInt64 resolutions[]);
/* The direction is reversed from the getter: the importer states the intervals, hence the const
   array and the absence of qualifiers. */
typedef fmi3Status fmi3SetIntervalDecimalTYPE(fmi3Instance instance,
                                              const fmi3ValueReference valueReferences[],
                                              size_t nValueReferences,
                                              const fmi3Float64 intervals[]);
/* Both arrays hold nValueReferences entries. Counter 10 with resolution 1000 sets 0.01 s exactly,
   with no rounding to binary floating point. A resolution of 0 has no meaning as a divisor. */
typedef fmi3Status fmi3SetIntervalFractionTYPE(fmi3Instance instance,
                                               const fmi3ValueReference valueReferences[],
                                               size_t nValueReferences, const fmi3UInt64 counters[],
                                               const fmi3UInt64 resolutions[]);
/* Has the same function type as fmi3SetIntervalDecimal, so a mix-up between interval and shift is
   not caught by the compiler. */
typedef fmi3Status fmi3SetShiftDecimalTYPE(fmi3Instance instance,
                                           const fmi3ValueReference valueReferences[],
                                           size_t nValueReferences, const fmi3Float64 shifts[]);
/* Shares its function type with fmi3SetIntervalFraction in the same way; only the name says that
   the quotient is a shift. */
typedef fmi3Status fmi3SetShiftFractionTYPE(fmi3Instance instance,
                                            const fmi3ValueReference valueReferences[],
                                            size_t nValueReferences, const fmi3UInt64 counters[],
                                            const fmi3UInt64 resolutions[]);
/* Evaluates the discrete states within an event without ending the current event iteration, which
   lets an importer iterate over connected instances before it calls fmi3UpdateDiscreteStates. */
typedef fmi3Status fmi3EvaluateDiscreteStatesTYPE(fmi3Instance instance);
/* Five flags and a time come back through pointers. The importer repeats the call while
   discreteStatesNeedUpdate is true and leaves Event Mode only when it is false. The two flags on
   continuous states tell it to read the nominals or the state values again before integrating.
   nextEventTime has a meaning only if nextEventTimeDefined is true. The flags are one byte wide,
   so an importer must not hand over the address of an int. */
typedef fmi3Status fmi3UpdateDiscreteStatesTYPE(
    fmi3Instance instance, fmi3Boolean* discreteStatesNeedUpdate, fmi3Boolean* terminateSimulation,
    fmi3Boolean* nominalsOfContinuousStatesChanged, fmi3Boolean* valuesOfContinuousStatesChanged,
    fmi3Boolean* nextEventTimeDefined, fmi3Float64* nextEventTime);

/* Model Exchange */
typedef fmi3Status fmi3EnterContinuousTimeModeTYPE(fmi3Instance instance);
/* noSetFMUStatePriorToCurrentPoint is an input, a promise that the importer will not go back
   before this point, so that older history can be dropped. The two pointers are answers:
   enterEventMode asks the importer to call fmi3EnterEventMode, and terminateSimulation asks it to
   stop. */
typedef fmi3Status fmi3CompletedIntegratorStepTYPE(fmi3Instance instance,
                                                   fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                                   fmi3Boolean* enterEventMode,
                                                   fmi3Boolean* terminateSimulation);
/* Sets the independent variable for Model Exchange, where the importer's solver drives time. In
   Co-Simulation time advances through fmi3DoStep instead. */
typedef fmi3Status fmi3SetTimeTYPE(fmi3Instance instance, fmi3Float64 time);
/* nContinuousStates must be the number reported by fmi3GetNumberOfContinuousStates. It counts
   elements, so a state variable that is an array of 3 contributes 3. */
typedef fmi3Status fmi3SetContinuousStatesTYPE(fmi3Instance instance,
                                               const fmi3Float64 continuousStates[],
                                               size_t nContinuousStates);
/* derivatives[i] is the time derivative of continuousStates[i], so both arrays share one order and
   one length. The values hold for the time and states set last. */
typedef fmi3Status fmi3GetContinuousStateDerivativesTYPE(fmi3Instance instance,
                                                         fmi3Float64 derivatives[],
                                                         size_t nContinuousStates);
/* A change of sign in an indicator between two solver points marks a state event, which the
   importer then locates in time. The array length comes from fmi3GetNumberOfEventIndicators, not
   from the number of states. */
typedef fmi3Status fmi3GetEventIndicatorsTYPE(fmi3Instance instance, fmi3Float64 eventIndicators[],
                                              size_t nEventIndicators);
/* Needed besides the setter because an event can change the states: when fmi3UpdateDiscreteStates
   reports valuesOfContinuousStatesChanged, the solver must restart from the values read here. */
typedef fmi3Status fmi3GetContinuousStatesTYPE(fmi3Instance instance,
                                               fmi3Float64 continuousStates[],
                                               size_t nContinuousStates);
/* A nominal gives the magnitude of a state, by which a solver scales its absolute tolerance: the
   same relative error allows a far larger deviation at nominal 100000 than at 1. Read them again
   when nominalsOfContinuousStatesChanged is reported. */
typedef fmi3Status fmi3GetNominalsOfContinuousStatesTYPE(fmi3Instance instance,
                                                         fmi3Float64 nominals[],
                                                         size_t nContinuousStates);
/* Gives the length for the eventIndicators array. It is queried at run time because it can depend
   on structural parameters. */
typedef fmi3Status fmi3GetNumberOfEventIndicatorsTYPE(fmi3Instance instance,
                                                      size_t* nEventIndicators);
/* Gives the shared length of the arrays for states, derivatives and nominals, so it has to be
   known before they are allocated. */
typedef fmi3Status fmi3GetNumberOfContinuousStatesTYPE(fmi3Instance instance,
                                                       size_t* nContinuousStates);

/* Co-Simulation */
typedef fmi3Status fmi3EnterStepModeTYPE(fmi3Instance instance);
/* orders has one entry per reference, while values has one per element: for a scalar and an array
   of 3, orders holds 2 entries and values 4. Order 1 is the first time derivative; order 0, the
   value itself, is read with the ordinary getter. */
typedef fmi3Status fmi3GetOutputDerivativesTYPE(fmi3Instance instance,
                                                const fmi3ValueReference valueReferences[],
                                                size_t nValueReferences, const fmi3Int32 orders[],
                                                fmi3Float64 values[], size_t nValues);
/* Differs from fmi2DoStep in the four outputs, which let a step end before the interval does. With
   a communication point of 1.0, a step size of 0.5 and a stop at 1.2, earlyReturn is true and
   lastSuccessfulTime is 1.2, and the next step has to start from 1.2 rather than 1.5. An importer
   must therefore read lastSuccessfulTime and not rely on the sum alone. eventHandlingNeeded asks
   it to enter Event Mode before the next step. */
typedef fmi3Status fmi3DoStepTYPE(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                                  fmi3Float64 communicationStepSize,
                                  fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                  fmi3Boolean* eventHandlingNeeded,
                                  fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn,
                                  fmi3Float64* lastSuccessfulTime);

/* Scheduled Execution */
typedef fmi3Status fmi3ActivateModelPartitionTYPE(fmi3Instance instance,
                                                  fmi3ValueReference clockReference,
                                                  fmi3Float64 activationTime);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* The 75 functions an FMI 3.0 hallblock binary exports, in one list, for code
 * that must name each of them: X(name) is expanded once per function. The
 * standard requires all of them in every binary, those of Model Exchange and
 * Scheduled Execution included. */
#define HALLBLOCK_FMI3_FUNCTIONS(X)                                                                \
    X(fmi3GetVersion)                                                                              \
    X(fmi3SetDebugLogging)                                                                         \
    X(fmi3InstantiateModelExchange)                                                                \
    X(fmi3InstantiateCoSimulation)                                                                 \
    X(fmi3InstantiateScheduledExecution)                                                           \
    X(fmi3FreeInstance)                                                                            \
    X(fmi3EnterInitializationMode)                                                                 \
    X(fmi3ExitInitializationMode)                                                                  \
    X(fmi3EnterEventMode)                                                                          \
    X(fmi3Terminate)                                                                               \
    X(fmi3Reset)                                                                                   \
    X(fmi3GetFloat32)                                                                              \
    X(fmi3GetFloat64)                                                                              \
    X(fmi3GetInt8)                                                                                 \
    X(fmi3GetUInt8)                                                                                \
    X(fmi3GetInt16)                                                                                \
    X(fmi3GetUInt16)                                                                               \
    X(fmi3GetInt32)                                                                                \
    X(fmi3GetUInt32)                                                                               \
    X(fmi3GetInt64)                                                                                \
    X(fmi3GetUInt64)                                                                               \
    X(fmi3GetBoolean)                                                                              \
    X(fmi3GetString)                                                                               \
    X(fmi3GetBinary)                                                                               \
    X(fmi3GetClock)                                                                                \
    X(fmi3SetFloat32)                                                                              \
    X(fmi3SetFloat64)                                                                              \
    X(fmi3SetInt8)                                                                                 \
    X(fmi3SetUInt8)                                                                                \
    X(fmi3SetInt16)                                                                                \
    X(fmi3SetUInt16)                                                                               \
    X(fmi3SetInt32)                                                                                \
    X(fmi3SetUInt32)                                                                               \
    X(fmi3SetInt64)                                                                                \
    X(fmi3SetUInt64)                                                                               \
    X(fmi3SetBoolean)                                                                              \
    X(fmi3SetString)                                                                               \
    X(fmi3SetBinary)                                                                               \
    X(fmi3SetClock)                                                                                \
    X(fmi3GetNumberOfVariableDependencies)                                                         \
    X(fmi3GetVariableDependencies)                                                                 \
    X(fmi3GetFMUState)                                                                             \
    X(fmi3SetFMUState)                                                                             \
    X(fmi3FreeFMUState)                                                                            \
    X(fmi3SerializedFMUStateSize)                                                                  \
    X(fmi3SerializeFMUState)                                                                       \
    X(fmi3DeserializeFMUState)                                                                     \
    X(fmi3GetDirectionalDerivative)                                                                \
    X(fmi3GetAdjointDerivative)                                                                    \
    X(fmi3EnterConfigurationMode)                                                                  \
    X(fmi3ExitConfigurationMode)                                                                   \
    X(fmi3GetIntervalDecimal)                                                                      \
    X(fmi3GetIntervalFraction)                                                                     \
    X(fmi3GetShiftDecimal)                                                                         \
    X(fmi3GetShiftFraction)                                                                        \
    X(fmi3SetIntervalDecimal)                                                                      \
    X(fmi3SetIntervalFraction)                                                                     \
    X(fmi3SetShiftDecimal)                                                                         \
    X(fmi3SetShiftFraction)                                                                        \
    X(fmi3EvaluateDiscreteStates)                                                                  \
    X(fmi3UpdateDiscreteStates)                                                                    \
    X(fmi3EnterContinuousTimeMode)                                                                 \
    X(fmi3CompletedIntegratorStep)                                                                 \
    X(fmi3SetTime)                                                                                 \
    X(fmi3SetContinuousStates)                                                                     \
    X(fmi3GetContinuousStateDerivatives)                                                           \
    X(fmi3GetEventIndicators)                                                                      \
    X(fmi3GetContinuousStates)                                                                     \
    X(fmi3GetNominalsOfContinuousStates)                                                           \
    X(fmi3GetNumberOfEventIndicators)                                                              \
    X(fmi3GetNumberOfContinuousStates)                                                             \
    X(fmi3EnterStepMode)                                                                           \
    X(fmi3GetOutputDerivatives)                                                                    \
    X(fmi3DoStep)                                                                                  \
    X(fmi3ActivateModelPartition)

#endif /* HALLBLOCK_FMI3_FUNCTION_TYPES_H */
