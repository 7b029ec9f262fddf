// An FMI 3.0 FMU's shared library and one instance of it, for co-simulation
// or Model Exchange, called in the order the FMI 3.0 standard gives. Every
// status other than fmi3OK is reported with the function that returned it;
// fmi3Warning lets the run go on, anything worse throws Failure (the step's
// fmi3Discard is the component's to judge).
#ifndef COSIM_FMI_FMI3_BINARY_H
#define COSIM_FMI_FMI3_BINARY_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "description/model_description.h"
#include "fmi/fmi_calls.h"
#include "fmi/fmu_log.h"
#include "fmi/shared_library.h"
#include "fmi/variable_set.h"
#include "fmi3/fmi3_function_types.h"
#include "plan/sink.h"

namespace cosim {

// The functions every run calls; a binary without one of them is refused.
#define COSIM_FMI3_REQUIRED_FUNCTIONS(X)                                                           \
    X(fmi3GetVersion)                                                                              \
    X(fmi3SetDebugLogging)                                                                         \
    X(fmi3FreeInstance)                                                                            \
    X(fmi3EnterInitializationMode)                                                                 \
    X(fmi3ExitInitializationMode)                                                                  \
    X(fmi3Terminate)

// And those of one interface, required when the binary is loaded for it.
#define COSIM_FMI3_CS_FUNCTIONS(X)                                                                 \
    X(fmi3InstantiateCoSimulation)                                                                 \
    X(fmi3DoStep)
#define COSIM_FMI3_ME_FUNCTIONS(X)                                                                 \
    X(fmi3InstantiateModelExchange)                                                                \
    X(fmi3EnterEventMode)                                                                          \
    X(fmi3UpdateDiscreteStates)                                                                    \
    X(fmi3EnterContinuousTimeMode)                                                                 \
    X(fmi3CompletedIntegratorStep)                                                                 \
    X(fmi3SetTime)                                                                                 \
    X(fmi3SetContinuousStates)                                                                     \
    X(fmi3GetContinuousStateDerivatives)                                                           \
    X(fmi3GetEventIndicators)                                                                      \
    X(fmi3GetContinuousStates)                                                                     \
    X(fmi3GetNominalsOfContinuousStates)                                                           \
    X(fmi3GetNumberOfContinuousStates)                                                             \
    X(fmi3GetNumberOfEventIndicators)

// Loaded once and then only read, like the FMI 2.0 binary. The typed access
// functions, each needed only when a variable of its type is read or
// written, are one pair per line of COSIM_FMI3_ACCESS_TYPES, named by the
// type's token, on arrays of its C type (which is the fmi3 element type).
class Fmi3Binary {
  public:
    // Loads the library and resolves the common functions above and those
    // of the interface; the other interface's stay nullptr. Throws Failure.
    explicit Fmi3Binary(const std::filesystem::path& file,
                        FmuInterface interface = FmuInterface::coSimulation);

    const SharedLibrary& library() const { return library_; }
    bool fatalReported() const { return library_.fatalReported(); }

#define COSIM_FMI3_POINTER(name) name##TYPE* name = nullptr;
    COSIM_FMI3_REQUIRED_FUNCTIONS(COSIM_FMI3_POINTER)
    COSIM_FMI3_CS_FUNCTIONS(COSIM_FMI3_POINTER)
    COSIM_FMI3_ME_FUNCTIONS(COSIM_FMI3_POINTER)
#undef COSIM_FMI3_POINTER
#define COSIM_FMI3_ACCESS_POINTERS(T, ...)                                                         \
    fmi3Get##T##TYPE* fmi3Get##T = nullptr;                                                        \
    fmi3Set##T##TYPE* fmi3Set##T = nullptr;
    COSIM_FMI3_ACCESS_TYPES(COSIM_FMI3_ACCESS_POINTERS)
#undef COSIM_FMI3_ACCESS_POINTERS
    fmi3GetStringTYPE* fmi3GetString = nullptr;
    fmi3SetStringTYPE* fmi3SetString = nullptr;
    fmi3GetBinaryTYPE* fmi3GetBinary = nullptr;
    fmi3SetBinaryTYPE* fmi3SetBinary = nullptr;
    // Needed only by a run that sets structural parameters.
    fmi3EnterConfigurationModeTYPE* fmi3EnterConfigurationMode = nullptr;
    fmi3ExitConfigurationModeTYPE* fmi3ExitConfigurationMode = nullptr;

