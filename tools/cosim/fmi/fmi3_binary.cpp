/*
 * Binds the functions an FMI 3.0 binary exports and makes the calls on one instance of it. A
 * variable set sorts its variables into one group per element type; a get or set walks the groups,
 * moves each group's values between the caller's row and a scratch buffer, and makes one typed
 * call per group. Sets of nothing but Float64 values skip the buffer and arrive here only to be
 * logged and checked. Instantiation comes before any other call on the instance, and its pointer
 * is then passed to each of them. Calls are logged before their status is checked, so a refused
 * call still shows.
 */
#include "fmi/fmi3_binary.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "base/failure.h"
#include "base/numbers.h"

namespace cosim {

Fmi3Binary::Fmi3Binary(const std::filesystem::path& file, FmuInterface interface) : library_(file) {
// One name gives the member, its type and the exported symbol. For fmi3Terminate this reads
// fmi3Terminate = library_.require<fmi3TerminateTYPE>("fmi3Terminate").
#define COSIM_FMI3_RESOLVE(name) name = library_.require<name##TYPE>(#name);
    COSIM_FMI3_REQUIRED_FUNCTIONS(COSIM_FMI3_RESOLVE)
    if (interface == FmuInterface::coSimulation) {
        // Only the functions of the chosen interface are resolved, so a binary that offers just
        // one of the two is not refused for lacking the other. An instance must therefore be
        // instantiated for the same interface as its binary was opened for.
        COSIM_FMI3_CS_FUNCTIONS(COSIM_FMI3_RESOLVE)
    } else {
        COSIM_FMI3_ME_FUNCTIONS(COSIM_FMI3_RESOLVE)
    }
#undef COSIM_FMI3_RESOLVE
    // An importer resolves only what it calls: a missing typed function
    // matters only to a run with a variable of that type.
#define COSIM_FMI3_RESOLVE_ACCESS(T, ...)                                                          \
    fmi3Get##T = library_.find<fmi3Get##T##TYPE>("fmi3Get" #T);                                    \
    fmi3Set##T = library_.find<fmi3Set##T##TYPE>("fmi3Set" #T);
    COSIM_FMI3_ACCESS_TYPES(COSIM_FMI3_RESOLVE_ACCESS)
#undef COSIM_FMI3_RESOLVE_ACCESS
    fmi3GetString = library_.find<fmi3GetStringTYPE>("fmi3GetString");
    fmi3SetString = library_.find<fmi3SetStringTYPE>("fmi3SetString");
    fmi3GetBinary = library_.find<fmi3GetBinaryTYPE>("fmi3GetBinary");
    fmi3SetBinary = library_.find<fmi3SetBinaryTYPE>("fmi3SetBinary");
    // Configuration mode is optional too. enterConfigurationMode and exitConfigurationMode test
    // these pointers before they call.
    fmi3EnterConfigurationMode =
        library_.find<fmi3EnterConfigurationModeTYPE>("fmi3EnterConfigurationMode");
    fmi3ExitConfigurationMode =
        library_.find<fmi3ExitConfigurationModeTYPE>("fmi3ExitConfigurationMode");
}

namespace {

const char* boolean(bool value) {
    return value ? "true" : "false";
}

// Gives the typed call that carries a variable. Enumerations share the slot of Int64, so both
// kinds travel in the same call. String and Binary have no slot here, and the constructor of
// Fmi3VariableSet places them after the typed ones.
std::optional<Fmi3Slot> slotOf(VariableType type) {
    switch (type) {
#define COSIM_FMI3_SLOT_OF(T, ...)                                                                 \
    case VariableType::T:                                                                          \
        return Fmi3Slot::T;
        COSIM_FMI3_ACCESS_TYPES(COSIM_FMI3_SLOT_OF)
#undef COSIM_FMI3_SLOT_OF
    case VariableType::Enumeration: // set and got as fmi3Int64
        return Fmi3Slot::Int64;
    case VariableType::String:
    case VariableType::Binary:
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
        // Narrow integers are promoted to int here, so an fmi3Int8 of 65 is shown as 65 and not as
        // the letter A.
        return std::to_string(value);
    }
}

template <class E> std::string list(const E* values, std::size_t n) {
    return listOf(values, n, [](E value) { return text(value); });
}

// "valueSizes={2, 0}, values={\"0a1b\", \"\"}", the bytes in hexadecimal.
std::string binaryList(const fmi3Binary* values, const std::size_t* sizes, std::size_t n) {
    std::string shown;
    for (std::size_t k = 0; k < n; ++k) {
        std::string hex;
        // The size is not used when the pointer is null, since there are no bytes to read. The
        // entry shows as NULL while its size still appears in valueSizes, which matters because
        // getBinaries logs before it refuses such a pair.
        if (values[k] != nullptr) {
            appendHex(hex, Bytes(values[k], values[k] + sizes[k]));
        }
        shown += (k == 0 ? "" : ", ") +
                 (values[k] != nullptr ? cosim::quoted(hex) : std::string("NULL"));
    }
    return "valueSizes=" + list(sizes, n) + ", values={" + shown + "}";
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
    // Copies just the bytes of the element, four for an fmi3Int32, so one template serves all the
    // element types without naming a member. E must not be larger than Value.
    std::memcpy(&element, &value, sizeof element);
    return element;
}
template <class E> Value valueOf(E element) {
    // A narrow element covers only the first bytes, one for an fmi3Int8, so the Value is
    // initialized before the copy.
    Value value{};
    std::memcpy(&value, &element, sizeof element);
    return value;
}

// What is only built when a call is logged or refused lies out of the way
// of the calls themselves, which then keep their frames small.
[[noreturn]] __attribute__((noinline, cold)) void missingCall(const char* name) {
    throw Failure(std::string("the FMU's binary does not export ") + name);
}

// Throws Failure when the binary lacks the typed call.
template <class Function> void requireCall(Function* function, const char* name) {
    if (function == nullptr) {
        missingCall(name);
    }
}

// The values stand after the closing parenthesis because the call gave them; logSet shows them
// among the arguments.
template <class E>
__attribute__((noinline, cold)) void logGet(const FmiCalls& calls, const char* name,
                                            const std::vector<fmi3ValueReference>& refs,
                                            const E* values, std::size_t n, fmi3Status status) {
    calls.log(std::string(name) + "(" + references(refs) + ", nValues=" + std::to_string(n) +
                  ") values=" + list(values, n),
              status);
}

template <class E>
__attribute__((noinline, cold)) void logSet(const FmiCalls& calls, const char* name,
                                            const std::vector<fmi3ValueReference>& refs,
                                            const E* values, std::size_t n, fmi3Status status) {
    calls.log(std::string(name) + "(" + references(refs) + ", values=" + list(values, n) +
                  ", nValues=" + std::to_string(n) + ")",
              status);
}

// The point and the size are what the caller passed; the other four values are what the FMU
// answered, and so follow the parenthesis.
__attribute__((noinline, cold)) void logStep(const FmiCalls& calls, double point, double size,
                                             bool eventHandlingNeeded, bool terminateSimulation,
                                             bool earlyReturn, double lastSuccessfulTime,
                                             fmi3Status status) {
    calls.log("fmi3DoStep(currentCommunicationPoint=" + formatReal(point) +
                  ", communicationStepSize=" + formatReal(size) +
                  ", noSetFMUStatePriorToCurrentPoint=true) eventHandlingNeeded=" +
                  boolean(eventHandlingNeeded) + ", terminateSimulation=" +
                  boolean(terminateSimulation) + ", earlyReturn=" + boolean(earlyReturn) +
                  ", lastSuccessfulTime=" + formatReal(lastSuccessfulTime),
              status);
}

} // namespace

static_assert(std::is_same_v<fmi2ValueReference, fmi3ValueReference>,
              "a set's references go to the FMI 3.0 calls as they are");

Fmi3VariableSet::Fmi3VariableSet(std::vector<Variable> variables,
                                 const std::vector<std::size_t>& counts)
    : VariableSet(
          std::move(variables), fmi3SlotCount + 2,
          [](const Variable& variable) {
              // Typed groups come first, at the number of their Fmi3Slot, then the strings at
              // fmi3SlotCount and the binaries at fmi3SlotCount + 1. getGroups and setGroups count
              // through the typed groups in the order of COSIM_FMI3_ACCESS_TYPES, so Fmi3Slot must
              // number the types in that same order.
              const std::optional<Fmi3Slot> slot = slotOf(variable.type);
              if (slot) {
                  return static_cast<std::size_t>(*slot);
              }
              return variable.type == VariableType::Binary ? fmi3SlotCount + 1 : fmi3SlotCount;
          },
          counts) {
    // True when the Float64 group holds every value: five of five, but not four of five beside a
    // String. The numbers can then go to the FMU as one array of doubles. An empty set is ruled
    // out first, since zero would equal zero and getGroups would then report a missing call for
    // it.
    float64Only =
        valueCount() != 0 &&
        groups()[static_cast<std::size_t>(Fmi3Slot::Float64)].values.size() == valueCount();
}

Fmi3Instance::Fmi3Instance(const Fmi3Binary& binary, bool logCalls, MessageContext messages)
    : fmu_(binary), calls_(binary.library(), logCalls), messages_(std::move(messages)) {}

Fmi3Instance::~Fmi3Instance() {
    // fmi3FreeInstance lies in the FMU's library, which must still be loaded when this destructor
    // runs.
    calls_.free(fmu_.fmi3FreeInstance, instance_, "fmi3FreeInstance");
}

void Fmi3Instance::checkVersion() {
    const char* version = fmu_.fmi3GetVersion();
    if (calls_.logged()) {
        std::fprintf(stderr, "fmi3GetVersion() -> \"%s\"\n", orNull(version));
    }
    // The null test has to come first, as a string_view cannot be made from a null pointer. Two
    // characters decide: "3.0" and "3.1" pass, while "2.0", "30.1" and a bare "3" are refused.
    if (version == nullptr || std::string_view(version).substr(0, 2) != "3.") {
        throw Failure(std::string("the FMU's binary implements FMI version \"") + orNull(version) +
                      "\", not 3.x");
    }
}

void Fmi3Instance::instantiate(const std::string& name, const std::string& token,
                               const std::optional<std::string>& resourcePath,
                               bool earlyReturnAllowed) {
    // The name is set before the call because the FMU may already send messages while it
    // instantiates, and they arrive with &messages_ as their environment.
    messages_.instanceName = name;
    const char* resources = resourcePath ? resourcePath->c_str() : nullptr;
    // The FMU receives the address of messages_ and may hand it back with any later message, so
    // this object must stay where it is while the instance lives. The fixed arguments are spelled
    // out again in the log text below, and a change to one of them has to be made in both places.
    instance_ = fmu_.fmi3InstantiateCoSimulation(name.c_str(), token.c_str(), resources, false,
                                                 true, false, earlyReturnAllowed, nullptr, 0,
                                                 &messages_, logFmu3Message, nullptr);
    if (calls_.logged()) {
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
    // Tested after the log, so that a failed instantiation is logged with its null result.
    if (instance_ == nullptr) {
        throw Failure("fmi3InstantiateCoSimulation failed: it returned no instance");
    }
}

// The counterpart of instantiate() for a binary opened for Model Exchange. Early return, event
// mode and intermediate update have no place in this call; the name and the address of messages_
// follow the same rules as there.
void Fmi3Instance::instantiateModelExchange(const std::string& name, const std::string& token,
                                            const std::optional<std::string>& resourcePath) {
    messages_.instanceName = name;
    const char* resources = resourcePath ? resourcePath->c_str() : nullptr;
    instance_ = fmu_.fmi3InstantiateModelExchange(name.c_str(), token.c_str(), resources, false,
                                                  true, &messages_, logFmu3Message);
    if (calls_.logged()) {
        std::fprintf(stderr,
                     "fmi3InstantiateModelExchange(instanceName=%s, instantiationToken=%s, "
                     "resourcePath=%s, visible=false, loggingOn=true, instanceEnvironment=%p, "
                     "logMessage=%p) -> %p\n",
                     quoted(name).c_str(), quoted(token).c_str(),
                     resourcePath ? quoted(*resourcePath).c_str() : "NULL",
                     static_cast<const void*>(&messages_), reinterpret_cast<void*>(&logFmu3Message),
                     instance_);
    }
    if (instance_ == nullptr) {
        throw Failure("fmi3InstantiateModelExchange failed: it returned no instance");
    }
}

// Both ways of instantiating turn logging on, and this narrows it afterwards. With debug logging
// the asked categories are set, or nothing is changed when none were asked for. Without it only
// the four status categories remain, as far as the FMU declares them: from declared logEvents,
// logStatusError and logStatusWarning, the last two are chosen, the warning first.
void Fmi3Instance::chooseLogging(bool debugLogging, const std::vector<std::string>& asked,
                                 const std::vector<std::string>& declared) {
    if (debugLogging) {
        if (!asked.empty()) {
            setDebugLogging(asked);
        }
        return;
    }
    std::vector<std::string> chosen;
    for (const char* category :
         {"logStatusWarning", "logStatusDiscard", "logStatusError", "logStatusFatal"}) {
        for (const std::string& name : declared) {
            if (name == category) {
                chosen.push_back(name);
            }
        }
    }
    // An empty list must not be sent on: with logging on, FMI takes zero categories to mean all of
    // them. An FMU that declares none of the four keeps the setting from its instantiation.
    if (!chosen.empty()) {
        setDebugLogging(chosen);
    }
}

void Fmi3Instance::setDebugLogging(const std::vector<std::string>& categories) {
    std::vector<fmi3String> names;
    std::string shown = "{";
    for (const std::string& category : categories) {
        // The pointers refer to the strings in categories, which therefore have to stay unchanged
        // until the call returns.
        names.push_back(category.c_str());
        // The name is already pushed at this point, so a size of 1 marks the first entry, which
        // gets no comma.
        shown += (names.size() == 1 ? "" : ", ") + quoted(category);
    }
    const fmi3Status status = fmu_.fmi3SetDebugLogging(instance_, true, names.size(),
                                                       names.empty() ? nullptr : names.data());
    calls_.log("fmi3SetDebugLogging(loggingOn=true, nCategories=" + std::to_string(names.size()) +
                   ", categories=" + (names.empty() ? std::string("NULL") : shown + "}") + ")",
               status);
    calls_.check(status, "fmi3SetDebugLogging");
}

void Fmi3Instance::enterInitializationMode(bool toleranceDefined, double tolerance,
                                           double startTime, double stopTime) {
    // A stop time is always passed as defined. The tolerance is passed even when toleranceDefined
    // is false, and the flag tells the FMU whether to regard it.
    const fmi3Status status = fmu_.fmi3EnterInitializationMode(
        instance_, toleranceDefined, tolerance, startTime, true, stopTime);
    calls_.log(std::string("fmi3EnterInitializationMode(toleranceDefined=") +
                   boolean(toleranceDefined) + ", tolerance=" + formatReal(tolerance) +
                   ", startTime=" + formatReal(startTime) +
                   ", stopTimeDefined=true, stopTime=" + formatReal(stopTime) + ")",
               status);
    calls_.check(status, "fmi3EnterInitializationMode");
}

void Fmi3Instance::exitInitializationMode() {
    calls_.plain(fmu_.fmi3ExitInitializationMode, instance_, "fmi3ExitInitializationMode");
}

void Fmi3Instance::enterConfigurationMode() {
    // The constructor accepts a binary without this function, so its absence becomes a Failure
    // only in a run that needs configuration mode.
    if (fmu_.fmi3EnterConfigurationMode == nullptr) {
        throw Failure("the FMU's binary does not export fmi3EnterConfigurationMode, which "
                      "setting a structural parameter needs");
    }
    calls_.plain(fmu_.fmi3EnterConfigurationMode, instance_, "fmi3EnterConfigurationMode");
}

void Fmi3Instance::exitConfigurationMode() {
    if (fmu_.fmi3ExitConfigurationMode == nullptr) {
        throw Failure("the FMU's binary does not export fmi3ExitConfigurationMode");
    }
    calls_.plain(fmu_.fmi3ExitConfigurationMode, instance_, "fmi3ExitConfigurationMode");
}

void Fmi3Instance::afterDoStep(const StepResult& result, double currentCommunicationPoint,
                               double communicationStepSize) {
    if (calls_.logged()) {
        logStep(calls_, currentCommunicationPoint, communicationStepSize,
                result.eventHandlingNeeded, result.terminateSimulation, result.earlyReturn,
                result.lastSuccessfulTime, result.status);
    }
    // fmi3Discard is let through unchecked, so the caller has to look at result.status itself and
    // decide what a discarded step means.
    if (result.status != fmi3Discard) {
        calls_.check(result.status, "fmi3DoStep");
    }
}

void Fmi3Instance::terminate() {
    calls_.plain(fmu_.fmi3Terminate, instance_, "fmi3Terminate");
}

template <class E, class Function>
E* Fmi3Instance::scratchFor(const Fmi3VariableSet::Group& group, Function* function,
                            const char* name) {
    // The empty group is passed over before the function is looked at, so a binary without
    // fmi3GetInt8 still serves a set that has no Int8. A null result tells the callers that there
    // is nothing to do.
    if (group.refs.empty()) {
        return nullptr;
    }
    requireCall(function, name);
    // Room is needed for values, not references: a scalar and an array of three make two
    // references but four values. Gets and sets of one element type share the Scratch, so what a
    // buffer holds is good only until the next use of that type.
    return std::get<Scratch<E>>(scratch_).hold(group.values.size());
}

template <class E, class Getter>
void Fmi3Instance::getInto(const Fmi3VariableSet::Group& group, Getter* function, const char* name,
                           E* buffer) {
    const std::size_t n = group.values.size();
    for (std::size_t k = 0; k < n; ++k) {
        // The buffer may still hold the values of an earlier call. Clearing it makes an element
        // the FMU does not write read as zero.
        buffer[k] = E{};
    }
    const fmi3Status status = function(instance_, group.refs.data(), group.refs.size(), buffer, n);
    if (calls_.logged()) {
        logGet(calls_, name, group.refs, buffer, n, status);
    }
    calls_.check(status, name);
}

template <class E, class Getter>
void Fmi3Instance::getGroup(const Fmi3VariableSet::Group& group, Getter* function, const char* name,
                            std::vector<Value>& values) {
    E* const buffer = scratchFor<E>(group, function, name);
    if (buffer == nullptr) {
        return;
    }
    getInto(group, function, name, buffer);
    const std::size_t n = group.values.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Spreads the group back over the row: with group.values {0, 2}, buffer[1] goes to
        // values[2]. This runs after getInto has checked the status.
        values[group.values[k]] = valueOf(buffer[k]);
    }
}

template <class E, class Setter>
void Fmi3Instance::setFrom(const Fmi3VariableSet& set, const Fmi3VariableSet::Group& group,
                           Setter* function, const char* name, const E* buffer) {
    const std::size_t n = group.values.size();
    // The count has to be read before the call. checkSet receives it along with the status, and a
    // count taken afterwards would already include errors reported during the call.
    const std::uint64_t errors = fmuErrorCount();
    const fmi3Status status = function(instance_, group.refs.data(), group.refs.size(), buffer, n);
    if (calls_.logged()) {
        logSet(calls_, name, group.refs, buffer, n, status);
    }
    // group.at leads from the k-th reference back to its entry in set.variables(), so a refusal
    // can be tied to the variables of this group.
    calls_.checkSet(status, name, set.variables(), group.at, errors);
}

template <class E, class Setter>
void Fmi3Instance::setGroup(const Fmi3VariableSet& set, const Fmi3VariableSet::Group& group,
                            Setter* function, const char* name, const std::vector<Value>& values) {
    E* const buffer = scratchFor<E>(group, function, name);
    if (buffer == nullptr) {
        return;
    }
    const std::size_t n = group.values.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Gathers what getGroup spreads: with group.values {1, 3}, the buffer receives values[1]
        // and values[3] side by side.
        buffer[k] = as<E>(values[group.values[k]]);
    }
    setFrom(set, group, function, name, static_cast<const E*>(buffer));
}

