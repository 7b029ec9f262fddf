// The FMU's shared library and one co-simulation instance of it, called the
// way the FMI 2.0 standard orders the calls. Every status other than fmi2OK
// is reported with the function that returned it; fmi2Warning lets the run go
// on, anything worse throws Failure, but for the fmi2Discard of a step, which
// the component looks into.
#ifndef COSIM_FMI_FMI2_BINARY_H
#define COSIM_FMI_FMI2_BINARY_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "description/model_description.h"
#include "fmi/fmi_calls.h"
#include "fmi/fmu_log.h"
#include "fmi/shared_library.h"
#include "fmi/variable_set.h"
#include "fmi2/fmi2_function_types.h"
#include "plan/sink.h"

namespace cosim {

// The functions cosim calls, each resolved into its typed pointer.
#define COSIM_FMI2_FUNCTIONS(X)                                                                    \
    X(fmi2GetTypesPlatform)                                                                        \
    X(fmi2GetVersion)                                                                              \
    X(fmi2Instantiate)                                                                             \
    X(fmi2FreeInstance)                                                                            \
    X(fmi2SetupExperiment)                                                                         \
    X(fmi2EnterInitializationMode)                                                                 \
    X(fmi2ExitInitializationMode)                                                                  \
    X(fmi2Terminate)                                                                               \
    X(fmi2GetReal)                                                                                 \
    X(fmi2GetInteger)                                                                              \
    X(fmi2GetBoolean)                                                                              \
    X(fmi2SetReal)                                                                                 \
    X(fmi2SetInteger)                                                                              \
    X(fmi2SetBoolean)

// And those of one interface, resolved when the binary is loaded for it.
#define COSIM_FMI2_CS_FUNCTIONS(X) X(fmi2DoStep)
#define COSIM_FMI2_ME_FUNCTIONS(X)                                                                 \
    X(fmi2EnterEventMode)                                                                          \
    X(fmi2NewDiscreteStates)                                                                       \
    X(fmi2EnterContinuousTimeMode)                                                                 \
    X(fmi2CompletedIntegratorStep)                                                                 \
    X(fmi2SetTime)                                                                                 \
    X(fmi2SetContinuousStates)                                                                     \
    X(fmi2GetDerivatives)                                                                          \
    X(fmi2GetEventIndicators)                                                                      \
    X(fmi2GetContinuousStates)                                                                     \
    X(fmi2GetNominalsOfContinuousStates)

// Functions the standard requires too but that a run needs only now and
// then; an FMU without them runs until one is needed.
#define COSIM_FMI2_OPTIONAL_FUNCTIONS(X)                                                           \
    X(fmi2SetDebugLogging)                                                                         \
    X(fmi2GetString)                                                                               \
    X(fmi2SetString)                                                                               \
    X(fmi2GetStatus)                                                                               \
    X(fmi2GetRealStatus)                                                                           \
    X(fmi2GetBooleanStatus)

// Loaded once and then only read: the instances of many runs, on as many
// threads, call through the same table.
class Fmi2Binary {
  public:
    // Loads the library and resolves the common functions above and those
    // of the interface; the other interface's stay nullptr. Throws Failure.
    explicit Fmi2Binary(const std::filesystem::path& file,
                        FmuInterface interface = FmuInterface::coSimulation);

    const SharedLibrary& library() const { return library_; }
    bool fatalReported() const { return library_.fatalReported(); }

#define COSIM_FMI2_POINTER(name) name##TYPE* name = nullptr;
    COSIM_FMI2_FUNCTIONS(COSIM_FMI2_POINTER)
    COSIM_FMI2_CS_FUNCTIONS(COSIM_FMI2_POINTER)
    COSIM_FMI2_ME_FUNCTIONS(COSIM_FMI2_POINTER)
    COSIM_FMI2_OPTIONAL_FUNCTIONS(COSIM_FMI2_POINTER)
#undef COSIM_FMI2_POINTER

