/*
 * Turns a system description, the options and an optional input table into the SystemPlan of a
 * co-simulation run. The planner walks the nested systems, plans each component as a single run on
 * one shared time grid, and then replaces the chains of connections through system connectors by
 * direct links from component to component. Bindings and start values are written into the
 * component plans only after that, because a value bound to a system's parameter connector travels
 * along those flattened chains. Input columns come last, since they need the list of inputs that
 * connections feed already. Inside the planner a refusal is a thrown Error, which its entry point
 * turns into a failed Result. The two lookup functions at the end resolve names of the form
 * "component.variable", for the planner and for callers without one.
 */
#include "plan/system_plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "base/numbers.h"
#include "plan/values.h"

namespace cosim {

namespace {

using ssp::Connection;
using ssp::Connector;
using ssp::ConnectorKind;
using ssp::Element;
using ssp::ElementKind;
using ssp::TransformationKind;
using ssp::ValueType;

// A connector as the flattening knows it: the element that owns it (a
// system's own connector is owned by the system, which its parent sees as
// an element with the same connectors).
struct Key {
    // Elements are compared by address, so a key means something only while the documents it
    // points into stay where they are. The order between owners follows memory and says nothing
    // about the document; maps with this key are therefore only looked up, and whatever needs a
    // document order gets it from order_.
    const Element* owner = nullptr;
    std::string connector;
    bool operator<(const Key& other) const {
        return owner != other.owner ? owner < other.owner : connector < other.connector;
    }
};

// A connection of one system, from the end values come from to the one
// they go to.
struct Edge {
    // Both ends are stored in the direction of the data, which can be the reverse of the
    // connection's own start and end.
    Key from;
    Key to;
    const Connection* connection = nullptr;
};

// A step on the way of a Real value: target = a * value + b, or a unit
// conversion as the plan writes it.
struct Affine {
    // Chooses between the two forms: when it is true only the conversion is read, otherwise only a
    // and b.
    bool unit = false;
    UnitConversion conversion;
    double a = 1.0;
    double b = 0.0;
};

struct FlatComponent {
    const Element* element = nullptr;
    std::string path; // through the nested systems, joined with '.'
    const ModelDescription* description = nullptr;
    // It stays 0 until makeComponents() sets it, so whatever stores it in a connection or a target
    // has to run after that step.
    std::size_t index = 0; // in SystemPlan::components
};

// Holds the working state of one planning run. The steps called by make() share it through the
// members and depend on their order: each reads what earlier ones have filled in. The arguments
// are kept as references, so they must outlive the object.
class Planner {
  public:
    Planner(const Options& options, const ssp::SystemDocuments& documents,
            const std::vector<const ModelDescription*>& descriptions)
        : options_(options), documents_(documents), descriptions_(descriptions),
          definitions_(documents.description.definitions) {}

    // Runs every step once and moves the result out at the end, so a planner serves for one call.
    // Only a thrown Error becomes a failed Result; any other exception goes on to the caller.
    Result<SystemPlan> make(std::optional<InputTable> inputTable) {
        try {
            plan_.fmus = documents_.fmus;
            plan_.jobs = options_.jobs.value_or(1);
            // An unset option compares unequal to the string, so the choice falls to jacobi.
            plan_.algorithm = options_.algorithm == std::string("gauss-seidel")
                                  ? MasterAlgorithm::gaussSeidel
                                  : MasterAlgorithm::jacobi;
            plan_.settings.push_back(
                std::string("algorithm ") +
                (plan_.algorithm == MasterAlgorithm::jacobi ? "jacobi" : "gauss-seidel") +
                (options_.algorithm ? " (--algorithm)" : " (the default)"));
            // The grid comes first because makeComponents() hands its times to every component,
            // and collect() comes before the steps that search components_.
            makeGrid();
            collect(documents_.description.root, "", 0);
            checkInterfaceOptions();
            makeComponents();
            connect(documents_.description.root);
            // Has to follow makeComponents(), for the component indices, and connect(), for the
            // edges. It must precede the bindings, which look up the parameter targets it records.
            flatten();
            // The deepest bindings are applied first, those of the root system after them, and the
            // --start-value options last of all. For a variable set at several levels, the call
            // from the outermost level is thus the last one made.
            for (const auto& [depth, binding] : bindings_) {
                applyBinding(*binding.element, binding.path, *binding.binding);
            }
            applyStartValues();
            selectOutputs();
            bindInputFile(std::move(inputTable));
        } catch (const Error& error) {
            return error;
        }
        return std::move(plan_);
    }

  private:
    const Options& options_;
    const ssp::SystemDocuments& documents_;
    // Indexed by an element's fmu; a null entry means that there is no description, and the
    // components of that FMU are left out of the plan.
    const std::vector<const ModelDescription*>& descriptions_;
    const ssp::Definitions& definitions_;
    SystemPlan plan_;
    // Filled by collect() and not resized afterwards, which keeps the pointers that componentOf()
    // and resolveName() hand out valid. makeComponents() keeps the order, so position i here is
    // also position i in plan_.components.
    std::vector<FlatComponent> components_;
    // Every binding with the depth of its element, deepest first, in
    // document order within a depth.
    struct Binding {
        const Element* element;
        std::string path; // of the element, "" for the root system
        const ssp::ParameterBinding* binding;
    };
    // A multimap keeps entries of equal depth in the order they were inserted, which is what
    // preserves document order within a depth.
    std::multimap<int, Binding, std::greater<int>> bindings_;
    // Keyed by the receiving end, so that a chain can be followed backwards from an input. If two
    // connections end at one connector, the one stored later replaces the other.
    std::map<Key, Edge> into_; // each destination's one connection

    // Leaves any depth of nested calls at once; make() catches the Error.
    [[noreturn]] static void refuse(const std::string& text) { throw Error{text}; }

    std::string at(int line) const {
        return documents_.description.file + ":" + std::to_string(line) + ": ";
    }

    static std::string join(const std::string& path, const std::string& name) {
        return path.empty() ? name : path + "." + name;
    }

