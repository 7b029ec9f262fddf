#include "simulation/cosimulation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/numbers.h"
#include "plan/arrays.h"
#include "plan/input_table.h"
#include "simulation/progress.h"
#include "simulation/run_parts.h"
#include "simulation/step_pool.h"
#include "simulation/value_path.h"

namespace cosim {

namespace {

// The input file's values at the times the run asks for. Its look-ups share
// one cursor, as a run's times only grow.
class PlanInputs final : public InputSource {
  public:
    PlanInputs(const Plan& plan, double slack)
        : table_(plan.inputTable), variables_(plan.inputs), changes_(plan.inputChanges),
          slack_(slack) {}

    bool empty() const { return table_.rows.empty(); }

    const std::vector<Variable>& variables() const override { return variables_; }
    ValuesIn valuesAt(double time) override {
        const std::size_t row = inputValuesAt(table_, variables_, time, slack_, values_, cursor_);
        return {values_, &table_.rows[row].texts, &table_.rows[row].bytes};
    }
    double nextJumpAfter(double time) const override {
        const auto next = std::upper_bound(changes_.begin(), changes_.end(), time);
        return next == changes_.end() ? std::numeric_limits<double>::infinity() : *next;
    }

  private:
    const InputTable& table_;
    const std::vector<Variable>& variables_;
    const std::vector<double>& changes_;
    const double slack_;
    std::vector<Value> values_;
    InputCursor cursor_;
};

// A component's start values as every run sets them: the structural
// parameters alone in Configuration Mode, then those set before the entry
// into initialization and those set in it, each kind of variable where the
// FMI versions allow it.
class StartValues {
  public:
    StartValues(Component& component, const Plan& plan)
        : structural_(component, plan.structural), before_(component, plan.startBefore),
          inInitialization_(component, plan.startInInitialization),
          configured_(!plan.structural.empty()) {}

    // From instantiation into Initialization Mode, the values set.
    void enterInitialization(Component& component, const Experiment& experiment) const {
        component.instantiate();
        if (configured_) {
            component.enterConfigurationMode();
            structural_.setInto(component);
            component.exitConfigurationMode();
        }
        component.setupExperiment(experiment);
        before_.setInto(component);
        component.enterInitializationMode();
        inInitialization_.setInto(component);
    }

  private:
    struct Prepared {
        Prepared(Component& component, const std::vector<StartValue>& starts)
            : set(component.prepare(variablesOf(starts), countsOf(starts))),
              numbers(valuesOf(starts)), texts(textsOf(starts)), bytes(bytesOf(starts)) {}
        void setInto(Component& component) const { component.set(set, {numbers, &texts, &bytes}); }

        ValueSet set;
        std::vector<Value> numbers;
        std::vector<std::string> texts;
        std::vector<Bytes> bytes;
    };

    const Prepared structural_;
    const Prepared before_;
    const Prepared inInitialization_;
    const bool configured_;
};

// The rows of outputs that go into the sink, each at the time the run has
// reached; and what the loop offers a component inside its step.
class Rows final : public StepObserver {
  public:
    Rows(Component& component, const ColumnReads& reads, ValueSet outputs, OutputSink& sink,
         RunOutcome& outcome, const RunControl& control, Progress* progress)
        : component_(component), reads_(reads), outputs_(outputs), sink_(sink), outcome_(outcome),
          control_(control), progress_(progress) {}

    void write(double time) {
        if (reads_.picks.empty()) {
            component_.get(outputs_, values_);
        } else {
            component_.get(outputs_, read_);
            pickColumns(reads_, read_, values_);
        }
        sink_.row(time, values_);
        outcome_.timeReached = time;
        last_ = time;
    }
    // The time of the last row; NaN before the first.
    double last() const { return last_; }

    void extraRow(double time) override { write(time); }
    void reached(double time) override {
        checkInterruption(control_, time);
        if (progress_ != nullptr) {
            progress_->update(time);
        }
    }

