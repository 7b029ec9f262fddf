// An FMI 3.0 FMU's shared library and one co-simulation instance of it,
// called in the order the FMI 3.0 standard gives. Every status other than
// fmi3OK is reported with the function that returned it; fmi3Warning lets the
// run go on, anything worse throws Failure (the step's fmi3Discard is the
// driver's to judge).
#ifndef COSIM_FMI_FMI3_BINARY_H
#define COSIM_FMI_FMI3_BINARY_H

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "description/model_description.h"
#include "fmi/fmu_log.h"
#include "fmi3/fmi3_function_types.h"
#include "plan/sink.h"

namespace cosim {

// The functions every run calls; a binary without one of them is refused.
#define COSIM_FMI3_REQUIRED_FUNCTIONS(X)                                                           \
    X(fmi3GetVersion)                                                                              \
    X(fmi3SetDebugLogging)                                                                         \
    X(fmi3InstantiateCoSimulation)                                                                 \
    X(fmi3FreeInstance)                                                                            \
    X(fmi3EnterInitializationMode)                                                                 \
    X(fmi3ExitInitializationMode)                                                                  \
    X(fmi3Terminate)                                                                               \
    X(fmi3DoStep)

// The typed access functions, each needed only when a variable of its type
// is read or written: the element type, the suffix of the function names.
#define COSIM_FMI3_ACCESS(X)                                                                       \
    X(fmi3Float32, Float32)                                                                        \
    X(fmi3Float64, Float64)                                                                        \
    X(fmi3Int8, Int8)                                                                              \
    X(fmi3UInt8, UInt8)                                                                            \
    X(fmi3Int16, Int16)                                                                            \
    X(fmi3UInt16, UInt16)                                                                          \
    X(fmi3Int32, Int32)                                                                            \
    X(fmi3UInt32, UInt32)                                                                          \
    X(fmi3Int64, Int64)                                                                            \
    X(fmi3UInt64, UInt64)                                                                          \
    X(fmi3Boolean, Boolean)

// Loaded once and then only read, like the FMI 2.0 binary.
class Fmu3Binary {
  public:
    // Loads the library and resolves the functions above. Throws Failure.
    explicit Fmu3Binary(const std::filesystem::path& file);
    ~Fmu3Binary();
    Fmu3Binary(const Fmu3Binary&) = delete;
    Fmu3Binary& operator=(const Fmu3Binary&) = delete;

    // After fmi3Fatal the standard allows no further call, and the library's
    // own unloading code is one: it then stays loaded until the process ends.
    void keepLoaded() const { unload_ = false; }
    // Whether an instance reported fmi3Fatal.
    bool fatalReported() const { return !unload_; }

#define COSIM_FMI3_POINTER(name) name##TYPE* name = nullptr;
    COSIM_FMI3_REQUIRED_FUNCTIONS(COSIM_FMI3_POINTER)
#undef COSIM_FMI3_POINTER
#define COSIM_FMI3_ACCESS_POINTERS(E, T)                                                           \
    fmi3Get##T##TYPE* fmi3Get##T = nullptr;                                                        \
    fmi3Set##T##TYPE* fmi3Set##T = nullptr;
    COSIM_FMI3_ACCESS(COSIM_FMI3_ACCESS_POINTERS)
#undef COSIM_FMI3_ACCESS_POINTERS
    fmi3GetStringTYPE* fmi3GetString = nullptr;
    fmi3SetStringTYPE* fmi3SetString = nullptr;

  private:
    void* handle_ = nullptr;
    mutable std::atomic<bool> unload_{true};
};

// The typed functions' element types in the order of COSIM_FMI3_ACCESS.
enum class Fmi3Slot : unsigned char {
    Float32,
    Float64,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Boolean
};
inline constexpr std::size_t fmi3SlotCount = 11;

// Variables read or written together, their references sorted by element
// type once, so that each communication point costs one call per type.
class VariableSet3 {
  public:
    explicit VariableSet3(std::vector<Variable> variables);

    const std::vector<Variable>& variables() const { return variables_; }

  private:
    friend class Instance3;
    struct Group {
        std::vector<std::size_t> at; // positions in variables_
        std::vector<fmi3ValueReference> refs;
    };
    std::vector<Variable> variables_;
    std::array<Group, fmi3SlotCount> groups_;
    Group strings_;
};

class Instance3 {
  public:
    // `messages` says how the FMU's messages are printed.
    Instance3(const Fmu3Binary& binary, bool logCalls, MessageContext messages);
    // Frees the instance unless the FMU reported fmi3Fatal.
    ~Instance3();
    Instance3(const Instance3&) = delete;
    Instance3& operator=(const Instance3&) = delete;

    // Asks the library for its FMI version and refuses any but 3.x.
    void checkVersion();
    // Instantiates with logging on, since an FMI 3.0 FMU with logging off
    // sends nothing, not even its errors; without event mode and without
    // intermediate updates.
    void instantiate(const std::string& name, const std::string& token,
                     const std::optional<std::string>& resourcePath, bool earlyReturnAllowed);
    // Switches logging on for these categories only.
    void setDebugLogging(const std::vector<std::string>& categories);
    void enterInitializationMode(bool toleranceDefined, double tolerance, double startTime,
                                 double stopTime);
    void exitInitializationMode();

    struct StepResult {
        fmi3Status status = fmi3OK;
        bool eventHandlingNeeded = false;
        bool terminateSimulation = false;
        bool earlyReturn = false;
        double lastSuccessfulTime = 0.0;
    };
    // Throws Failure for fmi3Error and fmi3Fatal; fmi3Discard comes back.
    StepResult doStep(double currentCommunicationPoint, double communicationStepSize);
    void terminate();

    // values[i] and, for a String, texts[i] belong to set.variables()[i].
    void set(const VariableSet3& set, const std::vector<Value>& values,
             const std::vector<std::string>* texts = nullptr);
    // The values as a row: numbers, and texts when the set has a String.
    void get(const VariableSet3& set, OutputValues& values);

  private:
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

    template <class E, class Getter>
    void getGroup(const VariableSet3::Group& group, Getter* function, const char* name,
                  std::vector<Value>& values);
    template <class E, class Setter>
    void setGroup(const VariableSet3::Group& group, Setter* function, const char* name,
                  const std::vector<Value>& values);
    void check(fmi3Status status, const char* function);
    void logCall(const std::string& call, fmi3Status status) const;

    void setStrings(const VariableSet3::Group& group, const std::vector<std::string>& texts);
    void getStrings(const VariableSet3::Group& group, std::vector<std::string>& texts);

    const Fmu3Binary& fmu_;
    bool logCalls_;
    MessageContext messages_;
    fmi3Instance instance_ = nullptr;
    bool fatal_ = false;
#define COSIM_FMI3_SCRATCH_TYPE(E, T) Scratch<E>,
    std::tuple<COSIM_FMI3_ACCESS(COSIM_FMI3_SCRATCH_TYPE) Scratch<fmi3String>> scratch_;
#undef COSIM_FMI3_SCRATCH_TYPE
};

} // namespace cosim

#endif // COSIM_FMI_FMI3_BINARY_H
