#include "fmi/fmi3_binary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "base/failure.h"
#include "base/numbers.h"

namespace cosim {

Fmu3Binary::Fmu3Binary(const std::filesystem::path& file) {
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw Failure("cannot load " + file.string() + ": " + (reason ? reason : "unknown"));
    }
#define COSIM_FMI3_RESOLVE(name)                                                                   \
    name = reinterpret_cast<name##TYPE*>(dlsym(handle_, #name));                                   \
    if (name == nullptr) {                                                                         \
        dlclose(handle_);                                                                          \
        throw Failure(file.string() + " does not export " #name);                                  \
    }
    COSIM_FMI3_REQUIRED_FUNCTIONS(COSIM_FMI3_RESOLVE)
#undef COSIM_FMI3_RESOLVE
    // An importer resolves only what it calls: a missing typed function
    // matters only to a run with a variable of that type.
#define COSIM_FMI3_RESOLVE_ACCESS(E, T)                                                            \
    fmi3Get##T = reinterpret_cast<fmi3Get##T##TYPE*>(dlsym(handle_, "fmi3Get" #T));                \
    fmi3Set##T = reinterpret_cast<fmi3Set##T##TYPE*>(dlsym(handle_, "fmi3Set" #T));
    COSIM_FMI3_ACCESS(COSIM_FMI3_RESOLVE_ACCESS)
#undef COSIM_FMI3_RESOLVE_ACCESS
    fmi3GetString = reinterpret_cast<fmi3GetStringTYPE*>(dlsym(handle_, "fmi3GetString"));
    fmi3SetString = reinterpret_cast<fmi3SetStringTYPE*>(dlsym(handle_, "fmi3SetString"));
}

Fmu3Binary::~Fmu3Binary() {
    if (unload_) {
        dlclose(handle_);
    }
}

namespace {

const char* orNull(const char* text) {
    return text != nullptr ? text : "(null)";
}

const char* boolean(bool value) {
    return value ? "true" : "false";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::optional<Fmi3Slot> slotOf(VariableType type) {
    switch (type) {
    case VariableType::Float32:
        return Fmi3Slot::Float32;
    case VariableType::Float64:
        return Fmi3Slot::Float64;
    case VariableType::Int8:
        return Fmi3Slot::Int8;
    case VariableType::UInt8:
        return Fmi3Slot::UInt8;
    case VariableType::Int16:
        return Fmi3Slot::Int16;
    case VariableType::UInt16:
        return Fmi3Slot::UInt16;
    case VariableType::Int32:
        return Fmi3Slot::Int32;
    case VariableType::UInt32:
        return Fmi3Slot::UInt32;
    case VariableType::Int64:
    case VariableType::Enumeration: // set and got as fmi3Int64
        return Fmi3Slot::Int64;
    case VariableType::UInt64:
        return Fmi3Slot::UInt64;
    case VariableType::Boolean:
        return Fmi3Slot::Boolean;
    case VariableType::String:
        break;
    }
    return std::nullopt;
}

template <class E> std::string text(E value) {
    if constexpr (std::is_same_v<E, fmi3String>) {
        return value != nullptr ? quoted(value) : "NULL";
    } else if constexpr (std::is_same_v<E, bool>) {
        return boolean(value);
    } else if constexpr (std::is_floating_point_v<E>) {
        return formatReal(static_cast<double>(value));
    } else {
        return std::to_string(value);
    }
}

template <class E> std::string list(const E* values, std::size_t n) {
    std::string result = "{";
    for (std::size_t i = 0; i < n; ++i) {
        result += (i == 0 ? "" : ", ") + text(values[i]);
    }
    return result + "}";
}

std::string references(const std::vector<fmi3ValueReference>& refs) {
    return "valueReferences=" + list(refs.data(), refs.size()) +
           ", nValueReferences=" + std::to_string(refs.size());
}

// The element type of a typed call is the C type of the Value member the
// variable's type holds (an Enumeration's is the Int64's), which lies at the
// start of the Value.
template <class E> E as(Value value) {
    E element;
    std::memcpy(&element, &value, sizeof element);
    return element;
}
template <class E> Value valueOf(E element) {
    Value value{};
    std::memcpy(&value, &element, sizeof element);
    return value;
}

} // namespace

VariableSet3::VariableSet3(std::vector<Variable> variables) : variables_(std::move(variables)) {
    for (std::size_t i = 0; i < variables_.size(); ++i) {
        const Variable& variable = variables_[i];
        const std::optional<Fmi3Slot> slot = slotOf(variable.type);
        Group& group = slot ? groups_[static_cast<std::size_t>(*slot)] : strings_;
        group.at.push_back(i);
        group.refs.push_back(variable.valueReference);
    }
}

Instance3::Instance3(const Fmu3Binary& binary, bool logCalls, MessageContext messages)
    : fmu_(binary), logCalls_(logCalls), messages_(std::move(messages)) {}

Instance3::~Instance3() {
    if (instance_ != nullptr && !fatal_) {
        fmu_.fmi3FreeInstance(instance_);
        if (logCalls_) {
            std::fprintf(stderr, "fmi3FreeInstance()\n");
        }
    }
}

void Instance3::logCall(const std::string& call, fmi3Status status) const {
    if (logCalls_) {
        std::fprintf(stderr, "%s -> %s\n", call.c_str(), statusName(status));
    }
}

void Instance3::check(fmi3Status status, const char* function) {
    if (status == fmi3OK) {
        return;
    }
    const std::string report = std::string(function) + " returned " + statusName(status);
    if (status == fmi3Warning) {
        std::fprintf(stderr, "cosim: warning: %s\n", report.c_str());
        return;
    }
    if (status == fmi3Fatal) {
        fatal_ = true;
        fmu_.keepLoaded();
    }
    throw Failure(report);
}

void Instance3::checkVersion() {
    const char* version = fmu_.fmi3GetVersion();
    if (logCalls_) {
        std::fprintf(stderr, "fmi3GetVersion() -> \"%s\"\n", orNull(version));
    }
    if (version == nullptr || std::string_view(version).substr(0, 2) != "3.") {
        throw Failure(std::string("the FMU's binary implements FMI version \"") + orNull(version) +
                      "\", not 3.x");
    }
}

void Instance3::instantiate(const std::string& name, const std::string& token,
                            const std::optional<std::string>& resourcePath,
                            bool earlyReturnAllowed) {
    messages_.instanceName = name;
    const char* resources = resourcePath ? resourcePath->c_str() : nullptr;
    instance_ = fmu_.fmi3InstantiateCoSimulation(name.c_str(), token.c_str(), resources, false,
                                                 true, false, earlyReturnAllowed, nullptr, 0,
                                                 &messages_, logFmu3Message, nullptr);
    if (logCalls_) {
        std::fprintf(stderr,
                     "fmi3InstantiateCoSimulation(instanceName=%s, instantiationToken=%s, "
                     "resourcePath=%s, visible=false, loggingOn=true, eventModeUsed=false, "
                     "earlyReturnAllowed=%s, requiredIntermediateVariables=NULL, "
                     "nRequiredIntermediateVariables=0, instanceEnvironment=%p, "
                     "logMessage=%p, intermediateUpdate=NULL) -> %p\n",
                     quoted(name).c_str(), quoted(token).c_str(),
                     resourcePath ? quoted(*resourcePath).c_str() : "NULL",
                     boolean(earlyReturnAllowed), static_cast<const void*>(&messages_),
                     reinterpret_cast<void*>(&logFmu3Message), instance_);
    }
    if (instance_ == nullptr) {
        throw Failure("fmi3InstantiateCoSimulation failed: it returned no instance");
    }
}

void Instance3::setDebugLogging(const std::vector<std::string>& categories) {
    std::vector<fmi3String> names;
    std::string shown = "{";
    for (const std::string& category : categories) {
        names.push_back(category.c_str());
        shown += (names.size() == 1 ? "" : ", ") + quoted(category);
    }
    const fmi3Status status = fmu_.fmi3SetDebugLogging(instance_, true, names.size(),
                                                       names.empty() ? nullptr : names.data());
    logCall("fmi3SetDebugLogging(loggingOn=true, nCategories=" + std::to_string(names.size()) +
                ", categories=" + (names.empty() ? std::string("NULL") : shown + "}") + ")",
            status);
    check(status, "fmi3SetDebugLogging");
}

void Instance3::enterInitializationMode(bool toleranceDefined, double tolerance, double startTime,
                                        double stopTime) {
    const fmi3Status status = fmu_.fmi3EnterInitializationMode(
        instance_, toleranceDefined, tolerance, startTime, true, stopTime);
    logCall(std::string("fmi3EnterInitializationMode(toleranceDefined=") +
                boolean(toleranceDefined) + ", tolerance=" + formatReal(tolerance) +
                ", startTime=" + formatReal(startTime) +
                ", stopTimeDefined=true, stopTime=" + formatReal(stopTime) + ")",
            status);
    check(status, "fmi3EnterInitializationMode");
}

void Instance3::exitInitializationMode() {
    const fmi3Status status = fmu_.fmi3ExitInitializationMode(instance_);
    logCall("fmi3ExitInitializationMode()", status);
    check(status, "fmi3ExitInitializationMode");
}

Instance3::StepResult Instance3::doStep(double currentCommunicationPoint,
                                        double communicationStepSize) {
    // Preset, so that an FMU that leaves an output unwritten reads as a
    // plain full step rather than as whatever the stack held.
    bool eventHandlingNeeded = false;
    bool terminateSimulation = false;
    bool earlyReturn = false;
    double lastSuccessfulTime = currentCommunicationPoint + communicationStepSize;
    StepResult result;
    result.status = fmu_.fmi3DoStep(instance_, currentCommunicationPoint, communicationStepSize,
                                    true, &eventHandlingNeeded, &terminateSimulation, &earlyReturn,
                                    &lastSuccessfulTime);
    if (logCalls_) {
        logCall("fmi3DoStep(currentCommunicationPoint=" + formatReal(currentCommunicationPoint) +
                    ", communicationStepSize=" + formatReal(communicationStepSize) +
                    ", noSetFMUStatePriorToCurrentPoint=true) eventHandlingNeeded=" +
                    boolean(eventHandlingNeeded) + ", terminateSimulation=" +
                    boolean(terminateSimulation) + ", earlyReturn=" + boolean(earlyReturn) +
                    ", lastSuccessfulTime=" + formatReal(lastSuccessfulTime),
                result.status);
    }
    if (result.status != fmi3Discard) {
        check(result.status, "fmi3DoStep");
    }
    result.eventHandlingNeeded = eventHandlingNeeded;
    result.terminateSimulation = terminateSimulation;
    result.earlyReturn = earlyReturn;
    result.lastSuccessfulTime = lastSuccessfulTime;
    return result;
}

void Instance3::terminate() {
    const fmi3Status status = fmu_.fmi3Terminate(instance_);
    logCall("fmi3Terminate()", status);
    check(status, "fmi3Terminate");
}

template <class E, class Getter>
void Instance3::getGroup(const VariableSet3::Group& group, Getter* function, const char* name,
                         std::vector<Value>& values) {
    if (group.refs.empty()) {
        return;
    }
    if (function == nullptr) {
        throw Failure(std::string("the FMU's binary does not export ") + name);
    }
    const std::size_t n = group.refs.size();
    E* buffer = std::get<Scratch<E>>(scratch_).hold(n);
    for (std::size_t k = 0; k < n; ++k) {
        buffer[k] = E{};
    }
    const fmi3Status status = function(instance_, group.refs.data(), n, buffer, n);
    if (logCalls_) {
        logCall(std::string(name) + "(" + references(group.refs) +
                    ", nValues=" + std::to_string(n) + ") values=" + list(buffer, n),
                status);
    }
    check(status, name);
    for (std::size_t k = 0; k < n; ++k) {
        values[group.at[k]] = valueOf(buffer[k]);
    }
}

template <class E, class Setter>
void Instance3::setGroup(const VariableSet3::Group& group, Setter* function, const char* name,
                         const std::vector<Value>& values) {
    if (group.refs.empty()) {
        return;
    }
    if (function == nullptr) {
        throw Failure(std::string("the FMU's binary does not export ") + name);
    }
    const std::size_t n = group.refs.size();
    E* buffer = std::get<Scratch<E>>(scratch_).hold(n);
    for (std::size_t k = 0; k < n; ++k) {
        buffer[k] = as<E>(values[group.at[k]]);
    }
    const fmi3Status status = function(instance_, group.refs.data(), n, buffer, n);
    if (logCalls_) {
        logCall(std::string(name) + "(" + references(group.refs) + ", values=" + list(buffer, n) +
                    ", nValues=" + std::to_string(n) + ")",
                status);
    }
    check(status, name);
}

void Instance3::setStrings(const VariableSet3::Group& group,
                           const std::vector<std::string>& texts) {
    if (group.refs.empty()) {
        return;
    }
    if (fmu_.fmi3SetString == nullptr) {
        throw Failure("the FMU's binary does not export fmi3SetString");
    }
    const std::size_t n = group.refs.size();
    fmi3String* buffer = std::get<Scratch<fmi3String>>(scratch_).hold(n);
    for (std::size_t k = 0; k < n; ++k) {
        buffer[k] = texts[group.at[k]].c_str();
    }
    const fmi3Status status = fmu_.fmi3SetString(instance_, group.refs.data(), n, buffer, n);
    if (logCalls_) {
        logCall("fmi3SetString(" + references(group.refs) + ", values=" + list(buffer, n) +
                    ", nValues=" + std::to_string(n) + ")",
                status);
    }
    check(status, "fmi3SetString");
}

// The FMU's strings stay valid only until the next call into it: they are
// copied at once.
void Instance3::getStrings(const VariableSet3::Group& group, std::vector<std::string>& texts) {
    if (group.refs.empty()) {
        return;
    }
    if (fmu_.fmi3GetString == nullptr) {
        throw Failure("the FMU's binary does not export fmi3GetString");
    }
    const std::size_t n = group.refs.size();
    fmi3String* buffer = std::get<Scratch<fmi3String>>(scratch_).hold(n);
    for (std::size_t k = 0; k < n; ++k) {
        buffer[k] = nullptr;
    }
    const fmi3Status status = fmu_.fmi3GetString(instance_, group.refs.data(), n, buffer, n);
    if (logCalls_) {
        logCall("fmi3GetString(" + references(group.refs) + ", nValues=" + std::to_string(n) +
                    ") values=" + list(buffer, n),
                status);
    }
    check(status, "fmi3GetString");
    for (std::size_t k = 0; k < n; ++k) {
        texts[group.at[k]].assign(buffer[k] != nullptr ? buffer[k] : "");
    }
}

void Instance3::get(const VariableSet3& set, OutputValues& values) {
    values.numbers.resize(set.variables_.size());
    std::size_t slot = 0;
#define COSIM_FMI3_GET_GROUP(E, T)                                                                 \
    getGroup<E>(set.groups_[slot++], fmu_.fmi3Get##T, "fmi3Get" #T, values.numbers);
    COSIM_FMI3_ACCESS(COSIM_FMI3_GET_GROUP)
#undef COSIM_FMI3_GET_GROUP
    if (!set.strings_.refs.empty()) {
        values.texts.resize(set.variables_.size());
        getStrings(set.strings_, values.texts);
    }
}

void Instance3::set(const VariableSet3& set, const std::vector<Value>& values,
                    const std::vector<std::string>* texts) {
    std::size_t slot = 0;
#define COSIM_FMI3_SET_GROUP(E, T)                                                                 \
    setGroup<E>(set.groups_[slot++], fmu_.fmi3Set##T, "fmi3Set" #T, values);
    COSIM_FMI3_ACCESS(COSIM_FMI3_SET_GROUP)
#undef COSIM_FMI3_SET_GROUP
    if (!set.strings_.refs.empty()) {
        if (texts == nullptr) {
            throw Failure("no texts for the String variables");
        }
        setStrings(set.strings_, *texts);
    }
}

} // namespace cosim