    // The elements in depth-first order; a component without a source is
    // left out, as the checks warned.
    void collect(const Element& system, const std::string& path, int depth) {
        // The root system's bindings have depth 0, those of its direct elements depth 1, and so
        // on. A system's own bindings are entered before those of its elements.
        for (const ssp::ParameterBinding& binding : system.bindings) {
            bindings_.emplace(depth, Binding{&system, path, &binding});
        }
        for (const Element& element : system.elements) {
            const std::string name = join(path, element.name);
            if (element.kind == ElementKind::system) {
                collect(element, name, depth + 1);
            } else if (element.kind == ElementKind::component &&
                       element.fmu < descriptions_.size() &&
                       descriptions_[element.fmu] != nullptr) {
                // The index is a placeholder until the component's plan exists.
                components_.push_back({&element, name, descriptions_[element.fmu], 0});
                for (const ssp::ParameterBinding& binding : element.bindings) {
                    bindings_.emplace(depth + 1, Binding{&element, name, &binding});
                }
            }
        }
    }

    // Null stands for a system as well as for a component that collect() left out. Callers use
    // this to tell the connectors of planned components from all others.
    FlatComponent* componentOf(const Element* element) {
        for (FlatComponent& component : components_) {
            if (component.element == element) {
                return &component;
            }
        }
        return nullptr;
    }

    // --interface-type Component=cs|me names components.
    void checkInterfaceOptions() const {
        for (const auto& asked : options_.componentInterfaces) {
            const std::string& name = asked.first;
            const std::string& interface = asked.second;
            const bool known = std::any_of(components_.begin(), components_.end(),
                                           [&](const FlatComponent& c) { return c.path == name; });
            if (!known) {
                refuse("--interface-type " + name + "=" + interface +
                       ": the system has no component '" + name + "'");
            }
        }
    }

    // The interface and the plan of each component, as a single run of its
    // FMU would have them on the system's grid.
    void makeComponents() {
        // Maps an FMU's index to the path of the first component that uses it, for FMUs that allow
        // one instance per process.
        std::map<std::size_t, std::string> onlyOnce;
        for (FlatComponent& component : components_) {
            const Element& element = *component.element;
            const ModelDescription& description = *component.description;
            // The copy keeps options that hold for every component. Start values, output
            // variables, the input file and the interface choices name things of the whole system,
            // so they are removed here and handled by the planner itself.
            Options single = options_;
            single.startValues.clear();
            single.outputVariables.clear();
            single.inputFile.reset();
            single.componentInterfaces.clear();
            single.startTime = plan_.run.grid.start;
            single.stopTime = plan_.run.grid.stop;
            // The grid's interval is the communication step of the system, not the distance
            // between rows; that is kept as stepsPerRow. The separate communication step is reset
            // so that this one interval decides.
            single.outputInterval = plan_.run.grid.interval;
            single.communicationStep.reset();
            single.interfaceType.reset();
            std::optional<std::string> asked;
            for (const auto& [name, interface] : options_.componentInterfaces) {
                if (name == component.path) {
                    asked = interface;
                }
            }
            // Any other text, an empty one included, implies nothing. Unless the option names an
            // interface, the choice is then left to makePlan().
            const char* implied = element.implementation == "CoSimulation"    ? "cs"
                                  : element.implementation == "ModelExchange" ? "me"
                                                                              : nullptr;
            // An option that agrees with the attribute is accepted; only a contradiction is
            // refused.
            if (asked && implied != nullptr && *asked != implied) {
                refuse("--interface-type " + component.path + "=" + *asked +
                       ": the component's "
                       "implementation attribute asks for " +
                       element.implementation + " (" + at(element.line) + "component '" +
                       component.path + "')");
            }
            if (asked) {
                single.interfaceType = asked;
            } else if (implied != nullptr) {
                single.interfaceType = std::string(implied);
            }
            Result<Plan> made = makePlan(single, description, std::nullopt);
            if (!made) {
                refuse(component.path + ": " + made.error());
            }
            // The system's grid replaces the one derived for this component, so that all
            // components share exactly the same communication points.
            made->grid = plan_.run.grid;
            made->notes.clear();
            for (const std::string& warning : made->warnings) {
                // Two components of one FMU can give the same warning; the comparison by text lets
                // it appear once in the system's list.
                if (std::find(plan_.run.warnings.begin(), plan_.run.warnings.end(), warning) ==
                    plan_.run.warnings.end()) {
                    plan_.run.warnings.push_back(warning);
                }
            }
            made->warnings.clear();
            // With explicit --output-variable options the default columns are dropped here, and
            // selectOutputs() later adds the chosen ones to the empty lists. Without such options
            // the defaults stay.
            if (!options_.outputVariables.empty()) {
                made->outputs.clear();
            }
            if (description.canBeInstantiatedOnlyOncePerProcess) {
                // emplace() inserts nothing when the FMU is already present. The flag is then
                // false and the iterator points to the earlier component, which the message names.
                const auto [other, first] = onlyOnce.emplace(element.fmu, component.path);
                if (!first) {
                    refuse("the components '" + other->second + "' and '" + component.path +
                           "' instantiate one FMU, which can be instantiated only once per "
                           "process (canBeInstantiatedOnlyOncePerProcess)");
                }
            }
            // Taken before the push_back below, so it is the position the new entry is about to
            // get.
            component.index = plan_.components.size();
            SystemComponent planned;
            planned.name = component.path;
            planned.fmu = element.fmu;
            planned.interface = made->interface;
            planned.plan = std::move(*made);
            plan_.components.push_back(std::move(planned));
        }
    }

    // ---- the run's times

