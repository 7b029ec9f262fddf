// The refusals of fmi2Instantiate and fmi2DoStep: one table that names each
// refusal and holds the message it is logged with. The library logs from it,
// and the documentation, the tests and the fuzz targets read it; no message
// is written anywhere else, but for the texts the FMI 3.0 library sends too,
// which come from shared/messages.h.
#ifndef HALLBLOCK_FMI_MESSAGES_H
#define HALLBLOCK_FMI_MESSAGES_H

#include "shared/messages.h"

namespace hallblock {

namespace detail {
// The step refusals' formats, with their line end.
inline constexpr auto stopTimeLine = shared::withLineEnd(shared::stopTime);
inline constexpr auto unreachableLine = shared::withLineEnd(shared::unreachable);
} // namespace detail

// Numbered from 0 without gaps, in the order the calls test their conditions.
enum class Refusal : unsigned {
    missingInstanceName = 0,
    missingMemoryCallback,
    missingGuid,
    wrongGuid,
    outOfMemoryForInstance,
    outOfMemoryForName,
    notCoSimulation,
    stopTimeExceeded,
    unreachableIntervalEnd,
};

constexpr unsigned refusalCount = 9;

// The first argument the logger receives.
enum class LoggedEnvironment { null, componentEnvironment };
// The instance name the logger receives: "?", the one given to fmi2Instantiate,
// or the model identifier.
enum class LoggedName { questionMark, instanceName, modelName };

struct RefusalMessage {
    Refusal refusal;
    const char* function; // the FMI call that refuses
    const char* condition;
    LoggedEnvironment environment;
    LoggedName name;
    // A constant printf format; what comes from outside is only an argument.
    const char* format;
    const char* arguments; // what the format's conversions stand for, or ""
};

constexpr RefusalMessage refusalMessages[refusalCount] = {
    {Refusal::missingInstanceName, "fmi2Instantiate", "the instance name is null or empty",
     LoggedEnvironment::null, LoggedName::questionMark, shared::missingInstanceName, ""},
    {Refusal::missingMemoryCallback, "fmi2Instantiate", "allocateMemory or freeMemory is null",
     LoggedEnvironment::componentEnvironment, LoggedName::instanceName,
     "fmi2Instantiate: Missing memory callback function.", ""},
    {Refusal::missingGuid, "fmi2Instantiate", "the GUID is null or empty",
     LoggedEnvironment::componentEnvironment, LoggedName::instanceName,
     "fmi2Instantiate: Missing GUID.", ""},
    {Refusal::wrongGuid, "fmi2Instantiate",
     "the GUID is not the one of the model description (compared whole and case-sensitively)",
     LoggedEnvironment::null, LoggedName::instanceName,
     "fmi2Instantiate: Wrong GUID %s. Expected %s.", "the given GUID, the expected GUID"},
    {Refusal::outOfMemoryForInstance, "fmi2Instantiate", "the instance record cannot be allocated",
     LoggedEnvironment::componentEnvironment, LoggedName::instanceName,
     "fmi2Instantiate: Out of memory while allocating model instance", ""},
    {Refusal::outOfMemoryForName, "fmi2Instantiate",
     "the copy of the instance name cannot be allocated", LoggedEnvironment::componentEnvironment,
     LoggedName::instanceName, "fmi2Instantiate: Out of memory while allocating instance name", ""},
    {Refusal::notCoSimulation, "fmi2Instantiate", "the type is not fmi2CoSimulation",
     LoggedEnvironment::null, LoggedName::instanceName, shared::modelExchange, ""},
    {Refusal::stopTimeExceeded, "fmi2DoStep",
     "a step is due while the clock is past the stop time set in fmi2SetupExperiment",
     LoggedEnvironment::null, LoggedName::modelName, detail::stopTimeLine.text,
     "the clock, the stop time"},
    {Refusal::unreachableIntervalEnd, "fmi2DoStep",
     "the interval end is infinite or lies where adding the step no longer moves the clock, "
     "and no stop time comes first",
     LoggedEnvironment::null, LoggedName::modelName, detail::unreachableLine.text,
     "the interval end, the clock"},
};

constexpr const RefusalMessage& refusalMessage(Refusal refusal) {
    return refusalMessages[static_cast<unsigned>(refusal)];
}

// The format a refusal is logged with.
constexpr const char* messageFormat(Refusal refusal) {
    return refusalMessage(refusal).format;
}

namespace detail {
constexpr bool refusalsMatchIndices() {
    for (unsigned i = 0; i < refusalCount; ++i) {
        if (static_cast<unsigned>(refusalMessages[i].refusal) != i) {
            return false;
        }
    }
    return true;
}
} // namespace detail

static_assert(static_cast<unsigned>(Refusal::unreachableIntervalEnd) + 1 == refusalCount,
              "every refusal has an entry");
static_assert(detail::refusalsMatchIndices(), "entry i of the table describes refusal i");

} // namespace hallblock

#endif // HALLBLOCK_FMI_MESSAGES_H
