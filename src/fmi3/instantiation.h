// Creating an instance record of any of our FMI 3.0 libraries: its session
// opened with copies of the importer's text, in memory of the library's one
// allocation routine.
#ifndef HALLBLOCK_FMI3_INSTANTIATION_H
#define HALLBLOCK_FMI3_INSTANTIATION_H

#include <string.h>

#include "fmi3/allocation.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"
#include "fmi3/session.h"

namespace hallblock::fmi3 {

// Opens the session of a zeroed record: the logger, then copies of the name
// and the path (which may be null). Without memory for a copy, it reports it,
// frees the copies made and answers false.
bool openSession(Session* session, const Logger& logger, fmi3String instanceName,
                 fmi3String resourcePath);
// Frees the copies of an opened session.
void closeSession(Session* session);
// The session as a new instance has it: Instantiated, nothing set.
void restartSession(Session* session);

// A new record of the library's type, as newInstance gives it: zeroed, its
// session opened, in the state Instantiated, the model as startAfresh leaves
// it; or null after the message when there is no memory.
template <typename Record>
Record* newRecord(const Logger& logger, fmi3String instanceName, fmi3String resourcePath) {
    auto* record = static_cast<Record*>(allocateBlock(sizeof(Record)));
    if (record == nullptr) {
        logMessage(logger, fmi3Error, Category::logStatusError, messages::outOfMemoryInstance);
        return nullptr;
    }
    memset(static_cast<void*>(record), 0, sizeof(Record));
    if (!openSession(&record->session, logger, instanceName, resourcePath)) {
        freeBlock(record);
        return nullptr;
    }
    restartSession(&record->session);
    startAfresh(record);
    return record;
}

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_INSTANTIATION_H