  private:
    SharedLibrary library_;
};

// The typed calls of FMI 2.0: fmi2GetReal and fmi2SetReal, ...
enum class Fmi2Call : unsigned char { real, integer, boolean, string };
inline constexpr std::size_t fmi2CallCount = 4;

// Variables of the types FMI 2.0 has, one group per typed call. Throws
// Failure for a variable of a type FMI 2.0 does not have.
class Fmi2VariableSet : public VariableSet {
  public:
    explicit Fmi2VariableSet(std::vector<Variable> variables);

  private:
    friend class Fmi2Instance;
    const Group& group(Fmi2Call call) const { return groups()[static_cast<std::size_t>(call)]; }
    // Every variable a Real: the values go to and come from the FMU as they are.
    bool realsOnly = false;
};

class Fmi2Instance {
  public:
    // `messages` says how the FMU's messages are printed.
    Fmi2Instance(const Fmi2Binary& binary, bool logCalls, MessageContext messages = {});
    // Frees the instance unless the FMU reported fmi2Fatal.
    ~Fmi2Instance();
    Fmi2Instance(const Fmi2Instance&) = delete;
    Fmi2Instance& operator=(const Fmi2Instance&) = delete;

    void instantiate(const std::string& name, const std::string& guid,
                     const std::string& resourceLocation, fmi2Type type = fmi2CoSimulation,
                     bool loggingOn = false);
    // fmi2SetDebugLogging on, for the categories given or for all.
    void setDebugLogging(const std::vector<std::string>& categories);
    void setupExperiment(bool toleranceDefined, double tolerance, double startTime,
                         double stopTime);
    void enterInitializationMode();
    void exitInitializationMode();
    // Returns fmi2OK, fmi2Warning or fmi2Discard; waits for a step that the
    // FMU reports pending to finish, asking fmi2GetStatus only. Inline, as
    // the value sets below: the FMU's function and, only when the call is
    // logged or returned other than fmi2OK, the rest.
    fmi2Status doStep(double currentCommunicationPoint, double communicationStepSize) {
        const fmi2Status status =
            fmu_.fmi2DoStep(component_, currentCommunicationPoint, communicationStepSize, fmi2True);
        return calls_.quiet(status)
                   ? status
                   : afterDoStep(status, currentCommunicationPoint, communicationStepSize);
    }
    void terminate();

    // Model Exchange, in fmi2_binary_me.cpp. The arrays hold the states,
    // derivatives or event indicators; the calls that report an event
    // return what the FMU says.
    void enterEventMode();
    void newDiscreteStates(fmi2EventInfo& info);
    void enterContinuousTimeMode();
    void getContinuousStates(double x[], std::size_t nx);
    // Returns false, and prints nothing, when the FMU cannot tell.
    bool getNominalsOfContinuousStates(double nominals[], std::size_t nx);
    // The calls of every solver step, inline: the FMU's function and, only
    // when the call is logged or returned other than fmi2OK, the rest.
    void setTime(double time) {
        const fmi2Status status = fmu_.fmi2SetTime(component_, time);
        if (!calls_.quiet(status)) {
            afterSetTime(status, time);
        }
    }
    void setContinuousStates(const double x[], std::size_t nx) {
        const fmi2Status status = fmu_.fmi2SetContinuousStates(component_, x, nx);
        if (!calls_.quiet(status)) {
            calls_.checkArray(status, {"fmi2SetContinuousStates", "x", "nx", true}, x, nx);
        }
    }
    void getDerivatives(double dx[], std::size_t nx) {
        const fmi2Status status = fmu_.fmi2GetDerivatives(component_, dx, nx);
        if (!calls_.quiet(status)) {
            calls_.checkArray(status, {"fmi2GetDerivatives", "derivatives", "nx", false}, dx, nx);
        }
    }
    void getEventIndicators(double z[], std::size_t ni) {
        const fmi2Status status = fmu_.fmi2GetEventIndicators(component_, z, ni);
        if (!calls_.quiet(status)) {
            calls_.checkArray(status, {"fmi2GetEventIndicators", "eventIndicators", "ni", false}, z,
                              ni);
        }
    }
    // Returns enterEventMode; `terminate` receives terminateSimulation.
    bool completedIntegratorStep(bool& terminate) {
        fmi2Boolean enterEventMode = fmi2False;
        fmi2Boolean terminateSimulation = fmi2False;
        const fmi2Status status = fmu_.fmi2CompletedIntegratorStep(
            component_, fmi2True, &enterEventMode, &terminateSimulation);
        if (!calls_.quiet(status)) {
            afterCompletedIntegratorStep(status, enterEventMode, terminateSimulation);
        }
        terminate = terminateSimulation != fmi2False;
        return enterEventMode != fmi2False;
    }