    void makeGrid() {
        const ssp::Experiment& experiment = documents_.description.experiment;
        // Returns the first source that has a value and records in the settings which one it was.
        // The order of each list is thus the order of precedence, and a setting found nowhere
        // leaves no record.
        auto pick =
            [this](const char* setting,
                   std::initializer_list<std::pair<std::optional<double>, const char*>> sources)
            -> std::optional<double> {
            for (const auto& [value, source] : sources) {
                if (value) {
                    plan_.settings.push_back(std::string(setting) + " " + formatReal(*value) +
                                             " (" + source + ")");
                    return value;
                }
            }
            return std::nullopt;
        };
        // The last source has a value in every case, so the value_or() only unwraps the optional.
        const double start =
            pick("start time", {{options_.startTime, "--start-time"},
                                {experiment.startTime, "the DefaultExperiment's startTime"},
                                {0.0, "the default"}})
                .value_or(0.0);
        const std::optional<double> stop =
            pick("stop time", {{options_.stopTime, "--stop-time"},
                               {experiment.annotatedStopTime, "cosim:Experiment's stopTime"},
                               {experiment.stopTime, "the DefaultExperiment's stopTime"}});
        // Unlike the start time, the stop time has no default to fall back on.
        if (!stop) {
            refuse("the stop time is not set: give --stop-time, or stopTime in the system "
                   "description's DefaultExperiment or its cosim:Experiment annotation");
        }
        std::optional<double> step =
            pick("communication step",
                 {{options_.communicationStep, "--communication-step"},
                  {experiment.communicationStepSize, "cosim:Experiment's communicationStepSize"},
                  {experiment.baseStepSize, "osp:FixedStepAlgorithm's baseStepSize"}});
        std::optional<double> interval = pick(
            "output interval", {{options_.outputInterval, "--output-interval"},
                                {experiment.outputInterval, "cosim:Experiment's outputInterval"}});
        // One of the two is enough, as each stands in for the other below. With only an output
        // interval of 0.1, the communication step becomes 0.1 too, and the settings say where it
        // came from.
        if (!step && !interval) {
            refuse("the communication step is not set: give --communication-step or "
                   "--output-interval, or communicationStepSize in the system description's "
                   "cosim:Experiment annotation");
        }
        if (!step) {
            step = interval;
            plan_.settings.push_back("communication step " + formatReal(*step) +
                                     " (the output interval)");
        }
        if (!interval) {
            interval = step;
            plan_.settings.push_back("output interval " + formatReal(*interval) +
                                     " (the communication step)");
        }
        // Written as a negated comparison so that NaN is refused as well: NaN > 0.0 is false,
        // whereas a test for <= 0.0 would let it through.
        if (!(*step > 0.0) || !(*interval > 0.0)) {
            refuse("the communication step and the output interval must be positive");
        }
        const Result<std::uint64_t> stepsPerRow = stepsPerInterval(*interval, *step);
        if (!stepsPerRow) {
            refuse(stepsPerRow.error());
        }
        plan_.stepsPerRow = *stepsPerRow;
        // The grid is built from the communication step; the output interval enters the plan only
        // through stepsPerRow.
        Result<TimeGrid> grid = makeTimeGrid(start, *stop, *step);
        if (!grid) {
            refuse(grid.error());
        }
        plan_.run.grid = *grid;
        plan_.run.tolerance = options_.tolerance;
    }

    // ---- names of variables

    // The component and variable a name "Component.variable" gives.
    std::pair<FlatComponent*, const Variable*> resolveName(const std::string& name,
                                                           const std::string& option) {
        // Built in the order of components_, so the index found in this list can be used for
        // components_ below.
        std::vector<NamedComponent> named;
        for (const FlatComponent& component : components_) {
            named.push_back({component.path, component.description});
        }
        const Result<ComponentVariable> found = findComponentVariable(named, name);
        if (!found) {
            refuse(option + " " + name + ": " + found.error());
        }
        // The variable belongs to the model description and not to the local list, so the pointer
        // stays valid after the return.
        return {&components_[found->component], found->variable};
    }

    void applyStartValues() {
        for (const auto& [name, text] : options_.startValues) {
            const auto [component, variable] = resolveName(name, "--start-value");
            // The value goes in as text; setStartValue() reports what it cannot accept, and the
            // message gets the option's name in front.
            if (const std::optional<Error> error =
                    setStartValue(plan_.components[component->index].plan, *component->description,
                                  variable->name, text)) {
                refuse("--start-value " + name + ": " + error->message);
            }
        }
    }

    // --output-variable picks the columns; without it, each component has
    // the outputs its single run writes.
    void selectOutputs() {
        // Each variable is appended to the plan of its own component, so the order of the options
        // is kept only within a component. A name given twice is added twice.
        for (const std::string& name : options_.outputVariables) {
            const auto [component, variable] = resolveName(name, "--output-variable");
            plan_.components[component->index].plan.outputs.push_back(*variable);
        }
    }

    // ---- bindings

    // The components' variables a name of a binding at `element` reaches:
    // the variable itself on a component; on a system the longest element
    // names along the path, each way it resolves (a name that means two
    // variables sets both).
    void reach(const Element& element, const std::string& name,
               std::vector<std::pair<FlatComponent*, const Variable*>>& found,
               std::vector<std::pair<const Element*, const Connector*>>& connectors) {
        // On a component the whole remaining name is the variable's name, dots included. A
        // component that was left out contributes nothing.
        if (element.kind == ElementKind::component) {
            FlatComponent* component = componentOf(&element);
            if (component != nullptr) {
                if (const Variable* variable = component->description->find(name)) {
                    found.emplace_back(component, variable);
                }
            }
            return;
        }
        if (const Connector* connector = element.findConnector(name)) {
            // Connectors are collected apart from variables because a value set on one still has
            // to travel along the connections. The search goes on below, so the same name may
            // reach variables too.
            connectors.emplace_back(&element, connector);
        }
        for (const Element& child : element.elements) {
            // Element names may contain dots themselves, so every child that fits is tried. For
            // "a.b.x", a child "a" is searched for "b.x" and a child "a.b" for "x". The size test
            // demands at least one character after the dot.
            if (name.size() > child.name.size() + 1 &&
                name.compare(0, child.name.size(), child.name) == 0 &&
                name[child.name.size()] == '.') {
                reach(child, name.substr(child.name.size() + 1), found, connectors);
            }
        }
    }

    // A Real parameter's value in the variable's unit.
    double converted(double value, const std::string& unit, const ssp::ParameterSet& set,
                     const FlatComponent& component, const Variable& variable,
                     const std::string& here) const {
        // A missing unit on either side means that the number is taken as it stands, not that it
        // is an error.
        if (unit.empty() || variable.unit.empty() || unit == variable.unit) {
            return value;
        }
        // The value's unit is looked up only in the parameter set's own definitions. The
        // variable's unit is tried there first and then in those of the system description. The
        // empty Connector leaves the variable as the one that names the unit.
        const ssp::Unit* from = set.definitions.findUnit(unit);
        ssp::UnitOf to =
            ssp::unitOf(Connector{}, set.definitions, &variable, component.description);
        if (!to.base) {
            to = ssp::unitOf(Connector{}, definitions_, &variable, component.description);
        }
        if (from == nullptr || !to.base) {
            refuse(here + ": cannot convert from '" + unit + "' to the variable's unit '" +
                   variable.unit + "': " +
                   (from == nullptr
                        ? "the set does not define '" + unit + "'"
                        : "neither the FMU nor the files define '" + variable.unit + "'"));
        }
        if (!ssp::convertible(from->base, *to.base)) {
            refuse(here + ": the value's unit '" + unit + "' (" + ssp::exponentsText(from->base) +
                   ") cannot be converted to the variable's unit '" + variable.unit + "' (" +
                   ssp::exponentsText(*to.base) + ")");
        }
        // A difference (a variable of relativeQuantity) by the factors alone.
        if (variable.relativeQuantity) {
            // For a difference the offsets must not enter: 20 degrees Celsius of difference are 20
            // kelvin, not 293.15.
            return from->base.factor * value / to.base->factor;
        }
        // Goes to the base unit and from there to the target. With factor 1 and offset 273.15 for
        // Celsius, and factor 1 and offset 0 for kelvin, 20 becomes (1 * 20 + 273.15 - 0) / 1 =
        // 293.15.
        return (from->base.factor * value + from->base.offset - to.base->offset) / to.base->factor;
    }