  private:
    Component& component_;
    const ColumnReads& reads_;
    const ValueSet outputs_;
    OutputSink& sink_;
    RunOutcome& outcome_;
    const RunControl& control_;
    Progress* const progress_;
    OutputValues read_; // the arrays whole, when only some of their elements are columns
    OutputValues values_;
    double last_ = std::nan("");
};

// The steps of a run over its time grid, for one FMU and for a system
// alike: from each communication point to the next, the step split where
// the inputs jump, with a row at each output point, at the last point and
// where a step ended early. `step(from, size, to)` makes one communication
// step and gives the time it reached (before `to` when the FMU returned
// early), or nullopt when the run has ended there, its end written;
// `row(time)` writes a row. The row at the start is the caller's. False
// when the run ended before the stop time.
template <class Step, class Row>
bool stepOverGrid(const TimeGrid& grid, std::uint64_t every, InputChanges& changes,
                  const RunControl& control, Progress* progress, Step&& step, Row&& row) {
    // `time` is point n, or lies between it and the next after an early
    // return, which gets a row of its own.
    double time = grid.start;
    // Steps to the next row, counted down rather than divided out each step.
    std::uint64_t untilRow = every;
    for (std::uint64_t n = 0; n < grid.steps;) {
        checkInterruption(control, time);
        const double next = grid.point(n + 1);
        double reached = time;
        bool early = false;
        // A jump of the inputs between this point and the next ends a step
        // there.
        while (const std::optional<double> at = changes.between(reached, next)) {
            const std::optional<double> end = step(reached, *at - reached, *at);
            if (!end) {
                return false;
            }
            reached = *end;
            if (reached < *at) {
                early = true;
                break;
            }
            changes.take();
        }
        if (!early) {
            // From point n this is grid.step(n), the difference of the points.
            const std::optional<double> end = step(reached, next - reached, next);
            if (!end) {
                return false;
            }
            reached = *end;
            early = reached < next;
        }
        time = reached;
        if (early) {
            row(time);
        } else {
            ++n;
            const bool rowDue = --untilRow == 0;
            if (rowDue) {
                untilRow = every;
            }
            if (rowDue || n == grid.steps) {
                row(time);
            }
        }
        if (progress != nullptr) {
            progress->update(time);
        }
    }
    return true;
}

// The run of one component; throws Failure, which becomes the outcome.
void runOne(Component& component, const Plan& plan, OutputSink& sink, const RunControl& control,
            RunOutcome& outcome) {
    const TimeGrid& grid = plan.grid;
    // A row lying a billionth of an interval past a point counts at it.
    const double slack = grid.interval * 1e-9;
    const StartValues start(component, plan);
    const ColumnReads outputReads = readsOf(plan.outputs);
    const ValueSet outputs = component.prepare(outputReads.variables, outputReads.counts);
    // The input file's columns hold each array's elements together, in
    // order (bindInputs), so that its values are the set's as they stand.
    const ColumnReads inputReads = readsOf(plan.inputs);
    if (!inputReads.picks.empty()) {
        throw Failure("the input columns of an array are not together and in order");
    }
    const ValueSet inputSet = component.prepare(inputReads.variables, inputReads.counts);
    const bool sampled = component.samplesInputs();
    // A component that samples its inputs inside a step gets each at its
    // time exactly, no row counted as reached early.
    PlanInputs inputs(plan, sampled ? 0.0 : slack);
    std::optional<Progress> progress;
    if (control.progress) {
        progress.emplace(grid.start, grid.stop);
    }
    Rows rows(component, outputReads, outputs, sink, outcome, control,
              progress ? &*progress : nullptr);
    component.setObserver(rows);
    if (sampled && !inputs.empty()) {
        component.setInputSource(inputs);
    }
    auto setInputs = [&](double time) {
        if (!inputs.empty()) {
            component.set(inputSet, inputs.valuesAt(time));
        }
    };

    start.enterInitialization(component, {plan.tolerance, grid.start, grid.stop});
    setInputs(grid.start);
    component.exitInitializationMode();
    if (component.inputsAgainAfterInitialization()) {
        setInputs(grid.start);
    }
    sink.header(plan.outputs);

    // The FMU ended the simulation at `end`: its last row, and the end.
    auto endedByFmu = [&](double end) {
        if (std::isfinite(end) && end != rows.last()) {
            rows.write(end);
        }
        component.terminate();
        sink.finish();
        outcome.end = RunEnd::endedByFmu;
        outcome.message = component.endedMessage(end);
    };
    // One communication step: the time reached, or nullopt when the FMU has
    // ended the simulation.
    auto step = [&](double from, double size, double to) -> std::optional<double> {
        const StepResult result = component.step({from, size, to});
        switch (result.end) {
        case StepEnd::complete:
            return to;
        case StepEnd::returnedEarly:
            return result.reached < to - slack ? result.reached : to;
        case StepEnd::endedByFmu:
            break;
        }
        endedByFmu(result.reached);
        return std::nullopt;
    };

    // Outputs first: FMI 3.0 lets no one read a value after setting one
    // before the next step, so a row is read before the inputs of the step
    // from it are set.
    rows.write(grid.start);
    if (component.endedInInitialization()) {
        return endedByFmu(grid.start);
    }
    // A component that samples its inputs stops at their jumps itself.
    const std::vector<double> none;
    InputChanges changes(sampled ? none : plan.inputChanges, component.variableStepSize(), control,
                         slack);
    const std::uint64_t every = std::max<std::uint64_t>(plan.stepsPerRow, 1);
    const auto inputsAndStep = [&](double from, double size, double to) {
        if (!sampled) {
            setInputs(from);
        }
        return step(from, size, to);
    };
    if (!stepOverGrid(grid, every, changes, control, progress ? &*progress : nullptr, inputsAndStep,
                      [&](double time) { rows.write(time); })) {
        return;
    }
    component.terminate();
    sink.finish();
    outcome.end = RunEnd::stopTime;
}

} // namespace

RunOutcome coSimulate(const System& system, const Plan& plan, OutputSink& sink,
                      const RunControl& control) {
    return runGuarded(plan, [&](RunOutcome& outcome) {
        if (system.components.size() != 1) {
            throw Failure("cosim runs one FMU at a time");
        }
        runOne(*system.components.front(), plan, sink, control, outcome);
    });
}

// The run of a system, below: its components, the links that carry values
// into their inputs, and the loop over the communication points.

namespace {

// Where an input's value comes from: an output of a component, read into
// its row of values, or a column of the system's input file.
struct Link {
    bool fromFile = false;
    std::size_t source = 0; // the component, when not from the file
    std::size_t slot = 0;   // in the source's values, or the file's column
    std::size_t target = 0; // in the target's input values
    VariableType fromType = VariableType::Float64;
    VariableType toType = VariableType::Float64;
    Carried carried = Carried::real;
    // The value passes as it is: one type at both ends and nothing on the
    // path, as on most connections.
    bool direct = false;
    // A Float64 into a Float64, through the path's conversion and
    // transformation.
    bool real64 = false;
    const ValuePath* path = nullptr;
    const std::string* name = nullptr; // the connection, for messages
};

// A component of the system with what the loop keeps of it, what each step
// touches first.
struct Member {
    std::unique_ptr<Component> component;
    // Its inputs that connections or the input file set, in one set, and
    // where their values come from.
    std::vector<Link> links;
    std::vector<Value> inputValues;
    ValueSet inputs = 0;
    // Read at every communication point: the columns first, then the
    // outputs that only connections need.
    ValueSet reads = 0;
    // The values at the point reached and at the next, which a step of
    // the components on several threads writes while the others read.
    OutputValues values[2];
    // The inputs and reads of every step.
    StepExchange exchange;
    StepResult result;
    std::exception_ptr error;
    bool textInputs = false;
    std::vector<std::string> inputTexts;

