/*
 * Binds the C functions of an FMI 1.0 binary and drives one instance through them, for
 * co-simulation and Model Exchange alike. Calls with a status mostly follow one pattern: call the
 * FMU, log the call, then check the status, so that a failing call is in the log before the
 * Failure. Values travel in groups, one per typed call: Fmi1VariableSet sorts the variables, set()
 * converts their values with toFmu into reused buffers, and get() brings them back with fromFmu.
 * An instantiate call must come before whatever uses component_, and the destructor frees the
 * instance.
 */
#include "fmi/fmi1_binary.h"

#include <cstdio>
#include <limits>
#include <string_view>

#include "base/failure.h"
#include "base/numbers.h"

namespace cosim {

// Looks up the functions common to both interfaces, then those of the given one. The other
// interface's pointers are not resolved here, so later code has to branch on interface() before it
// uses one.
Fmi1Binary::Fmi1Binary(const std::filesystem::path& file, const std::string& modelIdentifier,
                       FmuInterface interface)
    : library_(file), interface_(interface) {
    const std::string prefix = modelIdentifier + "_fmi";
// For the identifier Tank and the name GetVersion this sets the member fmi1GetVersion, of type
// fmi1GetVersionTYPE, from the symbol Tank_fmiGetVersion. The three follow from one name, so the
// function lists must spell it as the standard does.
#define COSIM_FMI1_RESOLVE(name)                                                                   \
    fmi1##name = library_.require<fmi1##name##TYPE>((prefix + #name).c_str());
    COSIM_FMI1_FUNCTIONS(COSIM_FMI1_RESOLVE)
    if (interface == FmuInterface::coSimulation) {
        COSIM_FMI1_CS_FUNCTIONS(COSIM_FMI1_RESOLVE)
    } else {
        COSIM_FMI1_ME_FUNCTIONS(COSIM_FMI1_RESOLVE)
    }
#undef COSIM_FMI1_RESOLVE
}

namespace {

// Whatever is not fmiFalse reads as true, the same rule as in fromFmu, so the log agrees with the
// value passed on.
const char* boolean(fmi1Boolean value) {
    return value == fmi1False ? "fmiFalse" : "fmiTrue";
}

template <class T, class Format> std::string list(const std::vector<T>& values, Format format) {
    return listOf(values.data(), values.size(), format);
}

std::string references(const std::vector<fmi2ValueReference>& refs) {
    return "vr=" + list(refs, [](fmi2ValueReference vr) { return std::to_string(vr); }) +
           ", nvr=" + std::to_string(refs.size());
}

// This and the next three are the formatters that setGroup and getGroup take for the log, one per
// element type.
std::string realText(fmi1Real value) {
    return formatReal(value);
}
std::string integerText(fmi1Integer value) {
    return std::to_string(value);
}
std::string booleanText(fmi1Boolean value) {
    return boolean(value);
}
// An FMU may hand out a null text, which must not reach quoted() as if it were one.
std::string stringText(fmi1String value) {
    return value != nullptr ? quoted(value) : std::string("NULL");
}

// The typed call of a variable's type, by its FMI 1.0 name in the type
// table; an Enumeration is got and set as an Integer.
Fmi1Call callOf(const Variable& variable) {
    // A type that FMI 1.0 does not have gives null, from which no string_view may be built; it
    // then matches none of the cases and ends at the throw, which uses the FMI 3.0 name because
    // there is no other.
    const char* name = fmi1Name(variable.type);
    const std::string_view type = name != nullptr ? name : "";
    if (type == "Real") {
        return Fmi1Call::real;
    }
    if (type == "Integer" || type == "Enumeration") {
        return Fmi1Call::integer;
    }
    if (type == "Boolean") {
        return Fmi1Call::boolean;
    }
    if (type == "String") {
        // The other types have a negation to convert with; a text has none, so the variable is
        // refused instead of passed on unchanged.
        if (variable.negated) {
            throw Failure("variable '" + variable.name +
                          "': a String cannot be a negated alias (negatedAlias)");
        }
        return Fmi1Call::string;
    }
    throw Failure("variable '" + variable.name + "': FMI 1.0 has no " + fmi3Name(variable.type) +
                  " variables");
}

// A value as the FMU holds it for the variable, and back: a negated alias
// is the negation of what its value reference holds. A Real is negated by
// subtraction from 0, so that a zero is written as 0, never as -0.
fmi1Real negation(fmi1Real value) {
    return 0.0 - value;
}
// An Integer's negation, which the least Integer has none of.
fmi1Integer negation(const Variable& variable, fmi1Integer value) {
    // Tested first because negating the least value overflows a signed integer, which is undefined
    // in C++.
    if (value == std::numeric_limits<fmi1Integer>::min()) {
        throw Failure("'" + variable.name + "' is a negated alias, and the negation of " +
                      std::to_string(value) + " is no Integer");
    }
    return -value;
}
// The unnamed pointer only selects the overload: setGroup passes a null E*, since C++ does not
// overload on the return type. The pointer is never read.
fmi1Real toFmu(const Variable& variable, Value value, fmi1Real*) {
    return variable.negated ? negation(value.Float64) : value.Float64;
}
// Value keeps an Enumeration in another member than an Integer, so the declared type decides which
// one is read, although both go through the same FMU call. A negated alias set to -5 hands the FMU
// 5.
fmi1Integer toFmu(const Variable& variable, Value value, fmi1Integer*) {
    const fmi1Integer integer = variable.type == VariableType::Enumeration
                                    ? static_cast<fmi1Integer>(value.Enumeration)
                                    : value.Int32;
    return variable.negated ? negation(variable, integer) : integer;
}
fmi1Boolean toFmu(const Variable& variable, Value value, fmi1Boolean*) {
    // The != works as an exclusive or: true for a plain variable gives fmiTrue, true for a negated
    // alias gives fmiFalse.
    return value.Boolean != variable.negated ? fmi1True : fmi1False;
}
// The inverse of toFmu, chosen by the element's type, so the FMU's Integer and Boolean types have
// to stay distinct C++ types. Value{} clears the members not set here.
Value fromFmu(const Variable& variable, fmi1Real real) {
    Value value{};
    value.Float64 = variable.negated ? negation(real) : real;
    return value;
}
Value fromFmu(const Variable& variable, fmi1Integer integer) {
    Value value{};
    // Negated before it is stored, so that the test for the least Integer covers reading as well
    // as writing.
    const fmi1Integer read = variable.negated ? negation(variable, integer) : integer;
    if (variable.type == VariableType::Enumeration) {
        value.Enumeration = read;
    } else {
        value.Int32 = read;
    }
    return value;
}
Value fromFmu(const Variable& variable, fmi1Boolean boolean) {
    Value value{};
    // Compared with fmiFalse first, so that a true value other than fmiTrue is still turned round
    // correctly for a negated alias.
    value.Boolean = (boolean != fmi1False) != variable.negated;
    return value;
}

// One typed set call for a group: its elements gathered, the call, its
// line of the log and its check.
template <class E, class Function, class Text>
void setGroup(FmiCalls& calls, fmi1Component component, Function* function, const char* name,
              const std::vector<Variable>& variables, const VariableSet::Group& group,
              const std::vector<Value>& values, std::vector<E>& elements, Text text) {
    // No variable of this type means no call to the FMU and no line in the log.
    if (group.refs.empty()) {
        return;
    }
    // clear() keeps the capacity, so repeated sets of the same size do not allocate again.
    elements.clear();
    // group.at holds positions in `variables`, in the order of group.refs. For a Real, an Integer
    // and a Real, the Real group has at = {0, 2}, so values[0] and values[2] become elements 0 and
    // 1.
    for (std::size_t i : group.at) {
        elements.push_back(toFmu(variables[i], values[i], static_cast<E*>(nullptr)));
    }
    // Read before the call, so that checkSet receives the count as it stood before the FMU had a
    // chance to report anything.
    const std::uint64_t errors = fmuErrorCount();
    const fmi1Status status =
        function(component, group.refs.data(), group.refs.size(), elements.data());
    // Asked first, since building the text for a large group at each step costs time that a run
    // without the log need not spend.
    if (calls.logged()) {
        calls.log(std::string(name) + "(" + references(group.refs) +
                      ", value=" + list(elements, text) + ")",
                  status);
    }
    calls.checkSet(status, name, variables, group.at, errors);
}

// One typed get call for a group into `elements`, its line and its check.
template <class E, class Function, class Text>
void getGroup(FmiCalls& calls, fmi1Component component, Function* function, const char* name,
              const VariableSet::Group& group, std::vector<E>& elements, Text text) {
    // Resized and cleared in one: an FMU that fails without writing leaves zeros, or null texts,
    // for the log line to print rather than values of an earlier call.
    elements.assign(group.refs.size(), E{});
    const fmi1Status status =
        function(component, group.refs.data(), group.refs.size(), elements.data());
    if (calls.logged()) {
        calls.log(std::string(name) + "(" + references(group.refs) +
                      ") value=" + list(elements, text),
                  status);
    }
    calls.check(status, name);
}

// Spreads a group's elements back to their variables' positions and leaves the others alone, so
// the groups can be stored one after another into the same row. `values` must already have a place
// for each variable.
template <class E>
void storeGroup(const std::vector<Variable>& variables, const VariableSet::Group& group,
                const std::vector<E>& elements, std::vector<Value>& values) {
    for (std::size_t k = 0; k < group.at.size(); ++k) {
        const std::size_t i = group.at[k];
        values[i] = fromFmu(variables[i], elements[k]);
    }
}

std::string array(const double values[], std::size_t n) {
    return listOf(values, n, realText);
}

} // namespace

// Sorts the variables by the call that callOf picks, whose number is the group's index; each
// Fmi1Call must therefore be below fmi1CallCount. A variable that FMI 1.0 cannot carry makes
// callOf throw.
Fmi1VariableSet::Fmi1VariableSet(std::vector<Variable> variables)
    : VariableSet(std::move(variables), fmi1CallCount, [](const Variable& variable) {
          return static_cast<std::size_t>(callOf(variable));
      }) {}

// The message context is accepted because InstanceComponent constructs its instance with these
// three arguments, but it is not used here.
Fmi1Instance::Fmi1Instance(const Fmi1Binary& binary, bool logCalls, const MessageContext&)
    : fmu_(binary), calls_(binary.library(), logCalls) {}

// Only the free function of the binary's own interface was resolved, so the same test as in the
// constructor of Fmi1Binary picks it.
Fmi1Instance::~Fmi1Instance() {
    if (fmu_.interface() == FmuInterface::coSimulation) {
        calls_.free(fmu_.fmi1FreeSlaveInstance, component_, "fmiFreeSlaveInstance");
    } else {
        calls_.free(fmu_.fmi1FreeModelInstance, component_, "fmiFreeModelInstance");
    }
}

// Needs no instance, so it can run before instantiation, while a binary built for other types can
// still be refused. The two interfaces name their platform function differently.
void Fmi1Instance::checkPlatform() {
    const bool slave = fmu_.interface() == FmuInterface::coSimulation;
    const char* version = fmu_.fmi1GetVersion();
    const char* platform = slave ? fmu_.fmi1GetTypesPlatform() : fmu_.fmi1GetModelTypesPlatform();
    const char* platformCall = slave ? "fmiGetTypesPlatform" : "fmiGetModelTypesPlatform";
    // Printed before the comparisons, so a refused binary's answers are in the log too. These
    // functions return texts and no status, so the lines go straight to stderr.
    if (calls_.logged()) {
        std::fprintf(stderr, "fmiGetVersion() -> \"%s\"\n%s() -> \"%s\"\n", orNull(version),
                     platformCall, orNull(platform));
    }
    // The null test comes first because a string_view cannot be made from a null pointer; the same
    // holds for the platform below.
    if (version == nullptr || std::string_view(version) != fmi1Version) {
        throw Failure(std::string("the FMU's binary implements FMI version \"") + orNull(version) +
                      "\", not \"" fmi1Version "\"");
    }
    if (platform == nullptr || std::string_view(platform) != fmi1TypesPlatform) {
        throw Failure(std::string("the FMU's binary uses the types platform \"") +
                      orNull(platform) + "\", not \"" fmi1TypesPlatform "\"");
    }
}

// Timeout 0 and the two fmiFalse arguments are fixed: cosim asks for a slave without a window or
// user interaction. The pointer kept in component_ is what the later calls on the instance are
// made with.
void Fmi1Instance::instantiateSlave(const std::string& name, const std::string& guid,
                                    const std::string& location, const std::string& mimeType,
                                    bool loggingOn) {
    const fmi1Boolean logging = loggingOn ? fmi1True : fmi1False;
    component_ =
        fmu_.fmi1InstantiateSlave(name.c_str(), guid.c_str(), location.c_str(), mimeType.c_str(),
                                  0.0, fmi1False, fmi1False, fmi1SlaveCallbacks(), logging);
    if (calls_.logged()) {
        std::fprintf(stderr,
                     "fmiInstantiateSlave(instanceName=%s, fmuGUID=%s, fmuLocation=%s, "
                     "mimeType=%s, timeout=0, visible=fmiFalse, interactive=fmiFalse, "
                     "loggingOn=%s) -> %p\n",
                     quoted(name).c_str(), quoted(guid).c_str(), quoted(location).c_str(),
                     quoted(mimeType).c_str(), boolean(logging), component_);
    }
    // There is no status to check here: a null pointer is the only sign of failure, and the log
    // line above has already shown it.
    if (component_ == nullptr) {
        throw Failure("fmiInstantiateSlave failed: it returned no instance");
    }
}

// The Model Exchange counterpart takes neither a location nor a MIME type, and has callbacks of
// its own.
void Fmi1Instance::instantiateModel(const std::string& name, const std::string& guid,
                                    bool loggingOn) {
    const fmi1Boolean logging = loggingOn ? fmi1True : fmi1False;
    component_ =
        fmu_.fmi1InstantiateModel(name.c_str(), guid.c_str(), fmi1ModelCallbacks(), logging);
    if (calls_.logged()) {
        std::fprintf(stderr, "fmiInstantiateModel(instanceName=%s, GUID=%s, loggingOn=%s) -> %p\n",
                     quoted(name).c_str(), quoted(guid).c_str(), boolean(logging), component_);
    }
    if (component_ == nullptr) {
        throw Failure("fmiInstantiateModel failed: it returned no instance");
    }
}

void Fmi1Instance::setDebugLogging() {
    const fmi1Status status = fmu_.fmi1SetDebugLogging(component_, fmi1True);
    calls_.log("fmiSetDebugLogging(loggingOn=fmiTrue)", status);
    calls_.check(status, "fmiSetDebugLogging");
}

void Fmi1Instance::initializeSlave(double startTime, double stopTime) {
    // The stop time is passed as defined, so an FMU may take it as the end that later steps keep
    // to.
    const fmi1Status status = fmu_.fmi1InitializeSlave(component_, startTime, fmi1True, stopTime);
    calls_.log("fmiInitializeSlave(tStart=" + formatReal(startTime) +
                   ", StopTimeDefined=fmiTrue, tStop=" + formatReal(stopTime) + ")",
               status);
    calls_.check(status, "fmiInitializeSlave");
}

// Returns the status rather than only checking it, because a discard is for the caller to judge.
// newStep is fmiTrue on each call, so a step is expected to go on from the last one and not to
// repeat it.
fmi1Status Fmi1Instance::doStep(double currentCommunicationPoint, double communicationStepSize) {
    const fmi1Status status =
        fmu_.fmi1DoStep(component_, currentCommunicationPoint, communicationStepSize, fmi1True);
    if (calls_.logged()) {
        calls_.log("fmiDoStep(currentCommunicationPoint=" + formatReal(currentCommunicationPoint) +
                       ", communicationStepSize=" + formatReal(communicationStepSize) +
                       ", newStep=fmiTrue)",
                   status);
    }
    // Has to come before the general check, so that a pending step gets this message and is not
    // taken for a finished one.
    if (status == fmi1Pending) {
        // A slave that steps asynchronously reports the end through
        // stepFinished, which cosim does not hand it.
        throw Failure("fmiDoStep returned fmiPending: cosim does not run FMI 1.0 steps "
                      "asynchronously");
    }
    // A discard is passed on unchecked, so that the caller can ask lastSuccessfulTime() how far
    // the slave got and whether the run has ended.
    if (status != fmi1Discard) {
        calls_.check(status, "fmiDoStep");
    }
    return status;
}

double Fmi1Instance::lastSuccessfulTime() {
    // Starts as NaN, so the log does not show a made-up time when the FMU writes none.
    fmi1Real time = std::numeric_limits<double>::quiet_NaN();
    const fmi1Status status = fmu_.fmi1GetRealStatus(component_, fmi1LastSuccessfulTime, &time);
    if (calls_.logged()) {
        calls_.log("fmiGetRealStatus(s=fmiLastSuccessfulTime) value=" + formatReal(time), status);
    }
    // Only fmiOK is believed: with any other status, even a warning, the answer is NaN, which
    // callers must test with std::isnan, as NaN compares unequal to itself.
    return status == fmi1OK ? time : std::numeric_limits<double>::quiet_NaN();
}

// Only logs and checks: the caller has already made the call and brings its status. The same goes
// for afterCompletedIntegratorStep.
void Fmi1Instance::afterSetTime(fmi1Status status, double time) {
    calls_.log("fmiSetTime(time=" + formatReal(time) + ")", status);
    calls_.check(status, "fmiSetTime");
}

void Fmi1Instance::afterCompletedIntegratorStep(fmi1Status status, fmi1Boolean callEventUpdate) {
    calls_.log(std::string("fmiCompletedIntegratorStep() callEventUpdate=") +
                   boolean(callEventUpdate),
               status);
    calls_.check(status, "fmiCompletedIntegratorStep");
}

// `nominals` must have room for nx values. Unlike its neighbours this does not throw on a bad
// status but answers false, and the caller must then not use what is in the array.
bool Fmi1Instance::getNominalsOfContinuousStates(double nominals[], std::size_t nx) {
    const fmi1Status status = fmu_.fmi1GetNominalContinuousStates(component_, nominals, nx);
    if (calls_.logged()) {
        calls_.log("fmiGetNominalContinuousStates(nx=" + std::to_string(nx) +
                       ") x_nominal=" + array(nominals, nx),
                   status);
    }
    return status == fmi1OK || status == fmi1Warning;
}

void Fmi1Instance::logEventInfo(const char* call, const fmi1EventInfo& info,
                                fmi1Status status) const {
    // Returns early so that the long line is not put together for nothing at each event.
    if (!calls_.logged()) {
        return;
    }
    calls_.log(std::string(call) + " iterationConverged=" + boolean(info.iterationConverged) +
                   ", stateValueReferencesChanged=" + boolean(info.stateValueReferencesChanged) +
                   ", stateValuesChanged=" + boolean(info.stateValuesChanged) +
                   ", terminateSimulation=" + boolean(info.terminateSimulation) +
                   ", upcomingTimeEvent=" + boolean(info.upcomingTimeEvent) +
                   ", nextEventTime=" + formatReal(info.nextEventTime),
               status);
}

void Fmi1Instance::initialize(bool toleranceControlled, double relativeTolerance,
                              fmi1EventInfo& info) {
    // Each field gets a defined value first, so one that the FMU leaves alone reads as false, or 0
    // for the time, and not as something left from an earlier event.
    info = fmi1EventInfo{fmi1False, fmi1False, fmi1False, fmi1False, fmi1False, 0.0};
    const fmi1Boolean controlled = toleranceControlled ? fmi1True : fmi1False;
    const fmi1Status status = fmu_.fmi1Initialize(component_, controlled, relativeTolerance, &info);
    // The tolerance is passed and logged even when toleranceControlled is false; the flag tells
    // the FMU whether to heed it.
    logEventInfo(("fmiInitialize(toleranceControlled=" + std::string(boolean(controlled)) +
                  ", relativeTolerance=" + formatReal(relativeTolerance) + ")")
                     .c_str(),
                 info, status);
    calls_.check(status, "fmiInitialize");
}

void Fmi1Instance::eventUpdate(fmi1EventInfo& info) {
    // Reset as in initialize(): a terminateSimulation or upcomingTimeEvent left over from the last
    // event would otherwise be acted on again.
    info = fmi1EventInfo{fmi1False, fmi1False, fmi1False, fmi1False, fmi1False, 0.0};
    const fmi1Status status = fmu_.fmi1EventUpdate(component_, fmi1False, &info);
    logEventInfo("fmiEventUpdate(intermediateResults=fmiFalse)", info, status);
    calls_.check(status, "fmiEventUpdate");
}

// Ends the simulation but does not free the instance, which stays with the destructor.
void Fmi1Instance::terminate() {
    if (fmu_.interface() == FmuInterface::coSimulation) {
        calls_.plain(fmu_.fmi1TerminateSlave, component_, "fmiTerminateSlave");
    } else {
        calls_.plain(fmu_.fmi1Terminate, component_, "fmiTerminate");
    }
}

// Makes at most four calls, for Reals, Integers, Booleans and Strings in that order; when one
// throws, the later ones are not made while the earlier have taken effect. `values`, and `texts`
// when given, are indexed by the variable's position in the set, so each needs an entry for every
// variable there.
void Fmi1Instance::set(const Fmi1VariableSet& set, const std::vector<Value>& values,
                       const std::vector<std::string>* texts) {
    const std::vector<Variable>& variables = set.variables();
    setGroup(calls_, component_, fmu_.fmi1SetReal, "fmiSetReal", variables,
             set.group(Fmi1Call::real), values, reals_, realText);
    setGroup(calls_, component_, fmu_.fmi1SetInteger, "fmiSetInteger", variables,
             set.group(Fmi1Call::integer), values, integers_, integerText);
    setGroup(calls_, component_, fmu_.fmi1SetBoolean, "fmiSetBoolean", variables,
             set.group(Fmi1Call::boolean), values, booleans_, booleanText);
    const VariableSet::Group& stringGroup = set.group(Fmi1Call::string);
    if (stringGroup.refs.empty()) {
        return;
    }
    // Strings do not go through setGroup, since their content comes from `texts` and not from a
    // Value. The pointers collected here are borrowed from `texts` and hold only for this call.
    strings_.clear();
    for (std::size_t i : stringGroup.at) {
        strings_.push_back(texts != nullptr ? (*texts)[i].c_str() : "");
    }
    const std::uint64_t errors = fmuErrorCount();
    const fmi1Status status = fmu_.fmi1SetString(component_, stringGroup.refs.data(),
                                                 stringGroup.refs.size(), strings_.data());
    if (calls_.logged()) {
        calls_.log("fmiSetString(" + references(stringGroup.refs) +
                       ", value=" + list(strings_, stringText) + ")",
                   status);
    }
    calls_.checkSet(status, "fmiSetString", variables, stringGroup.at, errors);
}

// Reads the numeric groups only. The position of a String variable in `values` is kept, so that
// positions match the set's variables, but nothing is stored there.
void Fmi1Instance::get(const Fmi1VariableSet& set, std::vector<Value>& values) {
    const std::vector<Variable>& variables = set.variables();
    values.resize(variables.size());
    const VariableSet::Group& realGroup = set.group(Fmi1Call::real);
    const VariableSet::Group& integerGroup = set.group(Fmi1Call::integer);
    const VariableSet::Group& booleanGroup = set.group(Fmi1Call::boolean);
    // getGroup does not test for an empty group itself, so without this test the FMU would be
    // called with no references.
    if (!realGroup.refs.empty()) {
        getGroup(calls_, component_, fmu_.fmi1GetReal, "fmiGetReal", realGroup, reals_, realText);
        storeGroup(variables, realGroup, reals_, values);
    }
    if (!integerGroup.refs.empty()) {
        getGroup(calls_, component_, fmu_.fmi1GetInteger, "fmiGetInteger", integerGroup, integers_,
                 integerText);
        // Enumerations come back in this group too; fromFmu puts each into the member of its
        // declared type.
        storeGroup(variables, integerGroup, integers_, values);
    }
    if (!booleanGroup.refs.empty()) {
        getGroup(calls_, component_, fmu_.fmi1GetBoolean, "fmiGetBoolean", booleanGroup, booleans_,
                 booleanText);
        storeGroup(variables, booleanGroup, booleans_, values);
    }
}

void Fmi1Instance::get(const Fmi1VariableSet& set, OutputValues& values) {
    get(set, values.numbers);
    const VariableSet::Group& stringGroup = set.group(Fmi1Call::string);
    if (stringGroup.refs.empty()) {
        return;
    }
    // As long as the list of variables, not of Strings, so that texts[i] and numbers[i] belong to
    // the same variable.
    values.texts.resize(set.variables().size());
    // strings_ now points into the FMU's own memory, so the copies have to be made before anything
    // else is asked of this instance.
    getGroup(calls_, component_, fmu_.fmi1GetString, "fmiGetString", stringGroup, strings_,
             stringText);
    for (std::size_t k = 0; k < stringGroup.at.size(); ++k) {
        // The FMU's text lives until its next call; the row keeps a copy.
        values.texts[stringGroup.at[k]].assign(strings_[k] != nullptr ? strings_[k] : "");
    }
}

} // namespace cosim