    void applyBinding(const Element& element, const std::string& path,
                      const ssp::ParameterBinding& binding) {
        // Each parameter is handled on its own: its name gets the binding's prefix, the mapping
        // turns it into target names, reach() finds what those mean, and the value is written to
        // everything found. A prefix "ctrl." and a parameter "k" give "ctrl.k".
        const ssp::ParameterSet& set = binding.values;
        const std::string& file = set.definitions.file;
        for (const ssp::Parameter& parameter : set.parameters) {
            const std::string name = binding.prefix + parameter.name;
            const std::string here = file + ":" + std::to_string(parameter.line) + ": parameter '" +
                                     name + "' bound at " +
                                     (path.empty() ? "the system" : "'" + path + "'");
            // With a mapping, only what it maps, under its target names.
            std::vector<std::pair<std::string, const ssp::MappingEntry*>> targets;
            // The source is compared with the name after the prefix was added. One parameter may
            // have several entries and then sets several targets; a parameter without an entry is
            // passed over without a warning.
            if (binding.mapping) {
                for (const ssp::MappingEntry& entry : binding.mapping->entries) {
                    if (entry.source == name) {
                        targets.emplace_back(entry.target, &entry);
                    }
                }
            } else {
                targets.emplace_back(name, nullptr);
            }
            for (const auto& [target, entry] : targets) {
                std::vector<std::pair<FlatComponent*, const Variable*>> found;
                std::vector<std::pair<const Element*, const Connector*>> connectors;
                reach(element, target, found, connectors);
                // An unknown name is only a warning, so the remaining parameters of the set still
                // apply.
                if (found.empty() && connectors.empty()) {
                    plan_.run.warnings.push_back(here + ": it names no variable" +
                                                 (target != name ? " ('" + target + "')" : "") +
                                                 ", and is not applied");
                }
                for (const auto& [system, connector] : connectors) {
                    if (connector->kind != ConnectorKind::parameter) {
                        refuse(here + ": it names the system's " + ssp::toString(connector->kind) +
                               " '" + connector->name + "'; a binding sets parameters");
                    }
                    // Entries exist only for connectors at which a chain begins, under the system
                    // that owns them.
                    const auto fed = parameterTargets_.find(Key{system, connector->name});
                    if (fed == parameterTargets_.end()) {
                        plan_.run.warnings.push_back(here + ": the system's parameter '" +
                                                     connector->name +
                                                     "' feeds no variable, and is not applied");
                        continue;
                    }
                    for (const SystemInput::Target& reached : fed->second) {
                        applyThrough(parameter, entry, set, *connector, reached, here);
                    }
                }
                // The variables reached directly come after those behind connectors. Both lists
                // may be filled by one name, and then both are set.
                for (const auto& [component, variable] : found) {
                    apply(parameter, entry, set, *component, *variable, here);
                }
            }
        }
    }

    // A value bound to a system's parameter connector, into a variable it
    // feeds: in the connector's unit when it has one, then along the path of
    // the connections to the variable.
    void applyThrough(const ssp::Parameter& parameter, const ssp::MappingEntry* entry,
                      const ssp::ParameterSet& set, const Connector& connector,
                      const SystemInput::Target& target, const std::string& here) {
        // Does not check for the end of the range: the target was recorded by flatten() with the
        // index of an entry of components_, so the search finds it.
        FlatComponent& component =
            *std::find_if(components_.begin(), components_.end(),
                          [&](const FlatComponent& c) { return c.index == target.component; });
        const ValuePath& path = target.path;
        // Units and linear steps concern Real values only. For other types the value goes on
        // unchanged, and a path that contains a value map is refused instead of being dropped.
        if (ssp::valueTypeOf(target.input.type) != ValueType::real) {
            if (!path.map.empty()) {
                refuse(here + ": cosim cannot bind through a mapping transformation of a "
                              "connection");
            }
            apply(parameter, entry, set, component, target.input, here);
            return;
        }
        ssp::Parameter through = parameter;
        // Needs the connector's unit in the system's definitions, since converted() falls back on
        // them when the parameter set does not define it.
        if (!connector.unit.empty() && definitions_.findUnit(connector.unit) != nullptr) {
            // The value in the connector's unit, then converted on the way.
            Variable inConnectorUnit = target.input;
            // A copy of the target variable under the connector's unit lets converted() serve for
            // this first leg. The copy keeps relativeQuantity, so a difference is still converted
            // without offsets.
            inConnectorUnit.unit = connector.unit;
            const std::optional<double> value = parseXmlReal(trim(parameter.value));
            if (!value) {
                refuse(here + ": '" + parameter.value + "' is not a number");
            }
            double number =
                converted(*value, parameter.unit, set, component, inConnectorUnit, here);
            // The second leg, from the connector's unit to the variable's. It is inactive when
            // there is nothing to convert, or when pathOf() merged the conversion into the linear
            // step.
            if (path.unit.active) {
                number = inTargetUnit(path.unit, number);
            }
            through.value = formatReal(number);
            // The number has left its original unit. With the name cleared, the later calls of
            // converted() return it as it is and do not convert a second time.
            through.unit.clear();
        }
        // Runs after the unit conversion, in the order that ValuePath prescribes. With factor 10
        // and offset 1, a value of 2 arrives as 21.
        if (path.linear.active) {
            const std::optional<double> value = parseXmlReal(trim(through.value));
            if (!value) {
                refuse(here + ": '" + parameter.value + "' is not a number");
            }
            ssp::Parameter linear = through;
            // A unit still present means that the step above was skipped. The value is then
            // brought into the target variable's unit before the factor and the offset are
            // applied.
            const double number = through.unit.empty() ? *value
                                                       : converted(*value, through.unit, set,
                                                                   component, target.input, here);
            linear.value = formatReal(path.linear.factor * number + path.linear.offset);
            linear.unit.clear();
            through = linear;
        }
        apply(through, entry, set, component, target.input, here);
    }