    const SystemComponent* planned = nullptr; // its part of the system plan
    unsigned worker = 0;
    std::vector<Variable> readVariables; // each array whole
    std::vector<std::size_t> readCounts; // the values of each
    // Where each column's value stands among those read.
    std::vector<std::size_t> columnSlots;
    std::vector<std::size_t> sources; // the components its links read, each once
    std::vector<Variable> inputVariables;
};

// The system's input file: each column with the connector it feeds, held
// or interpolated as every input it reaches allows.
struct FileInputs {
    const InputTable* table = nullptr;
    std::vector<Variable> columns;
    std::vector<double> changes;
    std::vector<Value> values;
    const std::vector<std::string>* texts = nullptr;
    InputCursor cursor;

    // Whether every column is held: then the values stay those of one row
    // from its time until the next row's, and are looked up only there.
    bool held = false;
    double heldFrom = 0.0;
    double heldUntil = -std::numeric_limits<double>::infinity();

    bool empty() const { return table == nullptr || table->rows.empty(); }
    void at(double time, double slack) {
        if (empty() || (time + slack >= heldFrom && time + slack < heldUntil)) {
            return;
        }
        const std::size_t row = inputValuesAt(*table, columns, time, slack, values, cursor);
        texts = &table->rows[row].texts;
        if (held) {
            const std::vector<InputRow>& rows = table->rows;
            const bool reached = rows[row].time <= time + slack;
            heldFrom = reached ? rows[row].time : -std::numeric_limits<double>::infinity();
            heldUntil = !reached                ? rows[row].time
                        : row + 1 < rows.size() ? rows[row + 1].time
                                                : std::numeric_limits<double>::infinity();
        }
    }
};

// What a component offers the loop inside a step: only the check for an
// interruption, which may come from any thread; the progress is the loop's.
class SystemObserver final : public StepObserver {
  public:
    explicit SystemObserver(const RunControl& control) : control_(control) {}
    void extraRow(double) override {}
    void reached(double time) override { checkInterruption(control_, time); }

