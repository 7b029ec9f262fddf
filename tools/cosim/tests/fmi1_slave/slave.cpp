// An FMI 1.0 Co-Simulation fixture FMU (model identifier "slave"), with an
// answer in closed form: y starts at the number in resources/start.txt,
// which it finds through fmuLocation, and grows by gain x u over each step,
// u held over the step. `steps` counts the steps, `above` tells whether
// y > 1; the description adds aliases: `echo` of the input u, `minusY` the
// negation of y, `minusGain` of gain and `below` the negation of `above`. A step that does not
// start where the last ended is refused; one that would pass `endTime` stops
// there with fmiDiscard.
#include <cstring>
#include <string>

// The shared header pastes this token into each exported name, so it has to be defined before the
// include: FMI1(DoStep) becomes slave_fmiDoStep.
#define FIXTURE_MODEL_IDENTIFIER slave
#include "../fmi1_fixture_fmu.h"

// The shared header declares only the functions common to both kinds of FMU; this adds the
// Co-Simulation ones, so the definitions below are checked against cosim's types too.
COSIM_FMI1_CS_FUNCTIONS(FIXTURE_DECLARE_FMI1)

namespace {

// Must equal the GUID in the model description, or InstantiateSlave returns no instance.
constexpr char guid[] = "{8c2f0d41-7a3e-4b5c-9e16-2d4f8a0b3c57}";
// By type: the Reals u, gain, y, endTime; the Integer steps; the Boolean
// above.
enum : fmi1ValueReference { vrU, vrGain, vrY, vrEndTime };
// Value references count separately for each type, so 0 means u to GetReal, steps to GetInteger
// and above to GetBoolean.
constexpr fmi1ValueReference vrSteps = 0;
constexpr fmi1ValueReference vrAbove = 0;

struct Slave : fixture::Fmi1Instance {
    std::string location;
    // Indexed by the Real value references, so the order must match the enum. The endTime of 1e300
    // keeps an ordinary run from being cut short.
    double reals[4] = {1.0, 2.0, 0.0, 1e300};
    int steps = 0;
    // Where the last step ended; the next one must start exactly here.
    double time = 0.0;
};

Slave* slave(fmi1Component c) {
    return static_cast<Slave*>(c);
}

} // namespace

FIXTURE_EXPORT const char* FMI1(GetTypesPlatform)(void) {
    return fmi1TypesPlatform;
}

FIXTURE_EXPORT fmi1Component FMI1(InstantiateSlave)(fmi1String instanceName, fmi1String fmuGUID,
                                                    fmi1String fmuLocation, fmi1String mimeType,
                                                    fmi1Real timeout, fmi1Boolean visible,
                                                    fmi1Boolean interactive,
                                                    fmi1CSCallbackFunctions functions,
                                                    fmi1Boolean) {
    const bool location = fmuLocation != nullptr && std::strncmp(fmuLocation, "file:///", 8) == 0 &&
                          fmuLocation[std::strlen(fmuLocation) - 1] != '/';
    if (fmuGUID == nullptr || std::strcmp(fmuGUID, guid) != 0 || !location || mimeType == nullptr ||
        std::strcmp(mimeType, "application/x-fmu-sharedlibrary") != 0 || timeout != 0.0 ||
        visible != fmi1False || interactive != fmi1False || functions.allocateMemory == nullptr ||
        functions.stepFinished != nullptr) {
        // No instance exists yet, so the importer's logger is called directly, with a null
        // component. Null strings are replaced because passing null to %s is undefined.
        functions.logger(nullptr, instanceName, fmi1Error, "error",
                         "refused: GUID %s, location %s, MIME type %s",
                         fmuGUID != nullptr ? fmuGUID : "(null)",
                         fmuLocation != nullptr ? fmuLocation : "(null)",
                         mimeType != nullptr ? mimeType : "(null)");
        return nullptr;
    }
    // The importer holds this instance until it passes it to FreeSlaveInstance.
    Slave* s = new Slave;
    s->logger = functions.logger;
    s->name = instanceName;
    s->location = fmuLocation + std::strlen("file://");
    return s;
}

FIXTURE_EXPORT void FMI1(FreeSlaveInstance)(fmi1Component c) {
    delete slave(c);
}