    void apply(const ssp::Parameter& parameter, const ssp::MappingEntry* entry,
               const ssp::ParameterSet& set, const FlatComponent& component,
               const Variable& variable, const std::string& here) {
        const ValueType type = ssp::valueTypeOf(variable.type);
        // Types must match exactly by kind; an Integer value for a Real variable is refused and
        // not widened.
        if (parameter.type != type) {
            refuse(here + ": a " + ssp::toString(parameter.type) + " value for the " +
                   toString(variable.type, component.description->version) + " variable " +
                   component.path + "." + variable.name);
        }
        std::string text = std::string(trim(parameter.value));
        const ssp::Transformation* transformation =
            entry != nullptr ? &entry->transformation : nullptr;
        const TransformationKind kind =
            transformation != nullptr ? transformation->kind : TransformationKind::none;
        if (type == ValueType::real) {
            const std::optional<double> value = parseXmlReal(text);
            if (!value) {
                refuse(here + ": '" + parameter.value + "' is not a number");
            }
            double number = *value;
            // The order matters: the unit is converted first, and the mapping's linear
            // transformation then works on a number in the variable's unit. A converted value of 5
            // with factor 2 and offset 1 becomes 11.
            if (entry == nullptr || !entry->suppressUnitConversion) {
                number = converted(number, parameter.unit, set, component, variable, here);
            }
            if (kind == TransformationKind::linear) {
                number = transformation->factor * number + transformation->offset;
            }
            text = formatReal(number);
        } else if (type == ValueType::string) {
            // Takes the original text again, because spaces at either end belong to a String's
            // value and were trimmed above.
            text = parameter.value;
        } else if (kind != TransformationKind::none && kind != TransformationKind::linear) {
            // The first entry whose source equals the value decides; a value that no entry names
            // is kept. The transformation is not null here, as the kind would otherwise be none.
            for (const ssp::MapEntry& map : transformation->entries) {
                const bool same =
                    type == ValueType::boolean
                        ? parseBoolean(trim(map.source)) == parseBoolean(text)
                    : type == ValueType::integer && kind == TransformationKind::integerMap
                        ? parseInteger64(trim(map.source)) == parseInteger64(text)
                        : trim(map.source) == text;
                if (same) {
                    text = std::string(trim(map.target));
                    break;
                }
            }
        }
        if (const std::optional<Error> error =
                setStartValue(plan_.components[component.index].plan, *component.description,
                              variable.name, text)) {
            refuse(here + ": " + component.path + "." + variable.name + ": " + error->message);
        }
    }

    // ---- connections

    // Every system's connections, each from its source to its destination,
    // numbered in document order: a system's connections follow those of the
    // systems among its elements.
    void connect(const Element& system) {
        // The nested systems go first, and this gives their connections the lower numbers.
        for (const Element& element : system.elements) {
            if (element.kind == ElementKind::system) {
                connect(element);
            }
        }
        for (const Connection& connection : system.connections) {
            // Assignment evaluates its right side first, so the size is read before the new entry
            // is added and the numbers start at 0.
            order_[&connection] = order_.size();
            // A connection that names no element at an end means a connector of the system itself.
            // An unknown element gives a null owner, which ends in the refusal below.
            const Element* startOwner =
                connection.startElement ? system.findElement(*connection.startElement) : &system;
            const Element* endOwner =
                connection.endElement ? system.findElement(*connection.endElement) : &system;
            const Connector* start = startOwner != nullptr
                                         ? startOwner->findConnector(connection.startConnector)
                                         : nullptr;
            const Connector* end =
                endOwner != nullptr ? endOwner->findConnector(connection.endConnector) : nullptr;
            if (start == nullptr || end == nullptr) {
                refuse(at(connection.line) + "the connection names what its system does not hold");
            }
            // Whether a connector is the system's own matters as well as its kind: seen from
            // inside, a system's input is where values come from, while an element's input is
            // where they go.
            const std::optional<bool> forward = ssp::flowsFromStart(
                {startOwner == &system, start->kind}, {endOwner == &system, end->kind});
            if (!forward) {
                refuse(at(connection.line) + "the connection joins connectors of kinds that no "
                                             "connection may join");
            }
            Edge edge{{startOwner, start->name}, {endOwner, end->name}, &connection};
            // From here on, no step needs to know which end the document wrote first.
            if (!*forward) {
                std::swap(edge.from, edge.to);
            }
            into_[edge.to] = edge;
        }
    }

    // The variable of a connector of a component of the plan, or null.
    const Variable* variableOf(const Key& key) {
        // Null also for every connector of a system; pathOf() and flatten() rely on that to
        // recognize the connectors that only pass a value on.
        FlatComponent* component = componentOf(key.owner);
        return component != nullptr ? component->description->find(key.connector) : nullptr;
    }

    const ModelDescription* descriptionOf(const Key& key) {
        FlatComponent* component = componentOf(key.owner);
        return component != nullptr ? component->description : nullptr;
    }

    ssp::UnitOf unitOfKey(const Key& key) {
        // A key without a connector in the document is given an empty one, so that the unit can
        // still come from the variable.
        const Connector* connector = key.owner->findConnector(key.connector);
        return ssp::unitOf(connector != nullptr ? *connector : Connector{}, definitions_,
                           variableOf(key), descriptionOf(key));
    }

    // The items of an enumeration connector: its declared enumeration's,
    // else its variable's type's.
    std::vector<EnumerationItem> itemsOf(const Key& key) {
        const Connector* connector = key.owner->findConnector(key.connector);
        if (connector != nullptr && !connector->enumeration.empty()) {
            // An enumeration that is named but not defined in the system description does not end
            // the search; the variable's type is tried next.
            if (const ssp::Enumeration* defined =
                    definitions_.findEnumeration(connector->enumeration)) {
                return defined->items;
            }
        }
        const Variable* variable = variableOf(key);
        const ModelDescription* description = descriptionOf(key);
        if (variable != nullptr && description != nullptr) {
            if (const SimpleType* type = description->findType(variable->declaredType)) {
                return type->items;
            }
        }
        // With no items, an entry of an enumeration map finds no value, and mapOf() refuses it.
        return {};
    }

    static std::optional<std::int64_t> itemValue(const std::vector<EnumerationItem>& items,
                                                 std::string_view name) {
        // The name is compared exactly, with no trimming, and the first item of that name counts.
        for (const EnumerationItem& item : items) {
            if (item.name == name) {
                return item.value;
            }
        }
        return std::nullopt;
    }