  private:
    const RunControl& control_;
};

class SystemLoop {
  public:
    SystemLoop(const SystemPlan& plan, const MakeComponent& make, OutputSink& sink,
               const RunControl& control, RunOutcome& outcome)
        : plan_(plan), make_(make), sink_(sink), control_(control), outcome_(outcome),
          observer_(control),
          pool_(
              plan.algorithm == MasterAlgorithm::jacobi
                  ? static_cast<unsigned>(std::min<std::size_t>(
                        std::max(plan.jobs, 1u), std::max<std::size_t>(plan.components.size(), 1)))
                  : 1u),
          slack_(plan.run.grid.interval * 1e-9) {}

    // Every component terminated or not, each is freed on its own thread,
    // the last first.
    ~SystemLoop() {
        for (std::size_t i = members_.size(); i-- > 0;) {
            Member& member = members_[i];
            try {
                onThread(member, [&] { member.component.reset(); });
            } catch (...) { // nothing more to be done for it
            }
        }
    }

    void run();

  private:
    void lay();
    void layLinks();
    void initialize();
    void propagate();
    void gather(Member& member, unsigned buffer);
    void carryAlong(Member& member, const Link& link, unsigned buffer);
    void read(Member& member, unsigned buffer) {
        member.component->get(member.reads, member.values[buffer]);
    }
    void setInputs(Member& member) {
        member.component->set(
            member.inputs, {member.inputValues, member.textInputs ? &member.inputTexts : nullptr});
    }
    // One communication step for every component from `from` to `to`;
    // false when one of them ended the simulation, which then has ended.
    bool exchangeAndStep(double from, double size, double to);
    // The step's failures and ends, when a member did not complete it.
    __attribute__((noinline, cold)) bool afterUnusualStep(double from, double to);
    void stepMember(Member& member, const StepRequest& request, unsigned from, unsigned into);
    static void jacobiTask(void* context, unsigned worker);
    void checkStepErrors(double from);
    void writeRow(double time);
    // Terminates every component, finishes the output and says how the
    // run ended.
    void finish(RunEnd end, std::string message = {});
    std::string nameOf(const Member& member) const { return member.planned->name; }

    // Runs `call` on the thread of the member's component; a failure comes
    // back as what it threw, or led by the component's name by namedCall.
    template <class Call> void onThread(Member& member, Call&& call);
    template <class Call> void namedCall(Member& member, Call&& call);

    const SystemPlan& plan_;
    const MakeComponent& make_;
    OutputSink& sink_;
    const RunControl& control_;
    RunOutcome& outcome_;
    SystemObserver observer_;
    StepPool pool_;
    const double slack_;
    std::vector<Member> members_;
    std::vector<std::vector<std::size_t>> byWorker_; // the members of each worker
    FileInputs file_;
    std::vector<Variable> columns_;
    OutputValues row_;
    unsigned current_ = 0; // the buffer of values at the point reached
    // Whether a member failed or did not complete its step; the pool's
    // barrier orders it before the look after the step.
    std::atomic<bool> unusual_{false};
    // The step the workers take now.
    StepRequest request_;
};

template <class Call> void SystemLoop::onThread(Member& member, Call&& call) {
    using Held = std::remove_reference_t<Call>;
    struct Context {
        Held* call;
        std::exception_ptr error;
    } held{&call, nullptr};
    pool_.runOn(
        member.worker,
        [](void* c, unsigned) {
            Context& context = *static_cast<Context*>(c);
            try {
                (*context.call)();
            } catch (...) {
                context.error = std::current_exception();
            }
        },
        &held);
    if (held.error) {
        std::rethrow_exception(held.error);
    }
}

// Throws Failure: "<component>: <what it threw>", with `when` after the name.
[[noreturn]] void failWith(const std::exception_ptr& error, const std::string& name,
                           const std::string& when) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        throw Failure(name + when + ": " + failure.what());
    }
}