FIXTURE_EXPORT fmi1Status FMI1(InitializeSlave)(fmi1Component c, fmi1Real tStart, fmi1Boolean,
                                                fmi1Real) {
    Slave& s = *slave(c);
    s.time = tStart;
    const std::string file = s.location + "/resources/start.txt";
    // Reading the start here overwrites y alone, so u, gain and endTime set before initialization
    // keep their values.
    if (!fixture::readNumber(file, s.reals[vrY])) {
        s.log(fmi1Error, "cannot read %s", file.c_str());
        return fmi1Error;
    }
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(DoStep)(fmi1Component c, fmi1Real currentCommunicationPoint,
                                       fmi1Real communicationStepSize, fmi1Boolean newStep) {
    Slave& s = *slave(c);
    // The comparison is exact: the importer must pass the very double the last step ended on. The
    // message prints 17 digits so that two nearly equal times still look different.
    if (currentCommunicationPoint != s.time || newStep != fmi1True) {
        s.log(fmi1Error, "the step starts at %.17g, not at %.17g", currentCommunicationPoint,
              s.time);
        return fmi1Error;
    }
    double end = currentCommunicationPoint + communicationStepSize;
    // Strictly greater, so a step that ends exactly on endTime is still fmiOK.
    const bool ends = end > s.reals[vrEndTime];
    if (ends) {
        end = s.reals[vrEndTime];
    }
    // Needs the old time, so it comes before the update. With u 1, gain 2 and endTime 1.1, a step
    // of 0.5 from 1 is cut to 0.1 and y grows by 0.2.
    s.reals[vrY] += s.reals[vrGain] * s.reals[vrU] * (end - s.time);
    s.time = end;
    ++s.steps;
    // A discarded step has still advanced y, time and steps as far as endTime.
    return ends ? fmi1Discard : fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetRealStatus)(fmi1Component c, const fmi1StatusKind kind,
                                              fmi1Real* value) {
    // After fmiDiscard this is how the importer learns where the slave stopped, 1.1 in the example
    // above.
    if (kind != fmi1LastSuccessfulTime) {
        return fmi1Error;
    }
    *value = slave(c)->time;
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetReal)(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                        fmi1Real value[]) {
    for (size_t i = 0; i < nvr; ++i) {
        // References are unsigned, so one upper bound covers the whole range.
        if (vr[i] > vrEndTime) {
            return fmi1Error;
        }
        value[i] = slave(c)->reals[vr[i]];
    }
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(SetReal)(fmi1Component c, const fmi1ValueReference vr[], size_t nvr,
                                        const fmi1Real value[]) {
    for (size_t i = 0; i < nvr; ++i) {
        // y is calculated, so it cannot be set. Entries ahead of a refused one have already been
        // stored.
        if (vr[i] == vrY || vr[i] > vrEndTime) {
            slave(c)->log(fmi1Error, "cannot set the Real %u", vr[i]);
            return fmi1Error;
        }
        slave(c)->reals[vr[i]] = value[i];
    }
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetInteger)(fmi1Component c, const fmi1ValueReference vr[],
                                           size_t nvr, fmi1Integer value[]) {
    for (size_t i = 0; i < nvr; ++i) {
        if (vr[i] != vrSteps) {
            return fmi1Error;
        }
        value[i] = slave(c)->steps;
    }
    return fmi1OK;
}

FIXTURE_EXPORT fmi1Status FMI1(GetBoolean)(fmi1Component c, const fmi1ValueReference vr[],
                                           size_t nvr, fmi1Boolean value[]) {
    for (size_t i = 0; i < nvr; ++i) {
        if (vr[i] != vrAbove) {
            return fmi1Error;
        }
        // Worked out from y at each call, so it cannot lag behind a step; y equal to 1 gives
        // false.
        value[i] = slave(c)->reals[vrY] > 1.0 ? fmi1True : fmi1False;
    }
    return fmi1OK;
}

// The instance stays allocated and readable until FreeSlaveInstance.
FIXTURE_EXPORT fmi1Status FMI1(TerminateSlave)(fmi1Component) {
    return fmi1OK;
}

// These return fmiError without touching the instance. Setting Integers or Booleans has no use
// here, since steps and above are both calculated.
FIXTURE_REFUSED(GetString, fmi1Component, const fmi1ValueReference[], size_t, fmi1String[])
FIXTURE_REFUSED(SetInteger, fmi1Component, const fmi1ValueReference[], size_t, const fmi1Integer[])
FIXTURE_REFUSED(SetBoolean, fmi1Component, const fmi1ValueReference[], size_t, const fmi1Boolean[])
FIXTURE_REFUSED(SetString, fmi1Component, const fmi1ValueReference[], size_t, const fmi1String[])
FIXTURE_REFUSED(ResetSlave, fmi1Component)
FIXTURE_REFUSED(SetRealInputDerivatives, fmi1Component, const fmi1ValueReference[], size_t,
                const fmi1Integer[], const fmi1Real[])
FIXTURE_REFUSED(GetRealOutputDerivatives, fmi1Component, const fmi1ValueReference[], size_t,
                const fmi1Integer[], fmi1Real[])
FIXTURE_REFUSED(CancelStep, fmi1Component)
FIXTURE_REFUSED(GetStatus, fmi1Component, const fmi1StatusKind, fmi1Status*)
FIXTURE_REFUSED(GetIntegerStatus, fmi1Component, const fmi1StatusKind, fmi1Integer*)
FIXTURE_REFUSED(GetBooleanStatus, fmi1Component, const fmi1StatusKind, fmi1Boolean*)
FIXTURE_REFUSED(GetStringStatus, fmi1Component, const fmi1StatusKind, fmi1String*)
