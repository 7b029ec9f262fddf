/*
 * Loads an FMU's shared library, looks up its FMI 2.0 functions and drives one co-simulation
 * instance through them. A VariableSet sorts mixed variables by type, so that set and get can move
 * one row of doubles with a single FMI call per type. The wrappers make the call, log it if asked
 * and pass the status to check, which throws Failure for anything worse than a warning.
 * instantiate must succeed before the calls that use the component. A fatal status is remembered,
 * as it changes what the destructor may do.
 */
#include "fmu_binary.h"

#include <dlfcn.h>

#include <cstdio>
#include <string_view>

#include "failure.h"
#include "numbers.h"

namespace cosim {

FmuBinary::FmuBinary(const std::filesystem::path& file) {
    // RTLD_NOW resolves the library's functions at load, so a missing dependency fails here and
    // not in the middle of a run. RTLD_LOCAL keeps its symbols from being used to resolve other
    // libraries, which matters as FMUs export the same function names.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* reason = dlerror();
        throw Failure("cannot load " + file.string() + ": " + (reason ? reason : "unknown"));
    }
// For each listed function the name serves three times: as the member assigned, as the stem of its
// TYPE typedef and, quoted, as the exported symbol. The library is closed by hand because the
// destructor does not run for an object whose constructor throws. Each listed function is
// required; the first one missing ends the load.
#define COSIM_FMI2_RESOLVE(name)                                                                   \
    name = reinterpret_cast<name##TYPE*>(dlsym(handle_, #name));                                   \
    if (name == nullptr) {                                                                         \
        dlclose(handle_);                                                                          \
        throw Failure(file.string() + " does not export " #name);                                  \
    }
    COSIM_FMI2_FUNCTIONS(COSIM_FMI2_RESOLVE)
#undef COSIM_FMI2_RESOLVE
}

FmuBinary::~FmuBinary() {
    // With unload_ false the library stays mapped until the process ends.
    if (unload_) {
        dlclose(handle_);
    }
}

// The status comes from foreign code and may be a number outside the enumeration; such a value
// passes the switch and gets the final text.
const char* statusName(fmi2Status status) {
    switch (status) {
    case fmi2OK:
        return "fmi2OK";
    case fmi2Warning:
        return "fmi2Warning";
    case fmi2Discard:
        return "fmi2Discard";
    case fmi2Error:
        return "fmi2Error";
    case fmi2Fatal:
        return "fmi2Fatal";
    case fmi2Pending:
        return "fmi2Pending";
    }
    return "an unknown status";
}

namespace {

// Text from the FMU may be null, which neither printf's %s nor std::string may be given.
const char* orNull(const char* text) {
    return text != nullptr ? text : "(null)";
}

const char* boolean(fmi2Boolean value) {
    return value == fmi2False ? "fmi2False" : "fmi2True";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Values 1 and 2 become "{1, 2}", an empty vector "{}". The format function has to return a
// std::string, since the separator is a plain character pointer and two of those cannot be added;
// booleanList wraps its text for this reason.
template <class T, class Format> std::string list(const std::vector<T>& values, Format format) {
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i == 0 ? "" : ", ") + format(values[i]);
    }
    return text + "}";
}

// References 3 and 7 give "vr={3, 7}, nvr=2".
std::string references(const std::vector<fmi2ValueReference>& refs) {
    return "vr=" + list(refs, [](fmi2ValueReference vr) { return std::to_string(vr); }) +
           ", nvr=" + std::to_string(refs.size());
}

std::string realList(const std::vector<fmi2Real>& values) {
    return list(values, [](fmi2Real value) { return formatReal(value); });
}

std::string integerList(const std::vector<fmi2Integer>& values) {
    return list(values, [](fmi2Integer value) { return std::to_string(value); });
}

std::string booleanList(const std::vector<fmi2Boolean>& values) {
    return list(values, [](fmi2Boolean value) { return std::string(boolean(value)); });
}

} // namespace

