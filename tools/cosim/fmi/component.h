// One instance of an FMU as the co-simulation loop drives it, whatever its
// FMI version and interface: co-simulation FMUs of each version, and Model
// Exchange FMUs, whose component owns a solver and its event handling and
// steps from one communication point to the next like a co-simulation one.
//
// The calls come in the order of the standards' state machines:
//   instantiate
//   [enterConfigurationMode, set structural parameters, exitConfigurationMode]
//   setupExperiment, set, enterInitializationMode, set, exitInitializationMode
//   { get, set, step }   (set, step and get also in one: stepWith)
//   terminate
// and the instance is freed with the component. A component is called from
// one thread at a time; components of different runs or of one system may
// be called from different threads at once, as they share only the FMU's
// loaded binary, which is only read.
#ifndef COSIM_FMI_COMPONENT_H
#define COSIM_FMI_COMPONENT_H

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "description/model_description.h"
#include "fmi/fmu_log.h"
#include "plan/sink.h"

namespace cosim {

// A set of variables prepared once for reading or writing together, their
// value references sorted by type, so that each use costs one call per
// type. The number a component's prepare() handed out.
using ValueSet = std::size_t;

// The values set into a component, one per value in the set, in the order
// of its variables and each in its variable's type; a String's text is in
// `texts`, a Binary's bytes in `bytes`, at the variable's position (nullptr:
// none of that kind). A variable with a count of n > 1 (an array) takes n
// values in a row, row-major. The component copies what it keeps: the
// values live only until the call returns.
struct ValuesIn {
    const std::vector<Value>& numbers;
    const std::vector<std::string>* texts = nullptr;
    const std::vector<Bytes>* bytes = nullptr;
};

// How a component is instantiated and talks to the user.
struct ComponentSettings {
    bool logFmiCalls = false; // every FMI call with its arguments and status on stderr
    bool debugLogging = false;
    std::vector<std::string> logCategories; // for the FMU's debug logging; empty: all
    MessageContext messages;                // the run's name and where errors are kept
    // The instance's name, which its messages and cosim's carry; empty: the
    // model identifier. A component of a system has its element's name.
    std::string instanceName;
    // Whether an FMI 3.0 FMU that may return early from a step is allowed
    // to; a system's components step together and are not.
    bool earlyReturn = true;
};

// The span of a run and the tolerance, as given to the FMU before it
// initializes.
struct Experiment {
    std::optional<double> tolerance;
    double start = 0.0;
    double stop = 0.0;
};

// One communication step: from `from` by `size`; `to` is the communication
// point that the step is meant to reach, which a component that integrates
// itself lands on exactly.
struct StepRequest {
    double from = 0.0;
    double size = 0.0;
    double to = 0.0;
};

enum class StepEnd {
    complete,      // the step reached its end
    returnedEarly, // the FMU stopped at `reached`, inside the step
    endedByFmu,    // the FMU ended the simulation at `reached`
};

struct StepResult {
    StepEnd end = StepEnd::complete;
    double reached = 0.0; // NaN when the FMU that ended cannot tell
};

// What one step of a component in a system takes and gives: the inputs set
// just before it (none when `values` is nullptr) and the values read just
// after it.
struct StepExchange {
    ValueSet inputs = 0;
    const std::vector<Value>* values = nullptr;
    const std::vector<std::string>* texts = nullptr;
    ValueSet reads = 0;
};

// The inputs of a run's input file, which a component may sample inside its
// step (a Model Exchange component sets the continuous ones at every
// evaluation of its solver and stops at their jumps) instead of having the
// loop set them at the communication points.
class InputSource {
  public:
    virtual ~InputSource() = default;
    // The input variables, one column each.
    virtual const std::vector<Variable>& variables() const = 0;
    // Every input's value at `time`, held or interpolated as its variable
    // is, with the texts of the row in effect. Times only grow.
    virtual ValuesIn valuesAt(double time) = 0;
    // The first time after `time` at which a value jumps; infinity when
    // none.
    virtual double nextJumpAfter(double time) const = 0;
};

// What the loop offers a component while it steps.
class StepObserver {
  public:
    virtual ~StepObserver() = default;
    // A row at `time` beside those at the communication points, such as
    // before and after an event (--record-events).
    virtual void extraRow(double time) = 0;
    // The component got to `time` inside a step: the run's progress, and
    // the place where an interruption ends it (by throwing Failure).
    virtual void reached(double time) = 0;
};

class Component {
  public:
    // Frees the instance, unless the FMU reported a fatal error.
    virtual ~Component() = default;

    // The name the component's messages carry.
    virtual const std::string& name() const = 0;

    // What the loop needs to know of the FMU: whether a step may end at any
    // time (at an input change between two communication points), whether
    // the component samples its inputs itself (setInputSource), and whether
    // the inputs are set again after initialization, as an FMU may have
    // overwritten them.
    virtual bool variableStepSize() const = 0;
    virtual bool samplesInputs() const { return false; }
    virtual bool inputsAgainAfterInitialization() const { return false; }
    // Whether the FMU initializes in exitInitializationMode alone and gives
    // its values only after it (FMI 1.0): a system's loop then reads it, and
    // passes its values on, only once it has left initialization.
    virtual bool initializesOnExit() const { return false; }

