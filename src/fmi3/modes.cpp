// The version, logging, and the way through the calling sequence:
// initialization, stepping, termination. The model has no event mode and no
// configuration mode.
#include <math.h>
#include <string.h>

#include "fmi3/calling_sequence.h"
#include "fmi3/fmi3_functions.h"
#include "fmi3/logging.h"
#include "fmi3/messages.h"
#include "model/room_model.h"

using hallblock::fmi3::Category;
using hallblock::fmi3::enter;
using hallblock::fmi3::in;
using hallblock::fmi3::Instance;
using hallblock::fmi3::State;
namespace messages = hallblock::fmi3::messages;

const char* fmi3GetVersion(void) {
    return fmi3Version;
}

// Allowed in every state. No categories switch all of them; an unknown name
// is reported and the known ones are set all the same.
fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn, size_t nCategories,
                               const fmi3String categories[]) {
    Instance* m = enter(instance, "fmi3SetDebugLogging", hallblock::fmi3::anyState);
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

// The start time is where the independent variable starts, so the clock is
// set to it. A stop time is recorded only when defined; the tolerance is of
// no use to a fixed-step method.
fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean /*toleranceDefined*/,
                                       fmi3Float64 /*tolerance*/, fmi3Float64 startTime,
                                       fmi3Boolean stopTimeDefined, fmi3Float64 stopTime) {
    Instance* m = enter(instance, "fmi3EnterInitializationMode", in(State::instantiated));
    if (m == nullptr) {
        return fmi3Error;
    }
    if (!isfinite(startTime)) {
        return hallblock::fmi3::refuse(m, messages::startTime, startTime);
    }
    if (stopTimeDefined) {
        m->model.stopTime = stopTime;
        m->model.stopTimeDefined = 1;
    }
    m->model.time = startTime;
    m->state = State::initializationMode;
    return fmi3OK;
}

fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
    Instance* m = enter(instance, "fmi3ExitInitializationMode", in(State::initializationMode));
    if (m == nullptr) {
        return fmi3Error;
    }
    hallblock::initializeModel(&m->model);
    m->state = State::stepMode;
    m->setSinceStep = false;
    return fmi3OK;
}

// Values, clock and settings stay as they are, for the importer to read.
fmi3Status fmi3Terminate(fmi3Instance instance) {
    Instance* m = enter(instance, "fmi3Terminate", in(State::stepMode));
    if (m == nullptr) {
        return fmi3Error;
    }
    m->state = State::terminated;
    return fmi3OK;
}

using hallblock::fmi3::refuseCall;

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