// Records for each type the value references and, in step with them, the positions in the original
// list. Real, Boolean, Real gives realAt {0, 2} and booleanAt {1}. The two vectors of a type must
// keep the same length and order, as set and get pair them by index. The loop reads the member
// because the parameter has been moved from.
VariableSet::VariableSet(std::vector<Variable> variables) : variables_(std::move(variables)) {
    for (std::size_t i = 0; i < variables_.size(); ++i) {
        const Variable& variable = variables_[i];
        switch (variable.type) {
        case VariableType::Real:
            realAt.push_back(i);
            realRefs.push_back(variable.valueReference);
            break;
        // FMI 2.0 has no separate calls for enumerations; they are read and written as integers.
        case VariableType::Integer:
        case VariableType::Enumeration:
            integerAt.push_back(i);
            integerRefs.push_back(variable.valueReference);
            break;
        case VariableType::Boolean:
            booleanAt.push_back(i);
            booleanRefs.push_back(variable.valueReference);
            break;
        case VariableType::String:
            throw Failure("variable '" + variable.name + "': String variables are not supported");
        }
    }
}

// The callbacks are made from the member messages_, not from the parameter, which is empty after
// the move.
Instance::Instance(const FmuBinary& binary, bool logCalls, MessageContext messages)
    : fmu_(binary), logCalls_(logCalls), messages_(std::move(messages)),
      callbacks_(callbacksFor(messages_)) {}

// Frees the component even when the run failed before terminate. After fmi2Fatal, FMI allows no
// further call on the instance, so it is left alone, and there is nothing to free if instantiation
// failed.
Instance::~Instance() {
    if (component_ != nullptr && !fatal_) {
        fmu_.fmi2FreeInstance(component_);
        if (logCalls_) {
            std::fprintf(stderr, "fmi2FreeInstance()\n");
        }
    }
}

void Instance::logCall(const std::string& call, fmi2Status status) const {
    if (logCalls_) {
        std::fprintf(stderr, "%s -> %s\n", call.c_str(), statusName(status));
    }
}

// A warning is printed and the run goes on. Discard, error, pending and unknown statuses all
// throw, so callers need no status of their own. Callers log first, so that a failing call still
// appears in the log.
void Instance::check(fmi2Status status, const char* function) {
    if (status == fmi2OK) {
        return;
    }
    const std::string report = std::string(function) + " returned " + statusName(status);
    if (status == fmi2Warning) {
        std::fprintf(stderr, "cosim: warning: %s\n", report.c_str());
        return;
    }
    // Besides blocking the free, this keeps the library mapped, since code of the failed FMU may
    // still be needed.
    if (status == fmi2Fatal) {
        fatal_ = true;
        fmu_.keepLoaded();
    }
    throw Failure(report);
}

// Needs no component, so it can run before instantiate and refuse a binary built for another
// interface. Both strings are logged before they are compared, and a null counts as a mismatch.
void Instance::checkPlatform() {
    const char* version = fmu_.fmi2GetVersion();
    const char* platform = fmu_.fmi2GetTypesPlatform();
    if (logCalls_) {
        std::fprintf(stderr, "fmi2GetVersion() -> \"%s\"\nfmi2GetTypesPlatform() -> \"%s\"\n",
                     orNull(version), orNull(platform));
    }
    if (version == nullptr || std::string_view(version) != fmi2Version) {
        throw Failure(std::string("the FMU's binary implements FMI version \"") + orNull(version) +
                      "\", not \"" fmi2Version "\"");
    }
    if (platform == nullptr || std::string_view(platform) != fmi2TypesPlatform) {
        throw Failure(std::string("the FMU's binary uses the types platform \"") +
                      orNull(platform) + "\", not \"" fmi2TypesPlatform "\"");
    }
}