  private:
    SharedLibrary library_;
};

// The typed functions' element types in the order of COSIM_FMI3_ACCESS_TYPES.
enum class Fmi3Slot : unsigned char {
#define COSIM_FMI3_SLOT(T, ...) T,
    COSIM_FMI3_ACCESS_TYPES(COSIM_FMI3_SLOT)
#undef COSIM_FMI3_SLOT
};
inline constexpr std::size_t fmi3SlotCount = 0
#define COSIM_FMI3_SLOT_COUNT(T, ...) +1
    COSIM_FMI3_ACCESS_TYPES(COSIM_FMI3_SLOT_COUNT)
#undef COSIM_FMI3_SLOT_COUNT
    ;

// Variables of any type, one group per element type of the typed calls
// and, after those, one of the Strings and one of the Binary values. The
// i-th variable has counts[i] values (an array's elements, row-major), 1
// each when `counts` is empty; a call passes all values of its group as
// nValues.
class Fmi3VariableSet : public VariableSet {
  public:
    explicit Fmi3VariableSet(std::vector<Variable> variables,
                             const std::vector<std::size_t>& counts = {});

    // Every value a Float64, so that the set's row of Values is the row of
    // doubles its one call passes.
    bool float64Only = false;

  private:
    friend class Fmi3Instance;
    const Group& float64s() const { return groups()[static_cast<std::size_t>(Fmi3Slot::Float64)]; }
    const Group& strings() const { return groups()[fmi3SlotCount]; }
    const Group& binaries() const { return groups()[fmi3SlotCount + 1]; }
};

class Fmi3Instance {
  public:
    // `messages` says how the FMU's messages are printed.
    Fmi3Instance(const Fmi3Binary& binary, bool logCalls, MessageContext messages);
    // Frees the instance unless the FMU reported fmi3Fatal.
    ~Fmi3Instance();
    Fmi3Instance(const Fmi3Instance&) = delete;
    Fmi3Instance& operator=(const Fmi3Instance&) = delete;

    // Asks the library for its FMI version and refuses any but 3.x.
    void checkVersion();
    // Instantiates with logging on, since an FMI 3.0 FMU with logging off
    // sends nothing, not even its errors; without event mode and without
    // intermediate updates.
    void instantiate(const std::string& name, const std::string& token,
                     const std::optional<std::string>& resourcePath, bool earlyReturnAllowed);
    // Model Exchange's instantiation, with logging on as above.
    void instantiateModelExchange(const std::string& name, const std::string& token,
                                  const std::optional<std::string>& resourcePath);
    // Switches logging on for these categories only.
    void setDebugLogging(const std::vector<std::string>& categories);
    // The categories of a run: with debug logging those asked for (all when
    // none are); without it only those of the `declared` ones that carry the
    // FMU's warnings and errors, so that the FMU spends no time on messages
    // that would not be printed.
    void chooseLogging(bool debugLogging, const std::vector<std::string>& asked,
                       const std::vector<std::string>& declared);
    void enterInitializationMode(bool toleranceDefined, double tolerance, double startTime,
                                 double stopTime);
    void exitInitializationMode();
    // Configuration Mode, in which only structural parameters are set.
    void enterConfigurationMode();
    void exitConfigurationMode();

    struct StepResult {
        fmi3Status status = fmi3OK;
        bool eventHandlingNeeded = false;
        bool terminateSimulation = false;
        bool earlyReturn = false;
        double lastSuccessfulTime = 0.0;
    };
    // Throws Failure for fmi3Error and fmi3Fatal; fmi3Discard comes back.
    // Inline, as the sets of Float64 values below: the FMU's function and,
    // only when the call is logged or returned other than fmi3OK, the rest.
    StepResult doStep(double currentCommunicationPoint, double communicationStepSize) {
        // Preset, so that an FMU that leaves an output unwritten reads as a
        // plain full step rather than as whatever the stack held.
        StepResult result;
        result.lastSuccessfulTime = currentCommunicationPoint + communicationStepSize;
        result.status =
            fmu_.fmi3DoStep(instance_, currentCommunicationPoint, communicationStepSize, true,
                            &result.eventHandlingNeeded, &result.terminateSimulation,
                            &result.earlyReturn, &result.lastSuccessfulTime);
        if (!calls_.quiet(result.status)) {
            afterDoStep(result, currentCommunicationPoint, communicationStepSize);
        }
        return result;
    }
    void terminate();