template <class Call> void SystemLoop::namedCall(Member& member, Call&& call) {
    try {
        onThread(member, call);
    } catch (const Failure& failure) {
        throw Failure(member.planned->name + ": " + failure.what());
    }
}

void SystemLoop::lay() {
    const std::size_t count = plan_.components.size();
    members_.resize(count);
    byWorker_.resize(pool_.workers());
    for (std::size_t i = 0; i < count; ++i) {
        Member& member = members_[i];
        member.planned = &plan_.components[i];
        member.worker = static_cast<unsigned>(i % pool_.workers());
        byWorker_[member.worker].push_back(i);
        // The columns as the FMU reads them: arrays whole.
        const ColumnReads reads = readsOf(member.planned->plan.outputs);
        member.readVariables = reads.variables;
        member.readCounts = reads.counts;
        member.columnSlots = reads.picks;
        if (member.columnSlots.empty()) {
            for (std::size_t k = 0; k < member.planned->plan.outputs.size(); ++k) {
                member.columnSlots.push_back(k);
            }
        }
    }
    columns_ = systemColumns(plan_);
    layLinks();
}

// Where the scalar `variable` stands among the values the member reads,
// added to them when it is not read yet.
std::size_t slotOf(Member& member, const Variable& variable) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < member.readVariables.size(); ++k) {
        if (member.readCounts[k] == 1 && member.readVariables[k].name == variable.name) {
            return at;
        }
        at += member.readCounts[k];
    }
    member.readVariables.push_back(variable);
    member.readCounts.push_back(1);
    return at;
}

// Connections join scalars: SSP has no connectors of arrays.
void refuseArray(const Variable& variable, const std::string& connection) {
    if (variable.element || valueCount(variable) != 1) {
        throw Failure(connection + ": " + variable.name +
                      " is (of) an array, and connections carry single values");
    }
}

