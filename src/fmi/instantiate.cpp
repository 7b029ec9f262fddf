// Creating and releasing instances.
#include <string.h>

#include "fmi/messages.h"
#include "fmi/resource_location.h"
#include "fmi2/fmi2_functions.h"
#include "shared/model_identity.h"
#include "shared/model_instance.h"

using hallblock::messageFormat;
using hallblock::ModelInstance;
using hallblock::Refusal;

namespace {

void freeInstanceMemory(ModelInstance* instance) {
    const fmi2CallbackFreeMemory freeMemory = instance->functions->freeMemory;
    if (instance->resourcePath != nullptr) {
        freeMemory(instance->resourcePath);
        instance->resourcePath = nullptr;
    }
    if (instance->instanceName != nullptr) {
        freeMemory(instance->instanceName);
        instance->instanceName = nullptr;
    }
    freeMemory(instance);
}

} // namespace

fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType, fmi2String fmuGUID,
                              fmi2String fmuResourceLocation,
                              const fmi2CallbackFunctions* functions, fmi2Boolean /*visible*/,
                              fmi2Boolean /*loggingOn*/) {
    // Without a logger a refusal could not be reported, so none is attempted.
    if (functions == nullptr || functions->logger == nullptr) {
        return nullptr;
    }
    const fmi2CallbackLogger logger = functions->logger;
    const fmi2ComponentEnvironment environment = functions->componentEnvironment;
    if (instanceName == nullptr || instanceName[0] == '\0') {
        logger(nullptr, "?", fmi2Error, "error", messageFormat(Refusal::missingInstanceName));
        return nullptr;
    }
    if (functions->allocateMemory == nullptr || functions->freeMemory == nullptr) {
        logger(environment, instanceName, fmi2Error, "error",
               messageFormat(Refusal::missingMemoryCallback));
        return nullptr;
    }
    if (fmuGUID == nullptr || fmuGUID[0] == '\0') {
        logger(environment, instanceName, fmi2Error, "error", messageFormat(Refusal::missingGuid));
        return nullptr;
    }
    if (strcmp(fmuGUID, hallblock::modelGuid) != 0) {
        logger(nullptr, instanceName, fmi2Error, "error", messageFormat(Refusal::wrongGuid),
               fmuGUID, hallblock::modelGuid);
        return nullptr;
    }

    auto* instance =
        static_cast<ModelInstance*>(functions->allocateMemory(1, sizeof(ModelInstance)));
    if (instance == nullptr) {
        logger(environment, instanceName, fmi2Error, "error",
               messageFormat(Refusal::outOfMemoryForInstance));
        return nullptr;
    }
    // The importer's allocator need not clear the block.
    memset(static_cast<void*>(instance), 0, sizeof(ModelInstance));

    const size_t nameSize = strlen(instanceName) + 1;
    auto* name = static_cast<char*>(functions->allocateMemory(nameSize, 1));
    if (name == nullptr) {
        functions->freeMemory(instance);
        logger(environment, instanceName, fmi2Error, "error",
               messageFormat(Refusal::outOfMemoryForName));
        return nullptr;
    }
    memcpy(name, instanceName, nameSize);

    instance->instanceName = name;
    instance->stopTimeDefined = 0;
    instance->stopTime = 0.0;
    instance->time = 0.0;
    instance->stepSize = hallblock::integrationStep;
    instance->functions = functions;
    // An unusable location leaves the path null; the instance works without it.
    instance->resourcePath = hallblock::resourceLocationToPath(instance, fmuResourceLocation);

    // The type is tested only after the record is built: a Model Exchange
    // request allocates everything and gives it all back. An importer written
    // in C may pass any int here, while a C++ enum of two enumerators holds
    // only 0 and 1: the argument is read as the int it is.
    int type = 0;
    memcpy(&type, &fmuType, sizeof type);
    if (type != fmi2CoSimulation) {
        freeInstanceMemory(instance);
        logger(nullptr, instanceName, fmi2Error, "error", messageFormat(Refusal::notCoSimulation));
        return nullptr;
    }
    return instance;
}

void fmi2FreeInstance(fmi2Component c) {
    if (c == nullptr) {
        return;
    }
    freeInstanceMemory(hallblock::asInstance(c));
}
