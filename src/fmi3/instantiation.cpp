// Creating, resetting and releasing instances: the checks of the importer's
// arguments and the session, the same for every model of ours; the record and
// its model come from the library's newInstance and startAfresh.
#include "fmi3/instantiation.h"

#include "fmi3/calling_sequence.h"
#include "fmi3/fmi3_functions.h"

using hallblock::fmi3::Category;
using hallblock::fmi3::Logger;
namespace messages = hallblock::fmi3::messages;

namespace {

Logger loggerFor(fmi3Boolean loggingOn, fmi3InstanceEnvironment environment,
                 fmi3LogMessageCallback logMessage) {
    Logger logger;
    logger.callback = logMessage;
    logger.environment = environment;
    for (bool& enabled : logger.enabled) {
        enabled = loggingOn;
    }
    return logger;
}

bool blank(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') {
            return false;
        }
    }
    return true;
}

// A copy of the text in a block of its own, or null without memory.
char* copyOf(const char* text) {
    const size_t size = strlen(text) + 1;
    auto* copy = static_cast<char*>(hallblock::fmi3::allocateBlock(size));
    if (copy != nullptr) {
        memcpy(copy, text, size);
    }
    return copy;
}

// The checks every interface type would make: a name, and the token of the
// model description. The token is compared whole and case-sensitively.
bool acceptable(const Logger& logger, fmi3String instanceName, fmi3String instantiationToken) {
    if (instanceName == nullptr || blank(instanceName)) {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError,
                                    messages::missingInstanceName);
        return false;
    }
    if (instantiationToken == nullptr || instantiationToken[0] == '\0') {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError,
                                    messages::missingToken);
        return false;
    }
    const char* expected = hallblock::fmi3::expectedToken();
    if (strcmp(instantiationToken, expected) != 0) {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError,
                                    messages::wrongToken, instantiationToken, expected);
        return false;
    }
    return true;
}

// An interface the models do not offer: checked as the others, then refused.
fmi3Instance refuseInterface(fmi3String instanceName, fmi3String instantiationToken,
                             fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment,
                             fmi3LogMessageCallback logMessage, const char* message) {
    const Logger logger = loggerFor(loggingOn, instanceEnvironment, logMessage);
    if (acceptable(logger, instanceName, instantiationToken)) {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError, "%s", message);
    }
    return nullptr;
}

} // namespace

namespace hallblock::fmi3 {

bool openSession(Session* session, const Logger& logger, fmi3String instanceName,
                 fmi3String resourcePath) {
    session->logger = logger;
    session->instanceName = copyOf(instanceName);
    const char* missing = nullptr;
    if (session->instanceName == nullptr) {
        missing = messages::outOfMemoryName;
    } else if (resourcePath != nullptr) {
        // A native path, kept as the importer gave it: FMI 3.0 passes no URI.
        session->resourcePath = copyOf(resourcePath);
        if (session->resourcePath == nullptr) {
            missing = messages::outOfMemoryPath;
        }
    }
    if (missing != nullptr) {
        closeSession(session);
        logMessage(logger, fmi3Error, Category::logStatusError, "%s", missing);
        return false;
    }
    return true;
}

void restartSession(Session* session) {
    session->state = State::instantiated;
    session->setSinceStep = false;
}

void closeSession(Session* session) {
    freeBlock(session->resourcePath);
    freeBlock(session->instanceName);
    session->resourcePath = nullptr;
    session->instanceName = nullptr;
}

} // namespace hallblock::fmi3

fmi3Instance fmi3InstantiateCoSimulation(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath,
    fmi3Boolean /*visible*/, fmi3Boolean loggingOn, fmi3Boolean eventModeUsed,
    fmi3Boolean /*earlyReturnAllowed*/,
    const fmi3ValueReference /*requiredIntermediateVariables*/[],
    size_t nRequiredIntermediateVariables, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3IntermediateUpdateCallback /*intermediateUpdate*/) {
    const Logger logger = loggerFor(loggingOn, instanceEnvironment, logMessage);
    if (!acceptable(logger, instanceName, instantiationToken)) {
        return nullptr;
    }
    // The models handle everything within fmi3DoStep and have no variable
    // that could be accessed while a step is under way.
    if (eventModeUsed) {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError,
                                    messages::eventModeUsed);
        return nullptr;
    }
    if (nRequiredIntermediateVariables != 0) {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError,
                                    messages::intermediateVariables);
        return nullptr;
    }
    return hallblock::fmi3::newInstance(logger, instanceName, resourcePath);
}

fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                          fmi3String /*resourcePath*/, fmi3Boolean /*visible*/,
                                          fmi3Boolean loggingOn,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage) {
    return refuseInterface(instanceName, instantiationToken, loggingOn, instanceEnvironment,
                           logMessage, messages::modelExchange);
}

fmi3Instance fmi3InstantiateScheduledExecution(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String /*resourcePath*/,
    fmi3Boolean /*visible*/, fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3ClockUpdateCallback /*clockUpdate*/,
    fmi3LockPreemptionCallback /*lockPreemption*/,
    fmi3UnlockPreemptionCallback /*unlockPreemption*/) {
    return refuseInterface(instanceName, instantiationToken, loggingOn, instanceEnvironment,
                           logMessage, messages::scheduledExecution);
}

// The handle is the record's address: the record is one block.
void fmi3FreeInstance(fmi3Instance instance) {
    if (instance == nullptr) {
        return;
    }
    hallblock::fmi3::closeSession(hallblock::fmi3::sessionOf(instance));
    hallblock::fmi3::freeBlock(instance);
}

// Allowed in every state: back to a new instance's state, with the name,
// the resource path and the logging settings kept.
fmi3Status fmi3Reset(fmi3Instance instance) {
    if (hallblock::fmi3::enterSession(instance, "fmi3Reset", hallblock::fmi3::anyState) ==
        nullptr) {
        return fmi3Error;
    }
    hallblock::fmi3::restartSession(hallblock::fmi3::sessionOf(instance));
    hallblock::fmi3::startAfresh(instance);
    return fmi3OK;
}
