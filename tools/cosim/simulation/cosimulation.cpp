#include "simulation/cosimulation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "base/failure.h"
#include "base/numbers.h"
#include "plan/arrays.h"
#include "plan/input_table.h"
#include "simulation/progress.h"
#include "simulation/run_parts.h"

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

// The run of one component; throws Failure, which becomes the outcome.
void runOne(Component& component, const Plan& plan, OutputSink& sink, const RunControl& control,
            RunOutcome& outcome) {
    const TimeGrid& grid = plan.grid;
    // A row lying a billionth of an interval past a point counts at it.
    const double slack = grid.interval * 1e-9;
    const ValueSet structural =
        component.prepare(variablesOf(plan.structural), countsOf(plan.structural));
    const ValueSet startBefore =
        component.prepare(variablesOf(plan.startBefore), countsOf(plan.startBefore));
    const ValueSet startInInitialization = component.prepare(
        variablesOf(plan.startInInitialization), countsOf(plan.startInInitialization));
    const std::vector<Value> valuesStructural = valuesOf(plan.structural);
    const std::vector<std::string> textsStructural = textsOf(plan.structural);
    const std::vector<Bytes> bytesStructural = bytesOf(plan.structural);
    const std::vector<Value> valuesBefore = valuesOf(plan.startBefore);
    const std::vector<Value> valuesInInitialization = valuesOf(plan.startInInitialization);
    const std::vector<std::string> textsBefore = textsOf(plan.startBefore);
    const std::vector<std::string> textsInInitialization = textsOf(plan.startInInitialization);
    const std::vector<Bytes> bytesBefore = bytesOf(plan.startBefore);
    const std::vector<Bytes> bytesInInitialization = bytesOf(plan.startInInitialization);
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

    component.instantiate();
    // Structural parameters are set alone in Configuration Mode, and
    // nothing is read there; every other value is set after it.
    if (!plan.structural.empty()) {
        component.enterConfigurationMode();
        component.set(structural, {valuesStructural, &textsStructural, &bytesStructural});
        component.exitConfigurationMode();
    }
    component.setupExperiment({plan.tolerance, grid.start, grid.stop});
    component.set(startBefore, {valuesBefore, &textsBefore, &bytesBefore});
    component.enterInitializationMode();
    component.set(startInInitialization,
                  {valuesInInitialization, &textsInInitialization, &bytesInInitialization});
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

    InputChanges changes(plan, component.variableStepSize(), control, slack);
    // `time` is point n, or lies between it and the next after an early
    // return, which gets a row of its own.
    double time = grid.start;
    for (std::uint64_t n = 0;;) {
        // Outputs first: FMI 3.0 lets no one read a value after setting one
        // before the next step.
        rows.write(time);
        if (n == 0 && component.endedInInitialization()) {
            return endedByFmu(time);
        }
        if (n == grid.steps) {
            break;
        }
        checkInterruption(control, time);
        const double next = grid.point(n + 1);
        double reached = time;
        bool early = false;
        if (!sampled) {
            setInputs(time);
            // Jumps of the inputs between this point and the next end a step
            // there when the FMU can take steps of any size.
            while (const std::optional<double> at = changes.between(time, next)) {
                const std::optional<double> end = step(reached, *at - reached, *at);
                if (!end) {
                    return;
                }
                reached = *end;
                if (reached < *at) {
                    early = true;
                    break;
                }
                changes.take();
                setInputs(*at);
            }
        }
        if (!early) {
            const double size = reached == grid.point(n) ? grid.step(n) : next - reached;
            const std::optional<double> end = step(reached, size, next);
            if (!end) {
                return;
            }
            reached = *end;
            early = reached < next;
        }
        if (!early) {
            ++n;
        }
        time = reached;
        if (progress) {
            progress->update(time);
        }
    }
    component.terminate();
    sink.finish();
    outcome.end = RunEnd::stopTime;
}

} // namespace

RunOutcome coSimulate(const System& system, const Plan& plan, OutputSink& sink,
                      const RunControl& control) {
    return runGuarded(plan, [&](RunOutcome& outcome) {
        if (system.components.size() != 1 || !system.connections.empty()) {
            throw Failure("cosim runs one FMU at a time");
        }
        runOne(*system.components.front(), plan, sink, control, outcome);
    });
}

} // namespace cosim