    // Model Exchange, in fmi3_binary_me.cpp. The arrays hold the states,
    // derivatives or event indicators; the calls that report an event
    // return what the FMU says.
    void enterEventMode();
    struct DiscreteStates {
        bool discreteStatesNeedUpdate = false;
        bool terminateSimulation = false;
        bool nominalsOfContinuousStatesChanged = false;
        bool valuesOfContinuousStatesChanged = false;
        bool nextEventTimeDefined = false;
        double nextEventTime = 0.0;
    };
    DiscreteStates updateDiscreteStates();
    void enterContinuousTimeMode();
    std::size_t numberOfContinuousStates();
    std::size_t numberOfEventIndicators();
    void getContinuousStates(double x[], std::size_t nx);
    // Returns false when the FMU cannot tell (fmi3Discard).
    bool getNominalsOfContinuousStates(double nominals[], std::size_t nx);
    // The calls of every solver step, inline: the FMU's function and, only
    // when the call is logged or returned other than fmi3OK, the rest.
    void setTime(double time) {
        const fmi3Status status = fmu_.fmi3SetTime(instance_, time);
        if (!calls_.quiet(status)) {
            afterSetTime(status, time);
        }
    }
    void setContinuousStates(const double x[], std::size_t nx) {
        const fmi3Status status = fmu_.fmi3SetContinuousStates(instance_, x, nx);
        if (!calls_.quiet(status)) {
            calls_.checkArray(
                status, {"fmi3SetContinuousStates", "continuousStates", "nContinuousStates", true},
                x, nx);
        }
    }
    void getDerivatives(double dx[], std::size_t nx) {
        const fmi3Status status = fmu_.fmi3GetContinuousStateDerivatives(instance_, dx, nx);
        if (!calls_.quiet(status)) {
            calls_.checkArray(
                status,
                {"fmi3GetContinuousStateDerivatives", "derivatives", "nContinuousStates", false},
                dx, nx);
        }
    }
    void getEventIndicators(double z[], std::size_t ni) {
        const fmi3Status status = fmu_.fmi3GetEventIndicators(instance_, z, ni);
        if (!calls_.quiet(status)) {
            calls_.checkArray(
                status, {"fmi3GetEventIndicators", "eventIndicators", "nEventIndicators", false}, z,
                ni);
        }
    }
    // Returns enterEventMode; `terminate` receives terminateSimulation.
    bool completedIntegratorStep(bool& terminate) {
        bool enterEventMode = false;
        bool terminateSimulation = false;
        const fmi3Status status = fmu_.fmi3CompletedIntegratorStep(instance_, true, &enterEventMode,
                                                                   &terminateSimulation);
        if (!calls_.quiet(status)) {
            afterCompletedIntegratorStep(status, enterEventMode, terminateSimulation);
        }
        terminate = terminateSimulation;
        return enterEventMode;
    }

    // The set's values in the order of its variables, an array's elements
    // in a row; texts at the positions of the Strings, bytes at those of the
    // Binary values.
    // A set of Float64 values alone passes the row of Values as the doubles
    // it holds.
    void set(const Fmi3VariableSet& set, const std::vector<Value>& values,
             const std::vector<std::string>* texts = nullptr,
             const std::vector<Bytes>* bytes = nullptr) {
        if (!set.float64Only || fmu_.fmi3SetFloat64 == nullptr) {
            setGroups(set, values, texts, bytes);
            return;
        }
        const Fmi3VariableSet::Group& group = set.float64s();
        const std::uint64_t errors = fmuErrorCount();
        const fmi3Status status =
            fmu_.fmi3SetFloat64(instance_, group.refs.data(), group.refs.size(), float64sOf(values),
                                group.values.size());
        if (!calls_.quiet(status)) {
            afterSetFloat64s(set, values, status, errors);
        }
    }
    // The values as a row: numbers, texts when the set has a String, bytes
    // when it has a Binary. The FMU writes a set of Float64 values alone
    // into the row itself, cleared before.
    void get(const Fmi3VariableSet& set, OutputValues& values) {
        values.numbers.resize(set.valueCount());
        if (!set.float64Only || fmu_.fmi3GetFloat64 == nullptr) {
            getGroups(set, values);
            return;
        }
        const Fmi3VariableSet::Group& group = set.float64s();
        const std::size_t n = group.values.size();
        fmi3Float64* const into = float64sOf(values.numbers);
        if (n == 1) { // most sets, without a call of memset
            into[0] = 0.0;
        } else {
            std::fill_n(into, n, 0.0);
        }
        const fmi3Status status =
            fmu_.fmi3GetFloat64(instance_, group.refs.data(), group.refs.size(), into, n);
        if (!calls_.quiet(status)) {
            afterGetFloat64s(set, values, status);
        }
    }