void SystemLoop::layLinks() {
    auto linkInto = [&](Member& target, const Variable& input, Link link) {
        for (const Variable& taken : target.inputVariables) {
            if (taken.name == input.name) {
                throw Failure(target.planned->name + "." + input.name +
                              " is given a value by two connections");
            }
        }
        const Result<Carried> carried = carriedBetween(link.fromType, input.type);
        if (!carried) {
            throw Failure(*link.name + ": " + carried.error());
        }
        link.carried = *carried;
        link.toType = input.type;
        link.direct = link.carried != Carried::text && link.fromType == link.toType &&
                      !link.path->unit.active && !link.path->linear.active &&
                      link.path->map.empty();
        link.real64 = link.carried == Carried::real && link.fromType == VariableType::Float64 &&
                      link.toType == VariableType::Float64;
        link.target = target.inputVariables.size();
        target.inputVariables.push_back(input);
        target.textInputs |= link.carried == Carried::text;
        target.links.push_back(link);
    };
    for (const SystemConnection& connection : plan_.connections) {
        if (connection.fromComponent >= members_.size() ||
            connection.toComponent >= members_.size()) {
            throw Failure(connection.name + ": no such component");
        }
        refuseArray(connection.output, connection.name);
        refuseArray(connection.input, connection.name);
        Member& source = members_[connection.fromComponent];
        Link link;
        link.source = connection.fromComponent;
        link.slot = slotOf(source, connection.output);
        link.fromType = connection.output.type;
        link.path = &connection.path;
        link.name = &connection.name;
        linkInto(members_[connection.toComponent], connection.input, link);
    }
    // The input file: each column that names an input of the system.
    const InputTable& table = plan_.run.inputTable;
    if (!table.rows.empty()) {
        file_.table = &table;
        file_.columns.resize(table.names.size());
        std::vector<bool> named(table.names.size(), false);
        for (const SystemInput& input : plan_.inputs) {
            const auto column = std::find(table.names.begin(), table.names.end(), input.column);
            if (column == table.names.end()) {
                continue;
            }
            const std::size_t c = static_cast<std::size_t>(column - table.names.begin());
            Variable variable = input.variable;
            // Interpolated only when every input it reaches is continuous.
            for (const SystemInput::Target& target : input.targets) {
                if (target.input.variability != Variability::continuous) {
                    variable.variability = Variability::discrete;
                }
            }
            file_.columns[c] = variable;
            named[c] = true;
            for (const SystemInput::Target& target : input.targets) {
                if (target.component >= members_.size()) {
                    throw Failure(input.column + ": no such component");
                }
                refuseArray(target.input, input.column);
                Link link;
                link.fromFile = true;
                link.slot = c;
                link.fromType = variable.type;
                link.path = &target.path;
                link.name = &input.column;
                linkInto(members_[target.component], target.input, link);
            }
        }
        for (std::size_t c = 0; c < named.size(); ++c) {
            if (!named[c]) {
                throw Failure("the input file's column " + table.names[c] +
                              " names no input of the system");
            }
        }
        file_.changes = inputChangeTimes(table, file_.columns);
        file_.held = std::none_of(file_.columns.begin(), file_.columns.end(),
                                  [](const Variable& column) { return interpolated(column); });
    }
    for (const SystemInput& input : plan_.inputs) {
        if (file_.table == nullptr) {
            say(control_, "note: ",
                "no input file gives the system input " + input.column +
                    " values, so the inputs it feeds keep their start values");
        } else if (std::find(table.names.begin(), table.names.end(), input.column) ==
                   table.names.end()) {
            say(control_, "note: ",
                "the input file has no column " + input.column +
                    ", so the inputs it feeds keep their start values");
        }
    }
    for (Member& member : members_) {
        member.inputValues.assign(member.inputVariables.size(), Value{});
        member.inputTexts.assign(member.textInputs ? member.inputVariables.size() : 0,
                                 std::string());
        for (const Link& link : member.links) {
            if (!link.fromFile && std::find(member.sources.begin(), member.sources.end(),
                                            link.source) == member.sources.end()) {
                member.sources.push_back(link.source);
            }
        }
    }
}

// Every input of the member from the values in `buffer` and the file's.
void SystemLoop::gather(Member& member, unsigned buffer) {
    for (const Link& link : member.links) {
        if (link.direct) {
            member.inputValues[link.target] =
                link.fromFile ? file_.values[link.slot]
                              : members_[link.source].values[buffer].numbers[link.slot];
            continue;
        }
        if (link.real64) {
            const double v = link.fromFile
                                 ? file_.values[link.slot].Float64
                                 : members_[link.source].values[buffer].numbers[link.slot].Float64;
            member.inputValues[link.target].Float64 = carryReal(*link.path, v);
            continue;
        }
        carryAlong(member, link, buffer);
    }
}

// One input of the member through the general value path, apart from the
// loop over the links so that the loop stays small.
void SystemLoop::carryAlong(Member& member, const Link& link, unsigned buffer) {
    Value value{};
    const std::string* text = nullptr;
    if (link.fromFile) {
        value = file_.values[link.slot];
        text = link.carried == Carried::text ? &(*file_.texts)[link.slot] : nullptr;
    } else {
        const OutputValues& source = members_[link.source].values[buffer];
        value = source.numbers[link.slot];
        text = link.carried == Carried::text ? &source.texts[link.slot] : nullptr;
    }
    if (text != nullptr) {
        member.inputTexts[link.target].assign(*text);
        return;
    }
    const std::optional<Value> carried =
        carry(*link.path, link.carried, link.fromType, link.toType, value);
    if (!carried) {
        throw Failure("the value " + formatValue(link.fromType, value) + " on " + *link.name +
                      " lies outside the range of " + member.planned->name + "." +
                      member.inputVariables[link.target].name + ", of type " +
                      fmi3Name(link.toType));
    }
    member.inputValues[link.target] = *carried;
}

