// An FMI 1.0 FMU's shared library and one instance of it, a slave
// (Co-Simulation) or a model (Model Exchange). Every function is exported
// under the model identifier and an underscore, and is resolved under that
// name; the calls are logged and checked as those of the other versions:
// fmiWarning lets the run go on, anything worse throws Failure, but for the
// fmiDiscard of a step, which the component looks into.
#ifndef COSIM_FMI_FMI1_BINARY_H
#define COSIM_FMI_FMI1_BINARY_H

#include <filesystem>
#include <string>
#include <vector>

#include "description/model_description.h"
#include "fmi/fmi1_types.h"
#include "fmi/fmi_calls.h"
#include "fmi/fmu_log.h"
#include "fmi/shared_library.h"
#include "fmi/variable_set.h"
#include "plan/sink.h"

namespace cosim {

// Loaded once and then only read, like the other versions' binaries.
class Fmi1Binary {
  public:
    // Loads the library and resolves the functions of both interfaces and
    // those of `interface`, each as <modelIdentifier>_fmi<Name>; the other
    // interface's stay nullptr. Throws Failure.
    Fmi1Binary(const std::filesystem::path& file, const std::string& modelIdentifier,
               FmuInterface interface);

    const SharedLibrary& library() const { return library_; }
    bool fatalReported() const { return library_.fatalReported(); }
    FmuInterface interface() const { return interface_; }

#define COSIM_FMI1_POINTER(name) fmi1##name##TYPE* fmi1##name = nullptr;
    COSIM_FMI1_FUNCTIONS(COSIM_FMI1_POINTER)
    COSIM_FMI1_CS_FUNCTIONS(COSIM_FMI1_POINTER)
    COSIM_FMI1_ME_FUNCTIONS(COSIM_FMI1_POINTER)
#undef COSIM_FMI1_POINTER

  private:
    SharedLibrary library_;
    FmuInterface interface_;
};

// The typed calls of FMI 1.0, as FMI 2.0 has them.
enum class Fmi1Call : unsigned char { real, integer, boolean, string };
inline constexpr std::size_t fmi1CallCount = 4;

// Variables of the types FMI 1.0 has, one group per typed call. Throws
// Failure for a variable of a type FMI 1.0 does not have, and for a String
// that is a negated alias.
class Fmi1VariableSet : public VariableSet {
  public:
    explicit Fmi1VariableSet(std::vector<Variable> variables);

  private:
    friend class Fmi1Instance;
    const Group& group(Fmi1Call call) const { return groups()[static_cast<std::size_t>(call)]; }
};

class Fmi1Instance {
  public:
    // FMI 1.0 hands the logger no context of cosim's: the messages are the
    // calling thread's run's, and `messages` is not kept.
    Fmi1Instance(const Fmi1Binary& binary, bool logCalls, const MessageContext& messages = {});
    // Frees the instance unless the FMU reported fmiFatal.
    ~Fmi1Instance();
    Fmi1Instance(const Fmi1Instance&) = delete;
    Fmi1Instance& operator=(const Fmi1Instance&) = delete;

    // Asks the library for its FMI version and types platform and refuses any
    // but "1.0" and "standard32".
    void checkPlatform();
    void instantiateSlave(const std::string& name, const std::string& guid,
                          const std::string& location, const std::string& mimeType, bool loggingOn);
    void instantiateModel(const std::string& name, const std::string& guid, bool loggingOn);
    void setDebugLogging();

    // Co-Simulation.
    void initializeSlave(double startTime, double stopTime);
    // Returns fmiOK, fmiWarning or fmiDiscard.
    fmi1Status doStep(double currentCommunicationPoint, double communicationStepSize);
    // After fmiDiscard: the time the slave reached, NaN when it cannot tell.
    double lastSuccessfulTime();

    // Model Exchange. The arrays hold the states, derivatives or event
    // indicators.
    void setTime(double time) {
        const fmi1Status status = fmu_.fmi1SetTime(component_, time);
        if (!calls_.quiet(status)) {
            afterSetTime(status, time);
        }
    }
    void setContinuousStates(const double x[], std::size_t nx) {
        const fmi1Status status = fmu_.fmi1SetContinuousStates(component_, x, nx);
        if (!calls_.quiet(status)) {
            calls_.checkArray(status, {"fmiSetContinuousStates", "x", "nx", true}, x, nx);
        }
    }
    void getDerivatives(double dx[], std::size_t nx) {
        const fmi1Status status = fmu_.fmi1GetDerivatives(component_, dx, nx);
        if (!calls_.quiet(status)) {
            calls_.checkArray(status, {"fmiGetDerivatives", "derivatives", "nx", false}, dx, nx);
        }
    }
    void getEventIndicators(double z[], std::size_t ni) {
        const fmi1Status status = fmu_.fmi1GetEventIndicators(component_, z, ni);
        if (!calls_.quiet(status)) {
            calls_.checkArray(status, {"fmiGetEventIndicators", "eventIndicators", "ni", false}, z,
                              ni);
        }
    }
    void getContinuousStates(double x[], std::size_t nx) {
        const fmi1Status status = fmu_.fmi1GetContinuousStates(component_, x, nx);
        if (!calls_.quiet(status)) {
            calls_.checkArray(status, {"fmiGetContinuousStates", "states", "nx", false}, x, nx);
        }
    }
    // Returns callEventUpdate; FMI 1.0 has no way for the FMU to end the
    // simulation here, so `terminate` is always false.
    bool completedIntegratorStep(bool& terminate) {
        fmi1Boolean callEventUpdate = fmi1False;
        const fmi1Status status = fmu_.fmi1CompletedIntegratorStep(component_, &callEventUpdate);
        if (!calls_.quiet(status)) {
            afterCompletedIntegratorStep(status, callEventUpdate);
        }
        terminate = false;
        return callEventUpdate != fmi1False;
    }
    // Returns false, and prints nothing, when the FMU cannot tell.
    bool getNominalsOfContinuousStates(double nominals[], std::size_t nx);
    void initialize(bool toleranceControlled, double relativeTolerance, fmi1EventInfo& info);
    void eventUpdate(fmi1EventInfo& info);

    // fmiTerminateSlave or fmiTerminate.
    void terminate();

    // values[i] and, for a String, texts[i] belong to set.variables()[i].
    void set(const Fmi1VariableSet& set, const std::vector<Value>& values,
             const std::vector<std::string>* texts = nullptr);
    void get(const Fmi1VariableSet& set, std::vector<Value>& values);
    // The values as a row: numbers, and texts when the set has a String.
    void get(const Fmi1VariableSet& set, OutputValues& values);

  private:
    void afterSetTime(fmi1Status status, double time);
    void afterCompletedIntegratorStep(fmi1Status status, fmi1Boolean callEventUpdate);
    void logEventInfo(const char* call, const fmi1EventInfo& info, fmi1Status status) const;

    const Fmi1Binary& fmu_;
    FmiCalls calls_;
    fmi1Component component_ = nullptr;
    std::vector<fmi1Real> reals_;
    std::vector<fmi1Integer> integers_;
    std::vector<fmi1Boolean> booleans_;
    std::vector<fmi1String> strings_;
};

} // namespace cosim

#endif // COSIM_FMI_FMI1_BINARY_H
