/*
 * Gates calls by testing the instance's state as one bit of a mask.
 */
#include "fmi3/calling_sequence.h"

#include "fmi3/logging.h"
#include "fmi3/messages.h"

namespace hallblock::fmi3 {

Instance* enter(fmi3Instance handle, const char* function, States allowed) {
    if (handle == nullptr) {
        return nullptr;
    }
    Instance* instance = asInstance(handle);
    // With readable (30), instantiated (bit 1) gives 0 and is refused.
    if ((allowed & in(instance->state)) == 0) {
        refuse(instance, messages::notAllowed, function, stateName(instance->state));
        return nullptr;
    }
    return instance;
}

} // namespace hallblock::fmi3