  private:
    // A row of Values all of them Float64, as the doubles it holds.
    static_assert(sizeof(Value) == sizeof(fmi3Float64) && alignof(Value) == alignof(fmi3Float64));
    static fmi3Float64* float64sOf(std::vector<Value>& values) { return &values.data()->Float64; }
    static const fmi3Float64* float64sOf(const std::vector<Value>& values) {
        return &values.data()->Float64;
    }

    void afterDoStep(const StepResult& result, double currentCommunicationPoint,
                     double communicationStepSize);
    void afterSetFloat64s(const Fmi3VariableSet& set, const std::vector<Value>& values,
                          fmi3Status status, std::uint64_t errorsBefore);
    void afterGetFloat64s(const Fmi3VariableSet& set, const OutputValues& values,
                          fmi3Status status);
    // The sets of other types or of several; a set of Float64 values alone
    // only when the binary lacks its call, which is refused.
    void setGroups(const Fmi3VariableSet& set, const std::vector<Value>& values,
                   const std::vector<std::string>* texts, const std::vector<Bytes>* bytes);
    void getGroups(const Fmi3VariableSet& set, OutputValues& values);
    void afterSetTime(fmi3Status status, double time);
    void afterCompletedIntegratorStep(fmi3Status status, bool enterEventMode,
                                      bool terminateSimulation);

    template <class E> class Scratch {
      public:
        E* hold(std::size_t n) {
            if (n > size_) {
                data_ = std::make_unique<E[]>(n);
                size_ = n;
            }
            return data_.get();
        }

      private:
        std::unique_ptr<E[]> data_;
        std::size_t size_ = 0;
    };

    // The scratch for the typed call on the group's values, nullptr when
    // the group is empty; throws Failure when the binary lacks the call.
    template <class E, class Function>
    E* scratchFor(const Fmi3VariableSet::Group& group, Function* function, const char* name);
    // The typed call on the group's values in `buffer`, cleared before a get.
    template <class E, class Getter>
    void getInto(const Fmi3VariableSet::Group& group, Getter* function, const char* name,
                 E* buffer);
    template <class E, class Setter>
    void setFrom(const Fmi3VariableSet& set, const Fmi3VariableSet::Group& group, Setter* function,
                 const char* name, const E* buffer);
    template <class E, class Getter>
    void getGroup(const Fmi3VariableSet::Group& group, Getter* function, const char* name,
                  std::vector<Value>& values);
    template <class E, class Setter>
    void setGroup(const Fmi3VariableSet& set, const Fmi3VariableSet::Group& group, Setter* function,
                  const char* name, const std::vector<Value>& values);

    void setStrings(const Fmi3VariableSet& set, const std::vector<std::string>& texts);
    void getStrings(const Fmi3VariableSet::Group& group, std::vector<std::string>& texts);
    void setBinaries(const Fmi3VariableSet& set, const std::vector<Bytes>& bytes);
    void getBinaries(const Fmi3VariableSet& set, std::vector<Bytes>& bytes);

    const Fmi3Binary& fmu_;
    FmiCalls calls_;
    MessageContext messages_;
    fmi3Instance instance_ = nullptr;
#define COSIM_FMI3_SCRATCH_TYPE(T, V1, V2, V3, C, R) Scratch<C>,
    std::tuple<COSIM_FMI3_ACCESS_TYPES(COSIM_FMI3_SCRATCH_TYPE) Scratch<fmi3String>,
               Scratch<fmi3Binary>>
        scratch_;
    Scratch<std::size_t> sizes_; // of the Binary values
#undef COSIM_FMI3_SCRATCH_TYPE
};

} // namespace cosim

#endif // COSIM_FMI_FMI3_BINARY_H