void Fmi3Instance::setStrings(const Fmi3VariableSet& set, const std::vector<std::string>& texts) {
    const Fmi3VariableSet::Group& group = set.strings();
    fmi3String* const buffer = scratchFor<fmi3String>(group, fmu_.fmi3SetString, "fmi3SetString");
    if (buffer == nullptr) {
        return;
    }
    const std::size_t n = group.refs.size();
    for (std::size_t k = 0; k < n; ++k) {
        // No text is copied: the buffer points into texts, which must not change before the call
        // returns. An FMU reads each text up to its first null character.
        buffer[k] = texts[group.values[k]].c_str();
    }
    const std::uint64_t errors = fmuErrorCount();
    const fmi3Status status = fmu_.fmi3SetString(instance_, group.refs.data(), n, buffer, n);
    if (calls_.logged()) {
        calls_.log("fmi3SetString(" + references(group.refs) + ", values=" + list(buffer, n) +
                       ", nValues=" + std::to_string(n) + ")",
                   status);
    }
    calls_.checkSet(status, "fmi3SetString", set.variables(), group.at, errors);
}

// The FMU's strings stay valid only until the next call into it: they are
// copied at once.
void Fmi3Instance::getStrings(const Fmi3VariableSet::Group& group,
                              std::vector<std::string>& texts) {
    fmi3String* const buffer = scratchFor<fmi3String>(group, fmu_.fmi3GetString, "fmi3GetString");
    if (buffer == nullptr) {
        return;
    }
    const std::size_t n = group.refs.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Cleared so that a string the FMU does not give reads as null, and not as a pointer left
        // from an earlier call that may no longer be valid.
        buffer[k] = nullptr;
    }
    const fmi3Status status = fmu_.fmi3GetString(instance_, group.refs.data(), n, buffer, n);
    if (calls_.logged()) {
        calls_.log("fmi3GetString(" + references(group.refs) + ", nValues=" + std::to_string(n) +
                       ") values=" + list(buffer, n),
                   status);
    }
    calls_.check(status, "fmi3GetString");
    for (std::size_t k = 0; k < n; ++k) {
        // A null pointer becomes an empty text. The logging and the check above read the strings
        // or the status without calling the instance, so the pointers are still good here.
        texts[group.values[k]].assign(buffer[k] != nullptr ? buffer[k] : "");
    }
}