    // After fmi2Discard: whether the FMU says it ended the simulation, and
    // the time it reached (NaN when it cannot tell).
    bool terminated();
    double lastSuccessfulTime();

    // values[i] and, for a String, texts[i] belong to set.variables()[i].
    // A set of Reals alone passes the row of Values as the doubles it holds.
    void set(const Fmi2VariableSet& set, const std::vector<Value>& values,
             const std::vector<std::string>* texts = nullptr) {
        if (!set.realsOnly) {
            setGroups(set, values, texts);
            return;
        }
        const VariableSet::Group& reals = set.group(Fmi2Call::real);
        const std::uint64_t errors = fmuErrorCount();
        const fmi2Status status =
            fmu_.fmi2SetReal(component_, reals.refs.data(), reals.refs.size(), realsOf(values));
        if (!calls_.quiet(status)) {
            afterSetReals(set, values, status, errors);
        }
    }
    void get(const Fmi2VariableSet& set, std::vector<Value>& values) {
        values.resize(set.variables().size());
        if (!set.realsOnly) {
            getGroups(set, values);
            return;
        }
        const VariableSet::Group& reals = set.group(Fmi2Call::real);
        const fmi2Status status =
            fmu_.fmi2GetReal(component_, reals.refs.data(), reals.refs.size(), realsOf(values));
        if (!calls_.quiet(status)) {
            afterGetReals(set, values, status);
        }
    }
    // The values as a row: numbers, and texts when the set has a String.
    void get(const Fmi2VariableSet& set, OutputValues& values) {
        get(set, values.numbers);
        if (!set.group(Fmi2Call::string).refs.empty()) {
            getStrings(set, values);
        }
    }

    // Asks the library for its FMI version and types platform and refuses any
    // but "2.0" and "default".
    void checkPlatform();

  private:
    // A row of Values all of them Float64, as the doubles it holds.
    static_assert(sizeof(Value) == sizeof(fmi2Real) && alignof(Value) == alignof(fmi2Real));
    static fmi2Real* realsOf(std::vector<Value>& values) { return &values.data()->Float64; }
    static const fmi2Real* realsOf(const std::vector<Value>& values) {
        return &values.data()->Float64;
    }

    fmi2Status afterDoStep(fmi2Status status, double currentCommunicationPoint,
                           double communicationStepSize);
    void afterSetReals(const Fmi2VariableSet& set, const std::vector<Value>& values,
                       fmi2Status status, std::uint64_t errorsBefore);
    void afterGetReals(const Fmi2VariableSet& set, const std::vector<Value>& values,
                       fmi2Status status);
    // The sets of several types, and the Strings of a row.
    void setGroups(const Fmi2VariableSet& set, const std::vector<Value>& values,
                   const std::vector<std::string>* texts);
    void getGroups(const Fmi2VariableSet& set, std::vector<Value>& values);
    void getStrings(const Fmi2VariableSet& set, OutputValues& values);
    void afterSetTime(fmi2Status status, double time);
    void afterCompletedIntegratorStep(fmi2Status status, fmi2Boolean enterEventMode,
                                      fmi2Boolean terminateSimulation);
    template <class Function> Function& optional(Function* function, const char* name) const;

    const Fmi2Binary& fmu_;
    FmiCalls calls_;
    MessageContext messages_;
    fmi2CallbackFunctions callbacks_;
    fmi2Component component_ = nullptr;
    std::vector<fmi2Real> reals_;
    std::vector<fmi2Integer> integers_;
    std::vector<fmi2Boolean> booleans_;
    std::vector<fmi2String> strings_;
};

} // namespace cosim

#endif // COSIM_FMI_FMI2_BINARY_H
