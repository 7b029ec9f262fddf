// The calls that touch the session alone, the same for every model of ours:
// the version, logging, termination, and the modes the models do not have
// (event mode and configuration mode).
#include <string.h>

#include "fmi3/calling_sequence.h"
#include "fmi3/fmi3_functions.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"

using hallblock::fmi3::Category;
using hallblock::fmi3::enterSession;
using hallblock::fmi3::in;
using hallblock::fmi3::refuseCall;
using hallblock::fmi3::Session;
using hallblock::fmi3::State;
namespace messages = hallblock::fmi3::messages;

const char* fmi3GetVersion(void) {
    return fmi3Version;
}

// Allowed in every state. No categories switch all of them; an unknown name
// is reported and the known ones are set all the same.
fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn, size_t nCategories,
                               const fmi3String categories[]) {
    Session* m = enterSession(instance, "fmi3SetDebugLogging", hallblock::fmi3::anyState);
    if (m == nullptr) {
        return fmi3Error;
    }
    bool* enabled = m->logger.enabled;
    if (nCategories == 0) {
        for (int i = 0; i < hallblock::fmi3::categoryCount; ++i) {
            enabled[i] = loggingOn;
        }
        return fmi3OK;
    }
    if (categories == nullptr) {
        return hallblock::fmi3::refuse(m, messages::missingArray, "fmi3SetDebugLogging");
    }
    fmi3Status status = fmi3OK;
    for (size_t k = 0; k < nCategories; ++k) {
        bool known = false;
        for (int i = 0; i < hallblock::fmi3::categoryCount; ++i) {
            const char* name = hallblock::fmi3::categoryName(static_cast<Category>(i));
            if (categories[k] != nullptr && strcmp(categories[k], name) == 0) {
                enabled[i] = loggingOn;
                known = true;
            }
        }
        if (!known) {
            status = fmi3Warning;
            hallblock::fmi3::logMessage(m->logger, fmi3Warning, Category::logStatusWarning,
                                        messages::unknownCategory,
                                        categories[k] != nullptr ? categories[k] : "(null)");
        }
    }
    return status;
}

// Values, clock and settings stay as they are, for the importer to read.
fmi3Status fmi3Terminate(fmi3Instance instance) {
    Session* m = enterSession(instance, "fmi3Terminate", in(State::stepMode));
    if (m == nullptr) {
        return fmi3Error;
    }
    m->state = State::terminated;
    return fmi3OK;
}

fmi3Status fmi3EnterEventMode(fmi3Instance instance) {
    return refuseCall(instance, messages::noEventMode, "fmi3EnterEventMode");
}

fmi3Status fmi3EnterStepMode(fmi3Instance instance) {
    return refuseCall(instance, messages::noEventMode, "fmi3EnterStepMode");
}

fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance) {
    return refuseCall(instance, messages::noConfiguration, "fmi3EnterConfigurationMode");
}

fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance) {
    return refuseCall(instance, messages::noConfiguration, "fmi3ExitConfigurationMode");
}
