/*
 * Keeps the loaded library and the message log as function-local statics, built on first use, and
 * supplies a logger that copies each message into that log, writing null strings as "<null>".
 */
#include "importer3.h"

#include "shared/model_identity.h"

namespace importer3 {

#ifdef HALLBLOCK_FMI3_LIBRARY_PATH
Library& builtLibrary() {
    static Library library(HALLBLOCK_FMI3_LIBRARY_PATH);
    return library;
}
#endif

std::vector<Message>& messages() {
    static std::vector<Message> log;
    return log;
}

void logMessage(fmi3InstanceEnvironment env, fmi3Status status, fmi3String category,
                fmi3String message) {
    messages().push_back({env, status, category != nullptr ? category : "<null>",
                          message != nullptr ? message : "<null>"});
}

int environment = 0;

const char* const token = hallblock::modelGuid;

} // namespace importer3