    // A mapping transformation as a table of values, enumerations by their
    // items' values.
    ValueMap mapOf(const ssp::Transformation& transformation, const Edge& edge) {
        ValueMap map;
        const std::vector<EnumerationItem> fromItems = itemsOf(edge.from);
        const std::vector<EnumerationItem> toItems = itemsOf(edge.to);
        for (const ssp::MapEntry& entry : transformation.entries) {
            std::optional<std::int64_t> source;
            std::optional<std::int64_t> target;
            // All three kinds end up as pairs of integers, so that one table form serves them. For
            // booleans true is 1 and false is 0; an entry from true to false becomes the pair (1,
            // 0).
            if (transformation.kind == TransformationKind::booleanMap) {
                const std::optional<bool> a = parseBoolean(trim(entry.source));
                const std::optional<bool> b = parseBoolean(trim(entry.target));
                source = a ? std::optional<std::int64_t>(*a ? 1 : 0) : std::nullopt;
                target = b ? std::optional<std::int64_t>(*b ? 1 : 0) : std::nullopt;
            } else if (transformation.kind == TransformationKind::integerMap) {
                source = parseInteger64(trim(entry.source));
                target = parseInteger64(trim(entry.target));
            } else {
                source = itemValue(fromItems, entry.source);
                target = itemValue(toItems, entry.target);
            }
            // An entry that cannot be resolved stops the planning here instead of being left out
            // of the table, where its value would pass unmapped.
            if (!source || !target) {
                refuse(at(entry.line) + "the map entry " + entry.source + " -> " + entry.target +
                       " names no value of the connectors it joins");
            }
            map.emplace_back(*source, *target);
        }
        // Sorted by source, which the binary search in composed() depends on.
        std::sort(map.begin(), map.end());
        return map;
    }

    // `later` applied after `earlier`: a value neither maps passes unchanged.
    static ValueMap composed(const ValueMap& earlier, const ValueMap& later) {
        // Searching for the value paired with the smallest integer lands on the first pair with
        // that source, whatever its target is. A value without a pair is returned unchanged.
        auto lookUp = [](const ValueMap& map, std::int64_t value) {
            const auto found =
                std::lower_bound(map.begin(), map.end(), std::make_pair(value, INT64_MIN));
            return found != map.end() && found->first == value ? found->second : value;
        };
        ValueMap map;
        for (const auto& [source, target] : earlier) {
            map.emplace_back(source, lookUp(later, target));
        }
        // A value that the first map leaves alone still meets the second. With {1 -> 2} followed
        // by {2 -> 5, 3 -> 4}, the first loop gives 1 -> 5 and this one adds 2 -> 5 and 3 -> 4.
        for (const auto& entry : later) {
            if (std::none_of(earlier.begin(), earlier.end(),
                             [&](const auto& other) { return other.first == entry.first; })) {
                map.push_back(entry);
            }
        }
        std::sort(map.begin(), map.end());
        return map;
    }

    // The value path of a chain of connections, from the origin's unit to
    // the destination's: each connection converts units (unless it
    // suppresses the conversion), then transforms.
    ValuePath pathOf(const std::vector<const Edge*>& chain) {
        std::vector<Affine> steps;
        ValuePath path;
        bool mapped = false;
        // The unit that the value has at the current point of the chain. The chain must not be
        // empty and must run from the origin to the destination.
        ssp::UnitOf unit = unitOfKey(chain.front()->from);
        // A difference at either end (an FMU variable of relativeQuantity)
        // is converted by the units' factors alone.
        const Variable* origin = variableOf(chain.front()->from);
        const Variable* destination = variableOf(chain.back()->to);
        // One difference at either end decides for the whole chain, so that no connection in
        // between adds an offset.
        const bool difference = (origin != nullptr && origin->relativeQuantity) ||
                                (destination != nullptr && destination->relativeQuantity);
        for (const Edge* edge : chain) {
            const Connection& connection = *edge->connection;
            ssp::UnitOf next = unitOfKey(edge->to);
            // Keeps the last known unit across such a connector. In a chain from m through a
            // connector without a unit to mm, the conversion then happens on the second
            // connection.
            if (next.name.empty() && edge->to.owner != nullptr && variableOf(edge->to) == nullptr) {
                next = unit; // a system's connector without a unit passes the value on
            }
            // When the base of either unit is unknown there is no conversion and the number passes
            // as it is. Only known units of different dimensions are refused.
            if (!connection.suppressUnitConversion && unit.base && next.base &&
                unit.name != next.name) {
                if (!ssp::convertible(*unit.base, *next.base)) {
                    refuse(at(connection.line) + "the unit '" + unit.name +
                           "' cannot be converted to '" + next.name + "'");
                }
                const double offsetFrom = difference ? 0.0 : unit.base->offset;
                const double offsetTo = difference ? 0.0 : next.base->offset;
                // Two names for the same scale need no step. Leaving it out also keeps the list
                // short enough for the simple forms below.
                const bool same = unit.base->factor == next.base->factor && offsetFrom == offsetTo;
                if (!same) {
                    Affine step;
                    step.unit = true;
                    step.conversion = {true, unit.base->factor, offsetFrom, offsetTo,
                                       next.base->factor};
                    steps.push_back(step);
                }
            }
            // Also done when the conversion is suppressed: the number stays as it was, but counts
            // from here on as one in the unit of the connector it has reached.
            unit = next;
            const ssp::Transformation& transformation = connection.transformation;
            if (transformation.kind == TransformationKind::linear) {
                Affine step;
                step.a = transformation.factor;
                step.b = transformation.offset;
                steps.push_back(step);
            } else if (transformation.kind != TransformationKind::none) {
                const ValueMap map = mapOf(transformation, *edge);
                // A later map is applied to the results of the earlier ones, so the order of the
                // arguments matters.
                path.map = mapped ? composed(path.map, map) : map;
                mapped = true;
            }
        }
        // A ValuePath holds a unit conversion followed by a linear step. One step, or two in just
        // that order, can be stored as they are; every other sequence has to be merged.
        if (steps.size() == 1 && steps[0].unit) {
            path.unit = steps[0].conversion;
        } else if (steps.size() == 1) {
            path.linear = {true, steps[0].a, steps[0].b};
        } else if (steps.size() == 2 && steps[0].unit && !steps[1].unit) {
            path.unit = steps[0].conversion;
            path.linear = {true, steps[1].a, steps[1].b};
        } else if (!steps.empty()) {
            // A longer chain through nested systems: one affine map.
            double a = 1.0;
            double b = 0.0;
            for (const Affine& step : steps) {
                // A conversion (factorFrom * x + offsetFrom - offsetTo) / factorTo is the same as
                // a slope of factorFrom / factorTo and a constant of (offsetFrom - offsetTo) /
                // factorTo.
                const double stepA =
                    step.unit ? step.conversion.factorFrom / step.conversion.factorTo : step.a;
                const double stepB = step.unit
                                         ? (step.conversion.offsetFrom - step.conversion.offsetTo) /
                                               step.conversion.factorTo
                                         : step.b;
                // Puts the new step around the map so far. After 2x + 1, a step 3y + 4 gives a = 6
                // and b = 3 * 1 + 4 = 7; for x = 1 both ways give 13.
                a = stepA * a;
                b = stepA * b + stepB;
            }
            path.linear = {true, a, b};
        }
        return path;
    }