    // Checks the binary's version and platform and instantiates. Throws
    // Failure, as every call below does for a status worse than a warning.
    virtual void instantiate() = 0;

    // Configuration Mode, for structural parameters (FMI 3.0); the default
    // refuses, for FMI versions without it.
    virtual void enterConfigurationMode();
    virtual void exitConfigurationMode();

    virtual void setupExperiment(const Experiment& experiment) = 0;
    virtual void enterInitializationMode() = 0;
    virtual void exitInitializationMode() = 0;
    // Whether the FMU ended the simulation while it initialized (a Model
    // Exchange FMU's first event iteration may): then the run ends after the
    // first row, at the start time.
    virtual bool endedInInitialization() const { return false; }

    // A set of the given variables, each with `counts[i]` values (all 1
    // when `counts` is empty). Throws Failure for a variable the component
    // cannot read or write.
    virtual ValueSet prepare(const std::vector<Variable>& variables,
                             const std::vector<std::size_t>& counts = {}) = 0;
    virtual void set(ValueSet set, ValuesIn values) = 0;
    // The values as a row, Strings and Binary values copied at once, since
    // the FMU's buffers live only until its next call.
    virtual void get(ValueSet set, OutputValues& values) = 0;

    // For a component that samples its inputs: the source, before the first
    // step; it outlives the steps.
    virtual void setInputSource(InputSource& source);
    // Before the first step; it outlives the steps.
    virtual void setObserver(StepObserver& observer) { observer_ = &observer; }

    // One communication step. A discard that is no end of the simulation,
    // and every worse status, throws Failure.
    virtual StepResult step(const StepRequest& request) = 0;
    // set(), step() and get() as a system's loop calls them at every step,
    // in one call, so that a component of a final class makes the three
    // without dispatch (see stepWithExchange). Throws as they do; nothing is
    // read after a step that threw.
    virtual StepResult stepWith(const StepExchange& exchange, const StepRequest& request,
                                OutputValues& read);
    // The note on a run that the FMU ended at `time`.
    virtual std::string endedMessage(double time) const;

    virtual void terminate() = 0;

  protected:
    StepObserver* observer_ = nullptr;
};

// Component::stepWith() for a component of type C: for a final class, the
// calls bound at compile time.
template <class C>
StepResult stepWithExchange(C& component, const StepExchange& exchange, const StepRequest& request,
                            OutputValues& read) {
    if (exchange.values != nullptr) {
        component.set(exchange.inputs, {*exchange.values, exchange.texts});
    }
    const StepResult result = component.step(request);
    component.get(exchange.reads, read);
    return result;
}

// Throws Failure when a count asks for more than one value per variable,
// for FMI versions without arrays.
void refuseArrays(const std::vector<std::size_t>& counts);

// The sets a component prepared, in the value set class of its FMI version:
// one made with the counts where the version has arrays, else one that
// refuses them.
template <class Set> class PreparedSets {
  public:
    ValueSet add(const std::vector<Variable>& variables, const std::vector<std::size_t>& counts) {
        if constexpr (std::is_constructible_v<Set, const std::vector<Variable>&,
                                              const std::vector<std::size_t>&>) {
            sets_.emplace_back(variables, counts);
        } else {
            refuseArrays(counts);
            sets_.emplace_back(variables);
        }
        return sets_.size() - 1;
    }
    const Set& operator[](ValueSet set) const { return sets_[set]; }

  private:
    std::vector<Set> sets_;
};

// A component over an FMI version's instance class and value set class: the
// settings, the instance (its messages marked as the thread's run while it
// lives), and the values set and got through the prepared sets.
template <class Instance, class Set> class InstanceComponent : public Component {
  public:
    ValueSet prepare(const std::vector<Variable>& variables,
                     const std::vector<std::size_t>& counts) override {
        return sets_.add(variables, counts);
    }
    void set(ValueSet set, ValuesIn values) override {
        instance_.set(sets_[set], values.numbers, values.texts);
    }
    void get(ValueSet set, OutputValues& values) override { instance_.get(sets_[set], values); }

    const std::string& name() const override { return name_; }

  protected:
    // `description`, when given, names the variables in the FMU's messages.
    template <class Binary>
    InstanceComponent(const Binary& binary, ComponentSettings settings,
                      const std::string& modelIdentifier,
                      const ModelDescription* description = nullptr)
        : settings_(std::move(settings)),
          name_(settings_.instanceName.empty() ? modelIdentifier : settings_.instanceName),
          current_(settings_.messages),
          instance_(binary, settings_.logFmiCalls, described(settings_.messages, description)) {}

    // A set that prepare() handed out.
    const Set& prepared(ValueSet set) const { return sets_[set]; }

    const ComponentSettings settings_;
    const std::string name_; // the instance's name
    const CurrentRun current_;
    Instance instance_;

  private:
    static MessageContext described(MessageContext messages, const ModelDescription* description) {
        messages.description = description;
        return messages;
    }

    PreparedSets<Set> sets_;
};

} // namespace cosim

#endif // COSIM_FMI_COMPONENT_H