// A Binary is a scalar (an array of them is no variable cosim holds): one
// value per reference.
void Fmi3Instance::setBinaries(const Fmi3VariableSet& set, const std::vector<Bytes>& bytes) {
    const Fmi3VariableSet::Group& group = set.binaries();
    fmi3Binary* const buffer = scratchFor<fmi3Binary>(group, fmu_.fmi3SetBinary, "fmi3SetBinary");
    if (buffer == nullptr) {
        return;
    }
    // An empty value still points at a byte, for an FMU that reads the
    // pointer before the size.
    static const fmi3Byte none = 0;
    const std::size_t n = group.refs.size();
    // setBinaries and getBinaries share sizes_, and each fills all n entries before its call, so
    // nothing carries over from one to the other.
    std::size_t* const sizes = sizes_.hold(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Bytes& value = bytes[group.values[k]];
        buffer[k] = value.empty() ? &none : value.data();
        sizes[k] = value.size();
    }
    const std::uint64_t errors = fmuErrorCount();
    const fmi3Status status = fmu_.fmi3SetBinary(instance_, group.refs.data(), n, sizes, buffer, n);
    if (calls_.logged()) {
        calls_.log("fmi3SetBinary(" + references(group.refs) + ", " + binaryList(buffer, sizes, n) +
                       ", nValues=" + std::to_string(n) + ")",
                   status);
    }
    calls_.checkSet(status, "fmi3SetBinary", set.variables(), group.at, errors);
}

