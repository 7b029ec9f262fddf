// Reading and writing the value table by value reference. Every typed access
// works on the same table; the type only decides the conversion. A write
// changes the entry alone: derived entries follow at the next evaluation.
#include "fmi2/fmi2_functions.h"
#include "model/variables.h"
#include "shared/model_instance.h"

using hallblock::ModelInstance;

namespace {

// Checks the whole request before any entry is touched, so a refused call
// reads or writes nothing.
template <typename Value>
bool acceptable(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, Value value[]) {
    if (c == nullptr) {
        return false;
    }
    if (nvr == 0) {
        return true;
    }
    if (vr == nullptr || value == nullptr) {
        return false;
    }
    for (size_t i = 0; i < nvr; ++i) {
        if (vr[i] >= hallblock::valueCount) {
            return false;
        }
    }
    return true;
}

// Truncation toward zero where the result fits; the most negative integer
// for NaN, the infinities and everything out of range, without ever making
// an out-of-range conversion.
fmi2Integer toInteger(fmi2Real x) {
    if (x > -2147483649.0 && x < 2147483648.0) {
        return static_cast<fmi2Integer>(x);
    }
    return -2147483647 - 1;
}

// Walks the elements in order, so the later of two writes to one entry wins.
template <typename Value, typename Access>
fmi2Status forEach(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, Value value[],
                   Access access) {
    if (!acceptable(c, vr, nvr, value)) {
        return fmi2Error;
    }
    fmi2Real* table = hallblock::asInstance(c)->values;
    for (size_t i = 0; i < nvr; ++i) {
        access(table[vr[i]], value[i]);
    }
    return fmi2OK;
}

} // namespace

fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                       fmi2Real value[]) {
    return forEach(c, vr, nvr, value, [](fmi2Real entry, fmi2Real& out) { out = entry; });
}

fmi2Status fmi2SetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                       const fmi2Real value[]) {
    return forEach(c, vr, nvr, value, [](fmi2Real& entry, fmi2Real in) { entry = in; });
}

fmi2Status fmi2GetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          fmi2Integer value[]) {
    return forEach(c, vr, nvr, value,
                   [](fmi2Real entry, fmi2Integer& out) { out = toInteger(entry); });
}

fmi2Status fmi2SetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          const fmi2Integer value[]) {
    return forEach(c, vr, nvr, value,
                   [](fmi2Real& entry, fmi2Integer in) { entry = static_cast<fmi2Real>(in); });
}

fmi2Status fmi2GetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          fmi2Boolean value[]) {
    return forEach(c, vr, nvr, value, [](fmi2Real entry, fmi2Boolean& out) {
        out = entry == 1.0 ? fmi2True : fmi2False;
    });
}

fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          const fmi2Boolean value[]) {
    return forEach(c, vr, nvr, value,
                   [](fmi2Real& entry, fmi2Boolean in) { entry = in != 0 ? 1.0 : 0.0; });
}

// Strings are not supported.
fmi2Status fmi2GetString(fmi2Component /*c*/, const fmi2ValueReference /*vr*/[], size_t /*nvr*/,
                         fmi2String /*value*/[]) {
    return fmi2Error;
}

fmi2Status fmi2SetString(fmi2Component /*c*/, const fmi2ValueReference /*vr*/[], size_t /*nvr*/,
                         const fmi2String /*value*/[]) {
    return fmi2Error;
}

fmi2Status fmi2GetContinuousStates(fmi2Component c, fmi2Real x[], size_t nx) {
    if (c == nullptr || nx != 1 || x == nullptr) {
        return fmi2Error;
    }
    x[0] = hallblock::asInstance(c)->values[hallblock::storedHeat];
    return fmi2OK;
}