    // Each component input's source, followed back through the systems'
    // connectors: another component's output, or a connector of the root
    // system, which the input file feeds.
    void flatten() {
        const Element* root = &documents_.description.root;
        for (FlatComponent& component : components_) {
            for (const Connector& connector : component.element->connectors) {
                const Key destination{component.element, connector.name};
                // Nothing is connected here, so the input keeps its start value or takes a column
                // of the input file.
                if (!into_.count(destination)) {
                    continue;
                }
                std::vector<const Edge*> chain;
                Key key = destination;
                // Goes backwards and inserts at the front, so the chain ends up in the direction
                // of the data. The bound on its length ends the walk when connections form a ring;
                // otherwise it stops at the first connector that no connection ends at.
                while (into_.count(key) && chain.size() <= into_.size()) {
                    chain.insert(chain.begin(), &into_.at(key));
                    key = into_.at(key).from;
                }
                const Variable* input = variableOf(destination);
                if (input == nullptr) {
                    refuse(at(connector.line) + "the connector '" + connector.name + "' of '" +
                           component.path + "' is no variable of its FMU");
                }
                // Null when the chain begins at a system's connector or at a component that was
                // left out.
                FlatComponent* source = componentOf(key.owner);
                const Connector* origin = key.owner->findConnector(key.connector);
                // Branches off before the check for inputs, because these values are set as start
                // values and need not arrive at an input. The entry is stored under the connector
                // where the chain begins.
                if (source == nullptr && origin != nullptr &&
                    origin->kind == ConnectorKind::parameter) {
                    // A system's parameter: its bindings give the start values.
                    parameterTargets_[key].push_back({component.index, *input, pathOf(chain)});
                    continue;
                }
                if (input->causality != Causality::input) {
                    refuse(at(connector.line) + component.path + "." + connector.name +
                           ": cosim connects values into inputs only, not into a " +
                           toString(input->causality));
                }
                if (source != nullptr) {
                    const Variable* output = variableOf(key);
                    if (output == nullptr) {
                        refuse(at(chain.front()->connection->line) + "the connector '" +
                               key.connector + "' of '" + source->path +
                               "' is no variable of its FMU");
                    }
                    // Through system connectors without a type the ends may
                    // still differ.
                    if (ssp::valueTypeOf(output->type) != ssp::valueTypeOf(input->type)) {
                        refuse(at(chain.back()->connection->line) + source->path + "." +
                               output->name + " -> " + component.path + "." + input->name + ": " +
                               ssp::toString(ssp::valueTypeOf(output->type)) + " into " +
                               ssp::toString(ssp::valueTypeOf(input->type)) +
                               ": cosim converts no value between types");
                    }
                    SystemConnection connection;
                    connection.fromComponent = source->index;
                    connection.output = *output;
                    connection.toComponent = component.index;
                    connection.input = *input;
                    connection.path = pathOf(chain);
                    connection.name = source->path + "." + output->name + " -> " + component.path +
                                      "." + input->name;
                    // Numbered by the last connection of the chain, the one that ends at the
                    // input; the sort below uses this number. The name is only for display.
                    connections_.emplace_back(order_.at(chain.back()->connection),
                                              std::move(connection));
                } else if (key.owner == root) {
                    rootTargets_[key.connector].push_back({component.index, *input, pathOf(chain)});
                }
            }
        }
        // A system input without a type feeds inputs of one type, which is
        // its own.
        for (const auto& [name, targets] : rootTargets_) {
            const Connector* connector = root->findConnector(name);
            // The connector's declared type wins. Without one, the first target sets the type and
            // the others must agree; the list has at least one entry, since entries are created by
            // adding a target.
            const ValueType type = connector != nullptr && connector->type != ValueType::none
                                       ? connector->type
                                       : ssp::valueTypeOf(targets.front().input.type);
            for (const SystemInput::Target& target : targets) {
                if (ssp::valueTypeOf(target.input.type) != type) {
                    refuse(at(connector != nullptr ? connector->line : 0) + "the system input '" +
                           name + "' feeds " + plan_.components[target.component].name + "." +
                           target.input.name + ", of another type than " + ssp::toString(type) +
                           ": cosim converts no value between types");
                }
            }
        }
        // In the document order of the connections that end at the inputs.
        std::stable_sort(connections_.begin(), connections_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [connection, planned] : connections_) {
            plan_.connections.push_back(std::move(planned));
        }
    }

    // Position of each connection in the walk of connect(), kept because the flattening visits
    // components and not connections.
    std::map<const Connection*, std::size_t> order_;
    std::vector<std::pair<std::size_t, SystemConnection>> connections_;
    // Keyed by the name of the root system's connector, so that a column of the input file can be
    // looked up directly.
    std::map<std::string, std::vector<SystemInput::Target>> rootTargets_;
    // The variables each system's parameter connector feeds.
    std::map<Key, std::vector<SystemInput::Target>> parameterTargets_;

    // ---- the input file

    static VariableType variableTypeOf(ValueType type) {
        switch (type) {
        case ValueType::integer:
            return VariableType::Int32;
        case ValueType::boolean:
            return VariableType::Boolean;
        case ValueType::string:
            return VariableType::String;
        case ValueType::enumeration:
            return VariableType::Enumeration;
        // Covers Real and also a connector without a type; for the latter, bindInputFile() takes
        // the type of the first target instead.
        default:
            return VariableType::Float64;
        }
    }