void Instance::instantiate(const std::string& name, const std::string& guid,
                           const std::string& resourceLocation) {
    // The FMU gets the address of callbacks_ and may use it as long as the component lives, so
    // this object must not move in the meantime.
    component_ = fmu_.fmi2Instantiate(name.c_str(), fmi2CoSimulation, guid.c_str(),
                                      resourceLocation.c_str(), &callbacks_, fmi2False, fmi2False);
    if (logCalls_) {
        std::fprintf(stderr,
                     "fmi2Instantiate(instanceName=%s, fmuType=fmi2CoSimulation, fmuGUID=%s, "
                     "fmuResourceLocation=%s, functions=%p, visible=fmi2False, "
                     "loggingOn=fmi2False) -> %p\n",
                     quoted(name).c_str(), quoted(guid).c_str(), quoted(resourceLocation).c_str(),
                     static_cast<const void*>(&callbacks_), component_);
    }
    if (component_ == nullptr) {
        throw Failure("fmi2Instantiate failed: it returned no instance");
    }
}

void Instance::setupExperiment(bool toleranceDefined, double tolerance, double startTime,
                               double stopTime) {
    const fmi2Boolean defined = toleranceDefined ? fmi2True : fmi2False;
    // The stop time is always passed as defined. The tolerance is passed along in either case, and
    // toleranceDefined tells the FMU whether to heed it.
    const fmi2Status status =
        fmu_.fmi2SetupExperiment(component_, defined, tolerance, startTime, fmi2True, stopTime);
    logCall(std::string("fmi2SetupExperiment(toleranceDefined=") + boolean(defined) +
                ", tolerance=" + formatReal(tolerance) + ", startTime=" + formatReal(startTime) +
                ", stopTimeDefined=fmi2True, stopTime=" + formatReal(stopTime) + ")",
            status);
    check(status, "fmi2SetupExperiment");
}

void Instance::enterInitializationMode() {
    const fmi2Status status = fmu_.fmi2EnterInitializationMode(component_);
    logCall("fmi2EnterInitializationMode()", status);
    check(status, "fmi2EnterInitializationMode");
}

void Instance::exitInitializationMode() {
    const fmi2Status status = fmu_.fmi2ExitInitializationMode(component_);
    logCall("fmi2ExitInitializationMode()", status);
    check(status, "fmi2ExitInitializationMode");
}

void Instance::doStep(double currentCommunicationPoint, double communicationStepSize) {
    // The final fmi2True promises the FMU that its state will not be set back to before this
    // point, so it may drop what it kept for that.
    const fmi2Status status =
        fmu_.fmi2DoStep(component_, currentCommunicationPoint, communicationStepSize, fmi2True);
    // logCall tests the flag too, but by then its text would already have been built, at a cost in
    // every step.
    if (logCalls_) {
        logCall("fmi2DoStep(currentCommunicationPoint=" + formatReal(currentCommunicationPoint) +
                    ", communicationStepSize=" + formatReal(communicationStepSize) +
                    ", noSetFMUStatePriorToCurrentPoint=fmi2True)",
                status);
    }
    check(status, "fmi2DoStep");
}

void Instance::terminate() {
    const fmi2Status status = fmu_.fmi2Terminate(component_);
    logCall("fmi2Terminate()", status);
    check(status, "fmi2Terminate");
}