void SystemLoop::initialize() {
    const TimeGrid& grid = plan_.run.grid;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& member = members_[i];
        const Plan& plan = member.planned->plan;
        namedCall(member, [&] {
            member.component = make_(i);
            Component& component = *member.component;
            component.setObserver(observer_);
            const StartValues start(component, plan);
            member.reads = component.prepare(member.readVariables, member.readCounts);
            if (!member.links.empty()) {
                member.inputs = component.prepare(member.inputVariables);
            }
            member.exchange = {member.inputs, member.links.empty() ? nullptr : &member.inputValues,
                               member.textInputs ? &member.inputTexts : nullptr, member.reads};
            start.enterInitialization(
                component,
                {plan.tolerance ? plan.tolerance : plan_.run.tolerance, grid.start, grid.stop});
        });
    }
    // FMI 1.0 components initialize first: they are read only after it.
    for (Member& member : members_) {
        if (member.component->initializesOnExit()) {
            namedCall(member, [&] { member.component->exitInitializationMode(); });
        }
    }
    file_.at(grid.start, slack_);
    propagate();
    for (Member& member : members_) {
        namedCall(member, [&] {
            if (!member.component->initializesOnExit()) {
                member.component->exitInitializationMode();
            }
            // An FMU may overwrite its inputs while it initializes: they are
            // set again, to the values the propagation settled on.
            if (!member.links.empty() && member.component->inputsAgainAfterInitialization()) {
                setInputs(member);
            }
        });
    }
    for (Member& member : members_) {
        namedCall(member, [&] { read(member, current_); });
    }
}

// Passes over the components in element order, each setting its inputs
// from their sources as they read then, until a pass sets what the one
// before it did.
void SystemLoop::propagate() {
    constexpr int passes = 10;
    std::vector<std::vector<Value>> previous(members_.size());
    std::vector<std::vector<std::string>> previousTexts(members_.size());
    std::vector<std::string> changing;
    for (int pass = 1; pass <= passes; ++pass) {
        changing.clear();
        for (Member& member : members_) {
            if (member.links.empty()) {
                continue;
            }
            for (std::size_t source : member.sources) {
                Member& from = members_[source];
                namedCall(from, [&] { read(from, current_); });
            }
            gather(member, current_);
            namedCall(member, [&] { setInputs(member); });
            const std::size_t m = static_cast<std::size_t>(&member - members_.data());
            for (std::size_t k = 0; k < member.inputValues.size(); ++k) {
                const bool same =
                    pass > 1 &&
                    std::memcmp(&previous[m][k], &member.inputValues[k], sizeof(Value)) == 0 &&
                    (!member.textInputs || previousTexts[m][k] == member.inputTexts[k]);
                if (!same) {
                    changing.push_back(member.planned->name + "." + member.inputVariables[k].name);
                }
            }
            previous[m] = member.inputValues;
            previousTexts[m] = member.inputTexts;
        }
        if (changing.empty()) {
            return;
        }
    }
    std::string list;
    for (const std::string& name : changing) {
        list += (list.empty() ? "" : ", ") + name;
    }
    say(control_, "warning: ",
        "the initial values did not settle in " + std::to_string(passes) +
            " passes over the connections; still changing: " + list);
}

void SystemLoop::writeRow(double time) {
    std::size_t at = 0;
    for (const Member& member : members_) {
        const OutputValues& values = member.values[current_];
        for (const std::size_t slot : member.columnSlots) {
            row_.numbers[at] = values.numbers[slot];
            if (!row_.texts.empty() && !values.texts.empty()) {
                row_.texts[at] = values.texts[slot];
            }
            if (!row_.bytes.empty() && !values.bytes.empty()) {
                row_.bytes[at] = values.bytes[slot];
            }
            ++at;
        }
    }
    sink_.row(time, row_);
    outcome_.timeReached = time;
}

void SystemLoop::stepMember(Member& member, const StepRequest& request, unsigned from,
                            unsigned into) {
    try {
        if (!member.links.empty()) {
            gather(member, from);
        }
        member.result = member.component->stepWith(member.exchange, request, member.values[into]);
        if (member.result.end != StepEnd::complete) {
            unusual_.store(true, std::memory_order_relaxed);
        }
    } catch (...) {
        member.error = std::current_exception();
        unusual_.store(true, std::memory_order_relaxed);
    }
}