// Like strings, the FMU's binary values stay valid only until the next call
// into it: the bytes are copied at once, into vectors that keep their room
// from row to row.
void Fmi3Instance::getBinaries(const Fmi3VariableSet& set, std::vector<Bytes>& bytes) {
    const Fmi3VariableSet::Group& group = set.binaries();
    fmi3Binary* const buffer = scratchFor<fmi3Binary>(group, fmu_.fmi3GetBinary, "fmi3GetBinary");
    if (buffer == nullptr) {
        return;
    }
    const std::size_t n = group.refs.size();
    std::size_t* const sizes = sizes_.hold(n);
    // Pointer and size are cleared together, so a value the FMU does not give is an empty one and
    // passes the tests below.
    for (std::size_t k = 0; k < n; ++k) {
        buffer[k] = nullptr;
        sizes[k] = 0;
    }
    const fmi3Status status = fmu_.fmi3GetBinary(instance_, group.refs.data(), n, sizes, buffer, n);
    if (calls_.logged()) {
        calls_.log("fmi3GetBinary(" + references(group.refs) + ", nValues=" + std::to_string(n) +
                       ") " + binaryList(buffer, sizes, n),
                   status);
    }
    calls_.check(status, "fmi3GetBinary");
    for (std::size_t k = 0; k < n; ++k) {
        const Variable& variable = set.variables()[group.at[k]];
        // A null pointer with size 0 is accepted as an empty value. With any other size the copy
        // below would read from null.
        if (buffer[k] == nullptr && sizes[k] != 0) {
            throw Failure("fmi3GetBinary gave no bytes but a size of " + std::to_string(sizes[k]) +
                          " for '" + variable.name + "'");
        }
        // A size equal to the limit is allowed: with a maxSize of 8, eight bytes pass and nine are
        // refused before they are copied. Values of earlier references are already stored by then.
        // A variable without a maxSize takes any size.
        if (variable.maxSize && sizes[k] > *variable.maxSize) {
            throw Failure("fmi3GetBinary gave " + std::to_string(sizes[k]) + " bytes for '" +
                          variable.name + "', more than its maxSize " +
                          std::to_string(*variable.maxSize));
        }
        Bytes& value = bytes[group.values[k]];
        value.assign(buffer[k], buffer[k] + sizes[k]);
    }
}