    void bindInputFile(std::optional<InputTable> table) {
        const Element& root = documents_.description.root;
        std::set<std::string> columns;
        if (table) {
            columns.insert(table->names.begin(), table->names.end());
        }
        // Done before the return below, so that the note also appears when there is no input file
        // at all. It reports and does not refuse.
        for (const auto& [name, targets] : rootTargets_) {
            if (!columns.count(name)) {
                plan_.run.notes.push_back("the system input '" + name +
                                          "' has no column in an input file: the inputs it "
                                          "feeds keep their start values");
            }
        }
        if (!table) {
            return;
        }
        ModelDescription inputs; // the columns as the variables they feed
        for (const std::string& column : table->names) {
            SystemInput input;
            input.column = column;
            const Connector* connector = root.findConnector(column);
            // A column that names an input of the root system takes precedence; any other column
            // must name a component's variable. A system input that feeds nothing is accepted with
            // an empty target list.
            if (connector != nullptr && connector->kind == ConnectorKind::input) {
                const auto found = rootTargets_.find(column);
                if (found != rootTargets_.end()) {
                    input.targets = found->second;
                }
                input.variable.type = variableTypeOf(connector->type);
                if (connector->type == ValueType::none && !input.targets.empty()) {
                    input.variable.type = input.targets.front().input.type;
                }
            } else {
                const auto [component, variable] =
                    resolveName(column, options_.inputFile.value_or("the input file") + ": column");
                if (variable->causality != Causality::input) {
                    refuse(options_.inputFile.value_or("the input file") + ": the column " +
                           column + " names no input");
                }
                // An input has one source: without this test, both a connection and the column
                // would set the same variable.
                if (into_.count(Key{component->element, variable->name})) {
                    refuse(options_.inputFile.value_or("the input file") + ": the column " +
                           column + " names an input that a connection feeds already");
                }
                input.targets.push_back({component->index, *variable, ValuePath{}});
                input.variable = *variable;
                // The temporary description holds no types otherwise, and the copied variable
                // refers to its type by name.
                if (const SimpleType* type =
                        component->description->findType(variable->declaredType)) {
                    inputs.types.push_back(*type);
                }
            }
            // The column counts as continuous only if every input it feeds is continuous; a single
            // discrete one, or no target at all, makes it discrete.
            bool continuous = !input.targets.empty();
            for (const SystemInput::Target& target : input.targets) {
                continuous = continuous && target.input.variability == Variability::continuous;
            }
            input.variable.name = column;
            input.variable.causality = Causality::input;
            input.variable.variability =
                continuous ? Variability::continuous : Variability::discrete;
            // The reference is the position the input is about to get in plan_.inputs. It leads
            // from a bound variable back to its targets, so it has to be taken before the
            // push_back below.
            input.variable.valueReference = static_cast<fmi2ValueReference>(plan_.inputs.size());
            inputs.variables.push_back(input.variable);
            plan_.inputs.push_back(std::move(input));
        }
        // Checks the table against the made-up description, so the rules for a single FMU's input
        // file also apply to a system's.
        Result<std::vector<Variable>> bound = bindInputs(*table, inputs, options_.allowNonFinite);
        if (!bound) {
            refuse(options_.inputFile.value_or("the input file") + ": " + bound.error());
        }
        plan_.run.inputs = std::move(*bound);
        // The table may be moved only after bindInputs() has read it, and the change times are
        // therefore computed from the plan's own copy.
        plan_.run.inputTable = std::move(*table);
        plan_.run.inputChanges = inputChangeTimes(plan_.run.inputTable, plan_.run.inputs);
    }
};

void collectNamed(const Element& system, const std::string& path,
                  const std::vector<const ModelDescription*>& descriptions,
                  std::vector<NamedComponent>& named) {
    // Follows the same order and leaves out the same components as Planner::collect(). The two
    // have to stay in step, or names would resolve differently outside the planner.
    for (const Element& element : system.elements) {
        const std::string name = path.empty() ? element.name : path + "." + element.name;
        if (element.kind == ElementKind::system) {
            collectNamed(element, name, descriptions, named);
        } else if (element.kind == ElementKind::component && element.fmu < descriptions.size() &&
                   descriptions[element.fmu] != nullptr) {
            named.push_back({name, descriptions[element.fmu]});
        }
    }
}

} // namespace

// Gives callers the component names without making a plan, for use with findComponentVariable().
std::vector<NamedComponent>
namedComponents(const ssp::SystemDocuments& documents,
                const std::vector<const ModelDescription*>& descriptions) {
    std::vector<NamedComponent> named;
    collectNamed(documents.description.root, "", descriptions, named);
    return named;
}

// Tries every component whose path is a prefix of the name and accepts only a single hit. Both
// paths and variable names may contain dots, so the place of the split is not known beforehand.
Result<ComponentVariable> findComponentVariable(const std::vector<NamedComponent>& components,
                                                const std::string& name) {
    std::vector<ComponentVariable> found;
    // The number of components stands for "none yet", as no valid index can equal it.
    std::size_t longest = components.size();
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& path = components[i].path;
        if (name.size() > path.size() + 1 && name.compare(0, path.size(), path) == 0 &&
            name[path.size()] == '.') {
            // Remembers the longest matching path even if the variable is not found there, so that
            // the error can speak about the most specific component.
            if (longest == components.size() || path.size() > components[longest].path.size()) {
                longest = i;
            }
            if (const Variable* variable =
                    components[i].description->find(name.substr(path.size() + 1))) {
                found.push_back({i, variable});
            }
        }
    }
    // With components "a" and "a.b", the name "a.b.x" can mean "b.x" in the first or "x" in the
    // second. If both exist it is refused and not decided by length; the message gives the first
    // two meanings.
    if (found.size() > 1) {
        return fail("the name means both " + components[found[0].component].path + "." +
                    found[0].variable->name + " and " + components[found[1].component].path + "." +
                    found[1].variable->name);
    }
    if (found.empty()) {
        if (longest == components.size()) {
            return fail("no component of the system is named by the part before a '.'");
        }
        const NamedComponent& component = components[longest];
        // The substring is valid because this component was chosen only after its path and a dot
        // were found at the start of the name.
        return fail("the component '" + component.path + "': " +
                    component.description->whyNotFound(name.substr(component.path.size() + 1)));
    }
    return found.front();
}

Result<SystemPlan> makeSystemPlan(const Options& options, const ssp::SystemDocuments& documents,
                                  const std::vector<const ModelDescription*>& descriptions,
                                  std::optional<InputTable> inputTable) {
    if (options.recordEvents) {
        return fail("--record-events is for single FMUs: a system's run writes a row at each "
                    "output point only");
    }
    // The planner lives only for this expression, which is why it can hold references to the
    // arguments.
    return Planner(options, documents, descriptions).make(std::move(inputTable));
}

} // namespace cosim
