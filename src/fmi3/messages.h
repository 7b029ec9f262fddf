// Every message the FMI 3.0 library sends, as a constant printf format: text
// from outside (a token, a category name) is only ever an argument. Where a
// refusal is one of the FMI 2.0 library's, it has the same words.
#ifndef HALLBLOCK_FMI3_MESSAGES_H
#define HALLBLOCK_FMI3_MESSAGES_H

#include "shared/messages.h"

namespace hallblock::fmi3::messages {

// Instantiation
using shared::missingInstanceName;
constexpr char missingToken[] = "fmi3InstantiateCoSimulation: Missing instantiation token.";
constexpr char wrongToken[] =
    "fmi3InstantiateCoSimulation: Wrong instantiation token %s. Expected %s.";
constexpr char eventModeUsed[] =
    "fmi3InstantiateCoSimulation: The FMU has no event mode; eventModeUsed must be false.";
constexpr char intermediateVariables[] =
    "fmi3InstantiateCoSimulation: No variable can be accessed during an intermediate update.";
constexpr char outOfMemoryInstance[] =
    "fmi3InstantiateCoSimulation: Out of memory while allocating model instance";
constexpr char outOfMemoryName[] =
    "fmi3InstantiateCoSimulation: Out of memory while allocating instance name";
constexpr char outOfMemoryPath[] =
    "fmi3InstantiateCoSimulation: Out of memory while allocating resource path";
using shared::modelExchange;
constexpr char scheduledExecution[] =
    "FMU can only be used for Co-Simulation, not for Scheduled Execution";

// The calling sequence and the arguments
constexpr char notAllowed[] = "%s is not allowed in the state %s.";
constexpr char missingArray[] = "%s: A required array is null.";
constexpr char unknownCategory[] = "fmi3SetDebugLogging: Unknown log category %s.";
constexpr char startTime[] = "fmi3EnterInitializationMode: The start time %g is not finite.";

// Variable access
constexpr char unknownReference[] = "%s: Unknown value reference %u.";
constexpr char countMismatch[] = "%s: %zu values for %zu value references.";
constexpr char notSettable[] = "%s: %s cannot be set in the state %s.";
constexpr char readAfterSet[] =
    "%s: Values cannot be read after a value was set and before the next fmi3DoStep.";
constexpr char noVariableOfType[] = "%s: The model has no variable of this type.";

// The communication step
constexpr char stepSize[] = "fmi3DoStep: The communication step size %g is not positive.";
using shared::stopTime;
using shared::unreachable;

// What the model does not offer
constexpr char noEventMode[] = "%s: The FMU has no event mode.";
constexpr char noConfiguration[] = "%s: The FMU has no structural parameters.";
constexpr char noFmuState[] = "%s: The FMU cannot get or set its state.";
constexpr char noDerivatives[] = "%s: The FMU provides no derivatives.";
constexpr char noDependencies[] = "%s: The FMU provides no variable dependencies.";
constexpr char noClocks[] = "%s: The FMU has no clocks.";
constexpr char coSimulationOnly[] = "%s: The FMU can only be used for Co-Simulation.";

} // namespace hallblock::fmi3::messages

#endif // HALLBLOCK_FMI3_MESSAGES_H
