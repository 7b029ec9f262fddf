/*
 * Loads an FMI 2.0 shared library into a table of function pointers and drives one instance
 * through it. Variables are sorted into one group per typed call; setting gathers a row's values
 * group by group into reusable buffers, and getting scatters the FMU's answers back by index. A
 * call is made first, then logged, then checked, so that a call whose check throws still has its
 * line in the log. The expected order is instantiate, setupExperiment, enter and exit
 * initialization mode, steps with sets and gets, then terminate, with the destructor freeing the
 * instance.
 */
#include "fmi/fmi2_binary.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <string_view>
#include <thread>

#include "base/failure.h"
#include "base/numbers.h"

namespace cosim {

Fmi2Binary::Fmi2Binary(const std::filesystem::path& file, FmuInterface interface) : library_(file) {
// The member, its function type and the exported symbol share one name, so fmi2DoStep expands to
// fmi2DoStep = library_.require<fmi2DoStepTYPE>("fmi2DoStep"). A function added to a list in the
// header is therefore declared and resolved without a change here.
#define COSIM_FMI2_RESOLVE(name) name = library_.require<name##TYPE>(#name);
    COSIM_FMI2_FUNCTIONS(COSIM_FMI2_RESOLVE)
    if (interface == FmuInterface::coSimulation) {
        // Only the chosen interface's functions are required, so a library that exports just one
        // interface can still be loaded for it. The pointers of the other interface must not be
        // called.
        COSIM_FMI2_CS_FUNCTIONS(COSIM_FMI2_RESOLVE)
    } else {
        COSIM_FMI2_ME_FUNCTIONS(COSIM_FMI2_RESOLVE)
    }
#undef COSIM_FMI2_RESOLVE
// These use find instead of require, and their pointers may stay nullptr. Every use has to test
// the pointer first, either directly or through optional().
#define COSIM_FMI2_RESOLVE_OPTIONAL(name) name = library_.find<name##TYPE>(#name);
    COSIM_FMI2_OPTIONAL_FUNCTIONS(COSIM_FMI2_RESOLVE_OPTIONAL)
#undef COSIM_FMI2_RESOLVE_OPTIONAL
}

namespace {

// Any value other than fmi2False reads as true, so a 5 from the FMU prints as fmi2True, which
// agrees with how getGroups converts it.
const char* boolean(fmi2Boolean value) {
    return value == fmi2False ? "fmi2False" : "fmi2True";
}

template <class T, class Format> std::string list(const std::vector<T>& values, Format format) {
    return listOf(values.data(), values.size(), format);
}

// Gives the two arguments that the typed get and set calls have in common, the references and
// their count, so three references end in ", nvr=3".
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

std::string stringList(const std::vector<fmi2String>& values) {
    // A null pointer prints as a bare NULL, which tells it apart from a quoted text "NULL". Nulls
    // do occur: getStrings fills the array with them before the call.
    return list(values, [](fmi2String value) {
        return value != nullptr ? quoted(value) : std::string("NULL");
    });
}

std::string booleanList(const std::vector<fmi2Boolean>& values) {
    return list(values, [](fmi2Boolean value) { return std::string(boolean(value)); });
}

} // namespace

namespace {

// An Int32 or an Enumeration as the fmi2Integer it is passed in.
fmi2Integer integerOf(VariableType type, Value value) {
    // Must read the same member that valueOf writes for the type; a mismatch would send something
    // other than the value that was got.
    return type == VariableType::Enumeration ? static_cast<fmi2Integer>(value.Enumeration)
                                             : value.Int32;
}
Value valueOf(VariableType type, fmi2Integer integer) {
    Value value{};
    if (type == VariableType::Enumeration) {
        value.Enumeration = integer;
    } else {
        value.Int32 = integer;
    }
    return value;
}

// The lines of the calls that every step makes, built out of the way of the
// calls themselves, which then keep their frames small.
__attribute__((noinline, cold)) void logReals(const FmiCalls& calls, const char* name,
                                              const std::vector<fmi2ValueReference>& refs,
                                              const fmi2Real* values, std::size_t n, bool set,
                                              fmi2Status status) {
    // Takes a plain array because the all-Real path has no gathered vector, only the row itself.
    // With `set` true the values print as an argument, "fmi2SetReal(vr=..., nvr=2, value=...)";
    // otherwise they follow as a result, "fmi2GetReal(vr=..., nvr=2) value=...".
    const std::string shown = listOf(values, n, [](fmi2Real value) { return formatReal(value); });
    calls.log(std::string(name) + "(" + references(refs) +
                  (set ? ", value=" + shown + ")" : ") value=" + shown),
              status);
}

__attribute__((noinline, cold)) void logStep(const FmiCalls& calls, double point, double size,
                                             fmi2Status status) {
    // The last argument is fixed text because doStep passes the constant fmi2True; change the two
    // together.
    calls.log("fmi2DoStep(currentCommunicationPoint=" + formatReal(point) +
                  ", communicationStepSize=" + formatReal(size) +
                  ", noSetFMUStatePriorToCurrentPoint=fmi2True)",
              status);
}

// One call of a typed set function with the elements gathered for it, its
// line of the call log and its check.
template <class E, class Function, class Text>
void setElements(FmiCalls& calls, fmi2Component component, Function* function, const char* name,
                 const std::vector<Variable>& variables, const VariableSet::Group& group,
                 const std::vector<E>& elements, Text text) {
    // refs and elements run in parallel: elements[k] is the value for refs[k], so the caller must
    // have gathered exactly refs.size() of them.
    const std::vector<fmi2ValueReference>& refs = group.refs;
    // Read before the call, so that checkSet can tell messages counted during this call from
    // earlier ones.
    const std::uint64_t errors = fmuErrorCount();
    const fmi2Status status = function(component, refs.data(), refs.size(), elements.data());
    // The line's text is only built when it will be logged, and before checkSet, which may throw.
    if (calls.logged()) {
        calls.log(std::string(name) + "(" + references(refs) + ", value=" + text(elements) + ")",
                  status);
    }
    calls.checkSet(status, name, variables, group.at, errors);
}

// One call of a typed get function into `elements`, its line and its check.
template <class E, class Function, class Text>
void getElements(FmiCalls& calls, fmi2Component component, Function* function, const char* name,
                 const std::vector<fmi2ValueReference>& refs, std::vector<E>& elements, Text text) {
    // Sizes the buffer for the FMU to write into and clears what an earlier call left there. An
    // element the FMU does not write then reads as zero instead of a stale value.
    elements.assign(refs.size(), E{});
    const fmi2Status status = function(component, refs.data(), refs.size(), elements.data());
    if (calls.logged()) {
        calls.log(std::string(name) + "(" + references(refs) + ") value=" + text(elements), status);
    }
    calls.check(status, name);
}

} // namespace

namespace {

// The typed call of a variable's type, told by the type's FMI 2.0 name in the
// type table: a type without one is none FMI 2.0 has, and an Enumeration is
// got and set as an Integer.
Fmi2Call callOf(const Variable& variable) {
    const char* name = fmi2Name(variable.type);
    // A string_view must not be made from a null pointer, so a type without a name becomes the
    // empty string, matches none of the cases and ends in the Failure below.
    const std::string_view type = name != nullptr ? name : "";
    if (type == "Real") {
        return Fmi2Call::real;
    }
    // Both share group 1, the integer call. The variable's own type is looked up again in
    // setGroups and getGroups to choose the member of Value.
    if (type == "Integer" || type == "Enumeration") {
        return Fmi2Call::integer;
    }
    if (type == "Boolean") {
        return Fmi2Call::boolean;
    }
    if (type == "String") {
        return Fmi2Call::string;
    }
    throw Failure("variable '" + variable.name + "': FMI 2.0 has no " + fmi3Name(variable.type) +
                  " variables");
}

} // namespace

// The base class asks callOf for the group of each variable, so a type that FMI 2.0 lacks throws
// from this constructor and no half-sorted set comes to exist.
Fmi2VariableSet::Fmi2VariableSet(std::vector<Variable> variables)
    : VariableSet(std::move(variables), fmi2CallCount, [](const Variable& variable) {
          return static_cast<std::size_t>(callOf(variable));
      }) {
    // Three Reals out of three variables give true; two Reals and a Boolean give 2 against 3, so
    // false. The test for empty matters because 0 equals 0 would otherwise choose the direct path,
    // where realsOf dereferences the data of an empty vector. `this->` is needed because the
    // parameter of the same name has been moved from.
    realsOnly =
        !this->variables().empty() && group(Fmi2Call::real).refs.size() == this->variables().size();
}

// callbacks_ is built from the member messages_, not from the moved-from parameter, which relies
// on messages_ being declared before callbacks_ in the class. The binary is held by reference and
// must outlive the instance.
Fmi2Instance::Fmi2Instance(const Fmi2Binary& binary, bool logCalls, MessageContext messages)
    : fmu_(binary), calls_(binary.library(), logCalls), messages_(std::move(messages)),
      callbacks_(callbacksFor(messages_)) {}

Fmi2Instance::~Fmi2Instance() {
    // component_ is still nullptr here when instantiate was not called or returned no instance.
    calls_.free(fmu_.fmi2FreeInstance, component_, "fmi2FreeInstance");
}

// Needs no instance, so it can run before instantiate. Both functions are asked before either
// answer is judged, so the log shows both even when the version is refused.
void Fmi2Instance::checkPlatform() {
    const char* version = fmu_.fmi2GetVersion();
    const char* platform = fmu_.fmi2GetTypesPlatform();
    if (calls_.logged()) {
        std::fprintf(stderr, "fmi2GetVersion() -> \"%s\"\nfmi2GetTypesPlatform() -> \"%s\"\n",
                     orNull(version), orNull(platform));
    }
    // The whole string has to match: "2.0" passes, while "2.0.1" or a null pointer throws.
    // fmi2Version must stay a string literal, since the message below joins it to its neighbours
    // at compile time.
    if (version == nullptr || std::string_view(version) != fmi2Version) {
        throw Failure(std::string("the FMU's binary implements FMI version \"") + orNull(version) +
                      "\", not \"" fmi2Version "\"");
    }
    if (platform == nullptr || std::string_view(platform) != fmi2TypesPlatform) {
        throw Failure(std::string("the FMU's binary uses the types platform \"") +
                      orNull(platform) + "\", not \"" fmi2TypesPlatform "\"");
    }
}

template <class Function>
Function& Fmi2Instance::optional(Function* function, const char* name) const {
    // Turns a missing optional export into a Failure at the moment it is needed, not when the
    // library is loaded. The template's body is in this source file, so other source files cannot
    // instantiate it from the header.
    if (function == nullptr) {
        throw Failure(std::string("the FMU's binary does not export ") + name);
    }
    return *function;
}

// Call it once per object: component_ is simply overwritten, and the destructor frees only the
// handle stored last.
void Fmi2Instance::instantiate(const std::string& name, const std::string& guid,
                               const std::string& resourceLocation, fmi2Type type, bool loggingOn) {
    const fmi2Boolean logging = loggingOn ? fmi2True : fmi2False;
    // The FMU gets the address of the member callbacks_, not of a temporary, so the structure
    // stays in place for the instance's whole life. This is one reason the class cannot be copied.
    component_ = fmu_.fmi2Instantiate(name.c_str(), type, guid.c_str(), resourceLocation.c_str(),
                                      &callbacks_, fmi2False, logging);
    if (calls_.logged()) {
        std::fprintf(stderr,
                     "fmi2Instantiate(instanceName=%s, fmuType=%s, fmuGUID=%s, "
                     "fmuResourceLocation=%s, functions=%p, visible=fmi2False, "
                     "loggingOn=%s) -> %p\n",
                     quoted(name).c_str(),
                     type == fmi2ModelExchange ? "fmi2ModelExchange" : "fmi2CoSimulation",
                     quoted(guid).c_str(), quoted(resourceLocation).c_str(),
                     static_cast<const void*>(&callbacks_), boolean(logging), component_);
    }
    // Tested after the log line, so a failed attempt is logged with its arguments. There is no
    // fmi2Status to check here; a null handle is the only sign of failure.
    if (component_ == nullptr) {
        throw Failure("fmi2Instantiate failed: it returned no instance");
    }
}

void Fmi2Instance::setDebugLogging(const std::vector<std::string>& categories) {
    // The standard asks every FMU for it, but without it an FMU still logs
    // as loggingOn lets it, which is worth a run.
    if (fmu_.fmi2SetDebugLogging == nullptr) {
        std::fprintf(stderr, "cosim: warning: the FMU's binary does not export "
                             "fmi2SetDebugLogging; it logs as loggingOn lets it\n");
        return;
    }
    fmi2SetDebugLoggingTYPE& setDebugLogging = *fmu_.fmi2SetDebugLogging;
    // Holds pointers into the strings of `categories`, which stay valid because the caller's
    // vector is not changed during the call.
    std::vector<fmi2String> names;
    for (const std::string& category : categories) {
        names.push_back(category.c_str());
    }
    // No categories means a count of 0 and a null array, which the standard reads as all
    // categories.
    const fmi2Status status =
        setDebugLogging(component_, fmi2True, names.size(), names.empty() ? nullptr : names.data());
    if (calls_.logged()) {
        std::string list;
        for (const std::string& category : categories) {
            list += (list.empty() ? "" : ", ") + quoted(category);
        }
        calls_.log("fmi2SetDebugLogging(loggingOn=fmi2True, nCategories=" +
                       std::to_string(categories.size()) + ", categories=" +
                       (categories.empty() ? std::string("NULL") : "{" + list + "}") + ")",
                   status);
    }
    calls_.check(status, "fmi2SetDebugLogging");
}

void Fmi2Instance::setupExperiment(bool toleranceDefined, double tolerance, double startTime,
                                   double stopTime) {
    // The tolerance is passed even when it is not defined; the FMU is then told by fmi2False to
    // ignore it. The stop time, in contrast, is always declared as defined, so the caller must
    // have a real one.
    const fmi2Boolean defined = toleranceDefined ? fmi2True : fmi2False;
    const fmi2Status status =
        fmu_.fmi2SetupExperiment(component_, defined, tolerance, startTime, fmi2True, stopTime);
    calls_.log(std::string("fmi2SetupExperiment(toleranceDefined=") + boolean(defined) +
                   ", tolerance=" + formatReal(tolerance) + ", startTime=" + formatReal(startTime) +
                   ", stopTimeDefined=fmi2True, stopTime=" + formatReal(stopTime) + ")",
               status);
    calls_.check(status, "fmi2SetupExperiment");
}

void Fmi2Instance::enterInitializationMode() {
    calls_.plain(fmu_.fmi2EnterInitializationMode, component_, "fmi2EnterInitializationMode");
}

void Fmi2Instance::exitInitializationMode() {
    calls_.plain(fmu_.fmi2ExitInitializationMode, component_, "fmi2ExitInitializationMode");
}

fmi2Status Fmi2Instance::afterDoStep(fmi2Status status, double currentCommunicationPoint,
                                     double communicationStepSize) {
    // Logs what fmi2DoStep itself returned, which may be fmi2Pending. The outcome of a pending
    // step shows up in the fmi2GetStatus lines that follow.
    if (calls_.logged()) {
        logStep(calls_, currentCommunicationPoint, communicationStepSize, status);
    }
    if (status == fmi2Pending) {
        // While the step runs, fmi2GetStatus is the only call the standard
        // allows; the wait yields the processor, then sleeps a little.
        auto& getStatus = optional(fmu_.fmi2GetStatus, "fmi2GetStatus");
        // Polls 0 to 99 only yield, which keeps the delay small for short steps; from poll 100 on
        // each one sleeps at least 500 microseconds, sparing the processor in long ones. There is
        // no time limit: the loop ends when the step does or when a check throws.
        for (unsigned polls = 0; status == fmi2Pending; ++polls) {
            if (polls < 100) {
                std::this_thread::yield();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            // Starts as pending on every poll, so an answer the FMU leaves unwritten means asking
            // again, not a finished step.
            fmi2Status stepStatus = fmi2Pending;
            const fmi2Status asked = getStatus(component_, fmi2DoStepStatus, &stepStatus);
            if (calls_.logged()) {
                calls_.log(std::string("fmi2GetStatus(s=fmi2DoStepStatus) value=") +
                               statusName(stepStatus),
                           asked);
            }
            // Two statuses are in play: `asked` is how the query went, stepStatus how the step
            // went. A discarded query leaves nothing to go on and throws, whereas a discarded step
            // ends the loop and is returned to the caller.
            if (asked == fmi2Discard) {
                throw Failure("fmi2GetStatus returned fmi2Discard while the step was pending");
            }
            calls_.check(asked, "fmi2GetStatus");
            status = stepStatus;
        }
    }
    // A discard is not an error here, because the caller can follow it up with terminated() and
    // lastSuccessfulTime(). Other statuses go through check, which throws for anything worse than
    // a warning.
    if (status != fmi2Discard) {
        calls_.check(status, "fmi2DoStep");
    }
    return status;
}

bool Fmi2Instance::terminated() {
    // An FMU that cannot be asked counts as not having ended the simulation. The same goes for a
    // query that does not return fmi2OK: it yields false and does not throw.
    if (fmu_.fmi2GetBooleanStatus == nullptr) {
        return false;
    }
    fmi2Boolean terminated = fmi2False;
    const fmi2Status status = fmu_.fmi2GetBooleanStatus(component_, fmi2Terminated, &terminated);
    if (calls_.logged()) {
        calls_.log(std::string("fmi2GetBooleanStatus(s=fmi2Terminated) value=") +
                       boolean(terminated),
                   status);
    }
    return status == fmi2OK && terminated != fmi2False;
}

double Fmi2Instance::lastSuccessfulTime() {
    fmi2Real time = std::numeric_limits<double>::quiet_NaN();
    if (fmu_.fmi2GetRealStatus == nullptr) {
        return time;
    }
    const fmi2Status status = fmu_.fmi2GetRealStatus(component_, fmi2LastSuccessfulTime, &time);
    if (calls_.logged()) {
        calls_.log("fmi2GetRealStatus(s=fmi2LastSuccessfulTime) value=" + formatReal(time), status);
    }
    // The FMU may have written to `time` even though the query failed, so the variable is trusted
    // only with fmi2OK. Callers must test the result with isnan, since NaN compares unequal to
    // everything.
    return status == fmi2OK ? time : std::numeric_limits<double>::quiet_NaN();
}

void Fmi2Instance::terminate() {
    // Ends the simulation but keeps component_; the instance itself is freed by the destructor.
    calls_.plain(fmu_.fmi2Terminate, component_, "fmi2Terminate");
}

// The slow half of set() for a row of Reals only. The row was passed to the FMU directly, so
// values[k] has to belong to refs[k], and the error count comes from the caller, who read it
// before the call.
void Fmi2Instance::afterSetReals(const Fmi2VariableSet& set, const std::vector<Value>& values,
                                 fmi2Status status, std::uint64_t errorsBefore) {
    const VariableSet::Group& realGroup = set.group(Fmi2Call::real);
    if (calls_.logged()) {
        logReals(calls_, "fmi2SetReal", realGroup.refs, realsOf(values), values.size(), true,
                 status);
    }
    calls_.checkSet(status, "fmi2SetReal", set.variables(), realGroup.at, errorsBefore);
}

void Fmi2Instance::setGroups(const Fmi2VariableSet& set, const std::vector<Value>& values,
                             const std::vector<std::string>* texts) {
    // Each group pairs refs with `at`, the positions of its variables in the row: if `at` is 0 and
    // 2, then reals_[1] is taken from values[2]. Empty groups make no call, so an empty set does
    // nothing at all.
    const VariableSet::Group& realGroup = set.group(Fmi2Call::real);
    const VariableSet::Group& integerGroup = set.group(Fmi2Call::integer);
    const VariableSet::Group& booleanGroup = set.group(Fmi2Call::boolean);
    const VariableSet::Group& stringGroup = set.group(Fmi2Call::string);
    if (!realGroup.refs.empty()) {
        // The buffers are members that are cleared, not freed, so repeated sets reuse their
        // memory.
        reals_.clear();
        for (std::size_t i : realGroup.at) {
            reals_.push_back(values[i].Float64);
        }
        setElements(calls_, component_, fmu_.fmi2SetReal, "fmi2SetReal", set.variables(), realGroup,
                    reals_, realList);
    }
    if (!integerGroup.refs.empty()) {
        integers_.clear();
        for (std::size_t i : integerGroup.at) {
            integers_.push_back(integerOf(set.variables()[i].type, values[i]));
        }
        setElements(calls_, component_, fmu_.fmi2SetInteger, "fmi2SetInteger", set.variables(),
                    integerGroup, integers_, integerList);
    }
    if (!booleanGroup.refs.empty()) {
        booleans_.clear();
        for (std::size_t i : booleanGroup.at) {
            // Converted explicitly, so the FMU receives exactly fmi2True or fmi2False.
            booleans_.push_back(values[i].Boolean ? fmi2True : fmi2False);
        }
        setElements(calls_, component_, fmu_.fmi2SetBoolean, "fmi2SetBoolean", set.variables(),
                    booleanGroup, booleans_, booleanList);
    }
    if (!stringGroup.refs.empty()) {
        // Looked up only when the set has a String, so an FMU without fmi2SetString still runs
        // with numeric and Boolean inputs.
        auto& setString = optional(fmu_.fmi2SetString, "fmi2SetString");
        strings_.clear();
        for (std::size_t i : stringGroup.at) {
            // `texts` is indexed by variable, like `values`, and so needs an entry for every
            // position up to the last String. Without it each String is set to the empty text. The
            // pointers borrow from `texts` and are of use only during this call.
            strings_.push_back(texts != nullptr ? (*texts)[i].c_str() : "");
        }
        const std::uint64_t errors = fmuErrorCount();
        const fmi2Status status = setString(component_, stringGroup.refs.data(),
                                            stringGroup.refs.size(), strings_.data());
        if (calls_.logged()) {
            calls_.log("fmi2SetString(" + references(stringGroup.refs) +
                           ", value=" + stringList(strings_) + ")",
                       status);
        }
        calls_.checkSet(status, "fmi2SetString", set.variables(), stringGroup.at, errors);
    }
}

// The slow half of get() for a row of Reals only; the FMU has already written its answers straight
// into `values`.
void Fmi2Instance::afterGetReals(const Fmi2VariableSet& set, const std::vector<Value>& values,
                                 fmi2Status status) {
    if (calls_.logged()) {
        logReals(calls_, "fmi2GetReal", set.group(Fmi2Call::real).refs, realsOf(values),
                 values.size(), false, status);
    }
    calls_.check(status, "fmi2GetReal");
}

// Expects `values` to have one entry per variable already, which get() sees to. Strings are left
// out, and their entries in the row stay as they were; getStrings fetches the texts.
void Fmi2Instance::getGroups(const Fmi2VariableSet& set, std::vector<Value>& values) {
    const VariableSet::Group& realGroup = set.group(Fmi2Call::real);
    const VariableSet::Group& integerGroup = set.group(Fmi2Call::integer);
    const VariableSet::Group& booleanGroup = set.group(Fmi2Call::boolean);
    if (!realGroup.refs.empty()) {
        getElements(calls_, component_, fmu_.fmi2GetReal, "fmi2GetReal", realGroup.refs, reals_,
                    realList);
        // Scatters the answers back: with `at` holding 1 and 4, reals_[0] goes to values[1] and
        // reals_[1] to values[4]. getElements throws on an error, so a failed call leaves this
        // group's entries unchanged.
        for (std::size_t k = 0; k < realGroup.at.size(); ++k) {
            values[realGroup.at[k]].Float64 = reals_[k];
        }
    }
    if (!integerGroup.refs.empty()) {
        getElements(calls_, component_, fmu_.fmi2GetInteger, "fmi2GetInteger", integerGroup.refs,
                    integers_, integerList);
        for (std::size_t k = 0; k < integerGroup.at.size(); ++k) {
            const std::size_t i = integerGroup.at[k];
            // The FMU answers with a plain integer for both types, so the variable's type decides
            // which member receives it.
            values[i] = valueOf(set.variables()[i].type, integers_[k]);
        }
    }
    if (!booleanGroup.refs.empty()) {
        getElements(calls_, component_, fmu_.fmi2GetBoolean, "fmi2GetBoolean", booleanGroup.refs,
                    booleans_, booleanList);
        for (std::size_t k = 0; k < booleanGroup.at.size(); ++k) {
            values[booleanGroup.at[k]].Boolean = booleans_[k] != fmi2False;
        }
    }
}

void Fmi2Instance::getStrings(const Fmi2VariableSet& set, OutputValues& values) {
    const VariableSet::Group& stringGroup = set.group(Fmi2Call::string);
    auto& getString = optional(fmu_.fmi2GetString, "fmi2GetString");
    // One text per variable, not per String, so that texts[i] and numbers[i] describe the same
    // variable.
    values.texts.resize(set.variables().size());
    // Null marks an element the FMU did not fill in; it is logged as NULL and becomes an empty
    // text in the row.
    strings_.assign(stringGroup.refs.size(), nullptr);
    const fmi2Status status =
        getString(component_, stringGroup.refs.data(), stringGroup.refs.size(), strings_.data());
    if (calls_.logged()) {
        calls_.log("fmi2GetString(" + references(stringGroup.refs) +
                       ") value=" + stringList(strings_),
                   status);
    }
    calls_.check(status, "fmi2GetString");
    for (std::size_t k = 0; k < stringGroup.at.size(); ++k) {
        // The FMU's text lives until its next call; the row keeps a copy.
        values.texts[stringGroup.at[k]].assign(strings_[k] != nullptr ? strings_[k] : "");
    }
}

} // namespace cosim