// Finishes a Float64 get that is already made. It reads the numbers as one run of doubles from the
// first Value on, which holds only for a set with float64Only, where no other type lies in
// between.
void Fmi3Instance::afterGetFloat64s(const Fmi3VariableSet& set, const OutputValues& values,
                                    fmi3Status status) {
    const Fmi3VariableSet::Group& group = set.float64s();
    if (calls_.logged()) {
        logGet(calls_, "fmi3GetFloat64", group.refs, &values.numbers.data()->Float64,
               group.values.size(), status);
    }
    calls_.check(status, "fmi3GetFloat64");
}

// The setting counterpart of afterGetFloat64s. The caller must take errorsBefore ahead of the
// call, as setFrom does with its own count.
void Fmi3Instance::afterSetFloat64s(const Fmi3VariableSet& set, const std::vector<Value>& values,
                                    fmi3Status status, std::uint64_t errorsBefore) {
    const Fmi3VariableSet::Group& group = set.float64s();
    if (calls_.logged()) {
        logSet(calls_, "fmi3SetFloat64", group.refs, float64sOf(values), group.values.size(),
               status);
    }
    calls_.checkSet(status, "fmi3SetFloat64", set.variables(), group.at, errorsBefore);
}

void Fmi3Instance::getGroups(const Fmi3VariableSet& set, OutputValues& values) {
    if (set.float64Only) {
        // get() in the header makes the call; here only when the binary
        // lacks it.
        missingCall("fmi3GetFloat64");
    }
    // The slot advances for every type, including those with an empty group, and so stays in step
    // with the list of types. Skipping the increment for an empty group would hand the next type
    // the wrong group.
    std::size_t slot = 0;
    // Most sets hold one or two types: the others are passed over here, at
    // the cost of a test each, not of a call.
#define COSIM_FMI3_GET_GROUP(T, V1, V2, V3, C, R)                                                  \
    if (const Fmi3VariableSet::Group& group = set.groups()[slot++]; !group.refs.empty()) {         \
        getGroup<C>(group, fmu_.fmi3Get##T, "fmi3Get" #T, values.numbers);                         \
    }
    COSIM_FMI3_ACCESS_TYPES(COSIM_FMI3_GET_GROUP)
#undef COSIM_FMI3_GET_GROUP
    if (!set.strings().refs.empty()) {
        // Sized by all values of the set and not by its strings, because texts are placed by their
        // position in the row. In a set of five values, a String at position 3 is stored in
        // texts[3] and the other entries go unused.
        values.texts.resize(set.valueCount());
        getStrings(set.strings(), values.texts);
    }
    if (!set.binaries().refs.empty()) {
        values.bytes.resize(set.valueCount());
        getBinaries(set, values.bytes);
    }
}

// texts and bytes may be null as long as the set has no variable of that kind. Each is tested only
// once its group proves not to be empty, after the typed groups have already been set.
void Fmi3Instance::setGroups(const Fmi3VariableSet& set, const std::vector<Value>& values,
                             const std::vector<std::string>* texts,
                             const std::vector<Bytes>* bytes) {
    if (set.float64Only) {
        // set() in the header makes the call; here only when the binary
        // lacks it.
        missingCall("fmi3SetFloat64");
    }
    std::size_t slot = 0;
// Expands to one test and one setGroup call per type, with slot counted as in getGroups. C is the
// element type of the buffer and T the ending of the function's name.
#define COSIM_FMI3_SET_GROUP(T, V1, V2, V3, C, R)                                                  \
    if (const Fmi3VariableSet::Group& group = set.groups()[slot++]; !group.refs.empty()) {         \
        setGroup<C>(set, group, fmu_.fmi3Set##T, "fmi3Set" #T, values);                            \
    }
    COSIM_FMI3_ACCESS_TYPES(COSIM_FMI3_SET_GROUP)
#undef COSIM_FMI3_SET_GROUP
    if (!set.strings().refs.empty()) {
        if (texts == nullptr) {
            throw Failure("no texts for the String variables");
        }
        setStrings(set, *texts);
    }
    if (!set.binaries().refs.empty()) {
        // Binary values are looked up by their position in the row, so the vector has to cover the
        // whole set: with five values in the set, four entries are refused even if only one is a
        // Binary.
        if (bytes == nullptr || bytes->size() < set.valueCount()) {
            throw Failure("no bytes for the Binary variables");
        }
        setBinaries(set, *bytes);
    }
}

} // namespace cosim
