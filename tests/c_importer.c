/*
 * Hands its arguments on to the given instantiate function, casting the int to fmi2Type unchecked
 * and passing fmi2False for visible and loggingOn.
 */
#include "c_importer.h"

fmi2Component instantiateWithTypeValue(fmi2InstantiateTYPE* instantiate, fmi2String instanceName,
                                       int type, fmi2String fmuGUID, fmi2String fmuResourceLocation,
                                       const fmi2CallbackFunctions* functions) {
    return instantiate(instanceName, (fmi2Type)type, fmuGUID, fmuResourceLocation, functions,
                       fmi2False, fmi2False);
}