void SystemLoop::jacobiTask(void* context, unsigned worker) {
    SystemLoop& loop = *static_cast<SystemLoop*>(context);
    const unsigned from = loop.current_;
    for (std::size_t i : loop.byWorker_[worker]) {
        loop.stepMember(loop.members_[i], loop.request_, from, from ^ 1u);
    }
}

void SystemLoop::checkStepErrors(double from) {
    for (Member& member : members_) {
        if (member.error) {
            failWith(member.error, nameOf(member), " at time " + formatReal(from));
        }
    }
}

bool SystemLoop::exchangeAndStep(double from, double size, double to) {
    file_.at(from, slack_);
    request_ = {from, size, to};
    if (plan_.algorithm == MasterAlgorithm::jacobi) {
        pool_.runAll(jacobiTask, this);
        current_ ^= 1u;
    } else {
        // Each with the outputs as they stand, those before it stepped.
        for (Member& member : members_) {
            stepMember(member, request_, current_, current_);
            if (member.error) {
                break;
            }
        }
    }
    // The members are looked at only when one of them did not simply
    // complete its step, out of the way of the steps that did.
    return !unusual_.load(std::memory_order_relaxed) || afterUnusualStep(from, to);
}

bool SystemLoop::afterUnusualStep(double from, double to) {
    checkStepErrors(from);
    const Member* ended = nullptr;
    for (const Member& member : members_) {
        if (member.result.end == StepEnd::returnedEarly) {
            throw Failure(nameOf(member) + " returned early from the step from " +
                          formatReal(from) + ", which cosim did not allow");
        }
        if (member.result.end == StepEnd::endedByFmu && ended == nullptr) {
            ended = &member;
        }
    }
    if (ended == nullptr) {
        return true;
    }
    writeRow(to);
    finish(RunEnd::endedByFmu,
           nameOf(*ended) + ": " + ended->component->endedMessage(ended->result.reached));
    return false;
}

void SystemLoop::finish(RunEnd end, std::string message) {
    for (Member& member : members_) {
        namedCall(member, [&] { member.component->terminate(); });
    }
    sink_.finish();
    outcome_.end = end;
    outcome_.message = std::move(message);
}

void SystemLoop::run() {
    lay();
    initialize();
    const TimeGrid& grid = plan_.run.grid;
    const std::uint64_t every = std::max<std::uint64_t>(plan_.stepsPerRow, 1);
    row_.numbers.assign(columns_.size(), Value{});
    for (const Variable& column : columns_) {
        if (kindOf(column.type) == ValueKind::text) {
            row_.texts.assign(columns_.size(), std::string());
        }
        if (kindOf(column.type) == ValueKind::bytes) {
            row_.bytes.assign(columns_.size(), Bytes());
        }
    }
    sink_.header(columns_);
    writeRow(grid.start);
    for (const Member& member : members_) {
        if (member.component->endedInInitialization()) {
            finish(RunEnd::endedByFmu,
                   nameOf(member) + ": " + member.component->endedMessage(grid.start));
            return;
        }
    }
    bool variableSteps = true;
    for (const Member& member : members_) {
        variableSteps &= member.component->variableStepSize();
    }
    InputChanges changes(file_.changes, variableSteps, control_, slack_);
    std::optional<Progress> progress;
    if (control_.progress) {
        progress.emplace(grid.start, grid.stop);
    }
    const auto allStep = [&](double from, double size, double to) -> std::optional<double> {
        if (!exchangeAndStep(from, size, to)) {
            return std::nullopt;
        }
        return to;
    };
    if (!stepOverGrid(grid, every, changes, control_, progress ? &*progress : nullptr, allStep,
                      [&](double time) { writeRow(time); })) {
        return;
    }
    finish(RunEnd::stopTime);
}

} // namespace

std::vector<Variable> systemColumns(const SystemPlan& plan) {
    std::vector<Variable> columns;
    for (const SystemComponent& component : plan.components) {
        for (const Variable& output : component.plan.outputs) {
            Variable column = output;
            column.name = component.name + "." + output.name;
            columns.push_back(std::move(column));
        }
    }
    return columns;
}

RunOutcome coSimulateSystem(const SystemPlan& plan, const MakeComponent& make, OutputSink& sink,
                            const RunControl& control) {
    return runGuarded(plan.run, [&](RunOutcome& outcome) {
        SystemLoop loop(plan, make, sink, control, outcome);
        loop.run();
    });
}

} // namespace cosim
