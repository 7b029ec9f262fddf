// Creating, resetting and releasing instances.
#include <string.h>

#include "fmi3/allocation.h"
#include "fmi3/calling_sequence.h"
#include "fmi3/fmi3_functions.h"
#include "fmi3/instance.h"
#include "fmi3/lifecycle.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"
#include "model/room_model.h"
#include "shared/model_identity.h"

using hallblock::fmi3::Category;
using hallblock::fmi3::Instance;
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

void freeInstance(Instance* instance) {
    hallblock::fmi3::freeBlock(instance->resourcePath);
    hallblock::fmi3::freeBlock(instance->instanceName);
    hallblock::fmi3::freeBlock(instance);
}

// Gives up an instance that found no memory for a copy of the importer's
// text: it is released whole, and the message names the copy.
fmi3Instance outOfMemory(const Logger& logger, Instance* instance, const char* message) {
    freeInstance(instance);
    hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError, "%s", message);
    return nullptr;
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
    if (strcmp(instantiationToken, hallblock::modelGuid) != 0) {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError,
                                    messages::wrongToken, instantiationToken, hallblock::modelGuid);
        return false;
    }
    return true;
}

} // namespace

namespace hallblock::fmi3 {

void startAfresh(Instance* instance) {
    // The model's record as a new one has it: every entry 0, the clock at 0,
    // the integrator's scratch cleared, no stop time; then the defaults, so
    // that values the importer sets before initialization are kept.
    memset(static_cast<void*>(&instance->model), 0, sizeof instance->model);
    instance->model.stepSize = integrationStep;
    applyParameterDefaults(&instance->model);
    instance->state = State::instantiated;
    instance->setSinceStep = false;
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
    // The model handles everything within fmi3DoStep and has no variable that
    // could be accessed while a step is under way.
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

    auto* instance = static_cast<Instance*>(hallblock::fmi3::allocateBlock(sizeof(Instance)));
    if (instance == nullptr) {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError,
                                    messages::outOfMemoryInstance);
        return nullptr;
    }
    memset(static_cast<void*>(instance), 0, sizeof(Instance));
    instance->logger = logger;
    instance->instanceName = copyOf(instanceName);
    if (instance->instanceName == nullptr) {
        return outOfMemory(logger, instance, messages::outOfMemoryName);
    }
    // A native path, kept as the importer gave it: FMI 3.0 passes no URI.
    if (resourcePath != nullptr) {
        instance->resourcePath = copyOf(resourcePath);
        if (instance->resourcePath == nullptr) {
            return outOfMemory(logger, instance, messages::outOfMemoryPath);
        }
    }
    hallblock::fmi3::startAfresh(instance);
    return instance;
}

fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                          fmi3String /*resourcePath*/, fmi3Boolean /*visible*/,
                                          fmi3Boolean loggingOn,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage) {
    const Logger logger = loggerFor(loggingOn, instanceEnvironment, logMessage);
    if (acceptable(logger, instanceName, instantiationToken)) {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError,
                                    messages::modelExchange);
    }
    return nullptr;
}

fmi3Instance fmi3InstantiateScheduledExecution(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String /*resourcePath*/,
    fmi3Boolean /*visible*/, fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3ClockUpdateCallback /*clockUpdate*/,
    fmi3LockPreemptionCallback /*lockPreemption*/,
    fmi3UnlockPreemptionCallback /*unlockPreemption*/) {
    const Logger logger = loggerFor(loggingOn, instanceEnvironment, logMessage);
    if (acceptable(logger, instanceName, instantiationToken)) {
        hallblock::fmi3::logMessage(logger, fmi3Error, Category::logStatusError,
                                    messages::scheduledExecution);
    }
    return nullptr;
}

void fmi3FreeInstance(fmi3Instance instance) {
    if (instance == nullptr) {
        return;
    }
    freeInstance(hallblock::fmi3::asInstance(instance));
}

// Allowed in every state: back to a new instance's state, with the name,
// the resource path and the logging settings kept.
fmi3Status fmi3Reset(fmi3Instance instance) {
    Instance* m = hallblock::fmi3::enter(instance, "fmi3Reset", hallblock::fmi3::anyState);
    if (m == nullptr) {
        return fmi3Error;
    }
    hallblock::fmi3::startAfresh(m);
    return fmi3OK;
}