// values is indexed by position in the set's variable list and must cover it. With realAt {0, 2},
// values {1.5, 1, 4} send {1.5, 4} to fmi2SetReal and the 1 goes out with its own type. Types
// without variables cause no call. The groups go out one after another, so a failure in a later
// one leaves the earlier ones set.
void Instance::set(const VariableSet& set, const std::vector<double>& values) {
    if (!set.realRefs.empty()) {
        // The buffer is a member so that its memory is reused from call to call.
        reals_.clear();
        for (std::size_t i : set.realAt) {
            reals_.push_back(values[i]);
        }
        const fmi2Status status =
            fmu_.fmi2SetReal(component_, set.realRefs.data(), set.realRefs.size(), reals_.data());
        if (logCalls_) {
            logCall("fmi2SetReal(" + references(set.realRefs) + ", value=" + realList(reals_) + ")",
                    status);
        }
        check(status, "fmi2SetReal");
    }
    if (!set.integerRefs.empty()) {
        integers_.clear();
        for (std::size_t i : set.integerAt) {
            // The cast drops any fraction, 2.9 becoming 2; the value must fit an fmi2Integer.
            integers_.push_back(static_cast<fmi2Integer>(values[i]));
        }
        const fmi2Status status = fmu_.fmi2SetInteger(component_, set.integerRefs.data(),
                                                      set.integerRefs.size(), integers_.data());
        if (logCalls_) {
            logCall("fmi2SetInteger(" + references(set.integerRefs) +
                        ", value=" + integerList(integers_) + ")",
                    status);
        }
        check(status, "fmi2SetInteger");
    }
    if (!set.booleanRefs.empty()) {
        booleans_.clear();
        for (std::size_t i : set.booleanAt) {
            // Any value but zero is true, 0.5 included.
            booleans_.push_back(values[i] != 0.0 ? fmi2True : fmi2False);
        }
        const fmi2Status status = fmu_.fmi2SetBoolean(component_, set.booleanRefs.data(),
                                                      set.booleanRefs.size(), booleans_.data());
        if (logCalls_) {
            logCall("fmi2SetBoolean(" + references(set.booleanRefs) +
                        ", value=" + booleanList(booleans_) + ")",
                    status);
        }
        check(status, "fmi2SetBoolean");
    }
}

// The reverse of set: each type is fetched in one call and spread back to its variables'
// positions. With realAt {0, 2} and booleanAt {1}, reals {1.5, 4} and a true give {1.5, 1, 4}.
void Instance::get(const VariableSet& set, std::vector<double>& values) {
    values.resize(set.variables_.size());
    if (!set.realRefs.empty()) {
        // Filled with zeros so that the log has defined values to print even if the call fails
        // without writing any. The copy into values waits until check has passed.
        reals_.assign(set.realRefs.size(), 0.0);
        const fmi2Status status =
            fmu_.fmi2GetReal(component_, set.realRefs.data(), set.realRefs.size(), reals_.data());
        if (logCalls_) {
            logCall("fmi2GetReal(" + references(set.realRefs) + ") value=" + realList(reals_),
                    status);
        }
        check(status, "fmi2GetReal");
        for (std::size_t k = 0; k < set.realAt.size(); ++k) {
            values[set.realAt[k]] = reals_[k];
        }
    }
    if (!set.integerRefs.empty()) {
        integers_.assign(set.integerRefs.size(), 0);
        const fmi2Status status = fmu_.fmi2GetInteger(component_, set.integerRefs.data(),
                                                      set.integerRefs.size(), integers_.data());
        if (logCalls_) {
            logCall("fmi2GetInteger(" + references(set.integerRefs) +
                        ") value=" + integerList(integers_),
                    status);
        }
        check(status, "fmi2GetInteger");
        for (std::size_t k = 0; k < set.integerAt.size(); ++k) {
            values[set.integerAt[k]] = integers_[k];
        }
    }
    if (!set.booleanRefs.empty()) {
        booleans_.assign(set.booleanRefs.size(), fmi2False);
        const fmi2Status status = fmu_.fmi2GetBoolean(component_, set.booleanRefs.data(),
                                                      set.booleanRefs.size(), booleans_.data());
        if (logCalls_) {
            logCall("fmi2GetBoolean(" + references(set.booleanRefs) +
                        ") value=" + booleanList(booleans_),
                    status);
        }
        check(status, "fmi2GetBoolean");
        for (std::size_t k = 0; k < set.booleanAt.size(); ++k) {
            // FMUs may use other nonzero numbers for true; the row holds exactly 1 or 0.
            values[set.booleanAt[k]] = booleans_[k] != fmi2False ? 1.0 : 0.0;
        }
    }
}

} // namespace cosim
