// The co-simulation loop against a scripted component: the order of its
// calls, early returns, the end of the simulation by the FMU, and the refusal
// of systems it cannot run yet.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/numbers.h"
#include "fmi/component.h"
#include "plan/plan.h"
#include "plan/system_plan.h"
#include "simulation/cosimulation.h"

namespace {

using cosim::StepEnd;
using cosim::StepRequest;
using cosim::StepResult;

// Writes down every call, and answers each step as `answer` says.
class ScriptedComponent final : public cosim::Component {
  public:
    // A test that sets no answer gets a component that completes each step exactly at its
    // requested end, so the loop walks the grid point by point: the step from 0 to 1 reports 1.
    std::function<StepResult(const StepRequest&)> answer = [](const StepRequest& request) {
        return StepResult{StepEnd::complete, request.to};
    };
    std::vector<std::string> calls;
    // Where the calls go when the component is freed, if anywhere.
    std::vector<std::string>* kept = nullptr;

    // The system test hands its components over as unique pointers and reads the calls after the
    // run, when they are freed, so the destructor copies the list out. The vector behind kept must
    // outlive the component. Components on a test's own stack leave kept null and are read
    // directly.
    ~ScriptedComponent() override {
        if (kept != nullptr) {
            *kept = calls;
        }
    }

    const std::string& name() const override { return name_; }
    bool variableStepSize() const override { return true; }
    void instantiate() override { calls.push_back("instantiate"); }
    void setupExperiment(const cosim::Experiment& experiment) override {
        calls.push_back("setup " + cosim::formatReal(experiment.start) + " " +
                        cosim::formatReal(experiment.stop));
    }
    void enterInitializationMode() override { calls.push_back("enter"); }
    void exitInitializationMode() override { calls.push_back("exit"); }
    cosim::ValueSet prepare(const std::vector<cosim::Variable>&,
                            const std::vector<std::size_t>&) override {
        // Not recorded, so the expected lists hold no entry for it. The same 0 comes back for
        // whatever variables are asked for, and set and get ignore it.
        return 0;
    }
    void set(cosim::ValueSet, cosim::ValuesIn) override { calls.push_back("set"); }
    void get(cosim::ValueSet, cosim::OutputValues& values) override {
        calls.push_back("get");
        values.numbers.assign(1, cosim::Value{});
    }
    StepResult step(const StepRequest& request) override {
        // The text holds the start and the size, not the end: going from 1.25 to 2 is written
        // "step 1.25 0.75". It is pushed before answer runs, so a step whose answer throws is on
        // the list too.
        calls.push_back("step " + cosim::formatReal(request.from) + " " +
                        cosim::formatReal(request.size));
        return answer(request);
    }
    void terminate() override { calls.push_back("terminate"); }

  private:
    std::string name_ = "scripted";
};

// Keeps the time of each row in the order written and drops the values, so that a run's rows
// compare as a plain list of times. Nothing is cleared between runs.
class TimesSink final : public cosim::OutputSink {
  public:
    std::vector<double> times;
    bool finished = false;
    void header(const std::vector<cosim::Variable>&) override {}
    void row(double time, const cosim::OutputValues&) override { times.push_back(time); }
    void finish() override { finished = true; }
};

cosim::Plan planOf(double stop, double interval) {
    cosim::Plan plan;
    // The result is dereferenced at once, so stop and interval have to make a valid grid.
    // planOf(2.0, 1.0) gives the points 0, 1 and 2, hence two steps and three rows.
    plan.grid = *cosim::makeTimeGrid(0.0, stop, interval);
    cosim::Variable y;
    y.name = "y";
    plan.outputs = {y};
    return plan;
}

TEST(CoSimulationTest, CallsInTheOrderOfTheStandardsOutputsBeforeEachStep) {
    ScriptedComponent component;
    TimesSink sink;
    const cosim::RunOutcome outcome = cosim::coSimulate({{&component}}, planOf(2.0, 1.0), sink, {});
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(outcome.end, cosim::RunEnd::stopTime);
    // The first set comes before initialization mode and the second inside it. Then each of the
    // three points has one get, for its row, and the two points before the stop time have a step
    // after it.
    const std::vector<std::string> expected = {"instantiate", "setup 0 2", "set", "enter",
                                               "set",         "exit",      "get", "step 0 1",
                                               "get",         "step 1 1",  "get", "terminate"};
    EXPECT_EQ(component.calls, expected);
    EXPECT_EQ(sink.times, (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(sink.finished);
}

// Each case answers the step from 1 to 2; the others complete.
TEST(CoSimulationTest, EarlyReturnsAndEndsByTheFmu) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case runs on the grid 0, 1, 2, 3. The time in answer is where the FMU says it got to:
    // 1.25 in a step from 1 to 2 adds a row there and leaves a step of 0.75. At 2 - 1e-12 the gap
    // is below a billionth of the interval 1, so the row is written at exactly 2 and the next step
    // starts there.
    const struct {
        const char* label;
        StepResult answer;
        std::vector<double> rows;
        cosim::RunEnd end;
        std::vector<std::string> steps; // from 1 on
    } cases[] = {
        {"an early return is a row of its own, and the step goes on from it",
         {StepEnd::returnedEarly, 1.25},
         {0, 1, 1.25, 2, 3},
         cosim::RunEnd::stopTime,
         {"step 1 1", "step 1.25 0.75", "step 2 1"}},
        {"an early return within a billionth of the interval reaches the point",
         {StepEnd::returnedEarly, 2.0 - 1e-12},
         {0, 1, 2, 3},
         cosim::RunEnd::stopTime,
         {"step 1 1", "step 2 1"}},
        {"the end by the FMU inside a step gets a last row",
         {StepEnd::endedByFmu, 1.5},
         {0, 1, 1.5},
         cosim::RunEnd::endedByFmu,
         {"step 1 1"}},
        {"an end at the last row's time writes it once",
         {StepEnd::endedByFmu, 1.0},
         {0, 1},
         cosim::RunEnd::endedByFmu,
         {"step 1 1"}},
        {"an end at a time the FMU cannot tell writes no row",
         {StepEnd::endedByFmu, nan},
         {0, 1},
         cosim::RunEnd::endedByFmu,
         {"step 1 1"}},
    };
    for (const auto& c : cases) {
        ScriptedComponent component;
        bool answered = false;
        component.answer = [&](const StepRequest& request) {
            // Comparing with 1.0 exactly works because the grid points here are whole numbers. The
            // flag gives the scripted answer once; a second step from 1 would complete and show up
            // as an extra entry in steps.
            if (request.from == 1.0 && !answered) {
                answered = true;
                return c.answer;
            }
            return StepResult{StepEnd::complete, request.to};
        };
        TimesSink sink;
        const cosim::RunOutcome outcome =
            cosim::coSimulate({{&component}}, planOf(3.0, 1.0), sink, {});
        EXPECT_EQ(outcome.end, c.end) << c.label << ": " << outcome.message;
        EXPECT_EQ(sink.times, c.rows) << c.label;
        EXPECT_TRUE(sink.finished) << c.label;
        std::vector<std::string> steps;
        for (const std::string& call : component.calls) {
            // rfind with position 0 tests for a prefix. The step from 0 is the same in each case
            // and is left out.
            if (call.rfind("step ", 0) == 0 && call != "step 0 1") {
                steps.push_back(call);
            }
        }
        EXPECT_EQ(steps, c.steps) << c.label;
        // Holds for the cases ended by the FMU too: the loop still terminates the component after
        // such an end.
        EXPECT_EQ(component.calls.back(), "terminate") << c.label;
        if (c.end == cosim::RunEnd::endedByFmu) {
            // Only the beginning is compared, because the time that follows differs by case and is
            // not a number in the last one.
            EXPECT_EQ(outcome.message.rfind("the FMU ended the simulation at ", 0), 0u)
                << c.label << ": " << outcome.message;
        }
    }
}

TEST(CoSimulationTest, AFailureInAStepIsTheOutcomeAndSystemsAreRefused) {
    ScriptedComponent component;
    // The return type must be spelled out: a lambda that only throws would be deduced as void,
    // which does not fit the function type of answer.
    component.answer = [](const StepRequest&) -> StepResult {
        throw cosim::Failure("fmi2DoStep returned fmi2Error");
    };
    TimesSink sink;
    const cosim::RunOutcome failed = cosim::coSimulate({{&component}}, planOf(2.0, 1.0), sink, {});
    EXPECT_EQ(failed.end, cosim::RunEnd::failed);
    EXPECT_EQ(failed.message, "fmi2DoStep returned fmi2Error");
    // A failed run leaves the sink unfinished, unlike an end by the FMU, after which finish is
    // called.
    EXPECT_FALSE(sink.finished);

    ScriptedComponent other;
    const cosim::RunOutcome refused =
        cosim::coSimulate({{&component, &other}}, planOf(2.0, 1.0), sink, {});
    EXPECT_EQ(refused.end, cosim::RunEnd::failed);
    EXPECT_EQ(refused.message, "cosim runs one FMU at a time");
    // Checked on the second component because it is fresh; the first still holds the calls of the
    // failed run. Empty means the refusal came before even instantiate.
    EXPECT_TRUE(other.calls.empty());
}

// A system of two components, a's output into b's input, on two threads:
// each component is set up and initialized as a single run is; the
// propagation reads a and sets b until a pass sets what the one before did
// (two passes); after initialization every output is read for the first
// row; at each point b's input is set from a's output as read there, and
// each component steps and is read again; all are terminated at the end.
TEST(CoSimulationTest, ASystemCallsEachComponentInTheOrderOfItsState) {
    cosim::SystemPlan plan;
    plan.run.grid = *cosim::makeTimeGrid(0.0, 2.0, 1.0);
    plan.jobs = 2;
    cosim::Variable y;
    y.name = "y";
    cosim::Variable u;
    u.name = "u";
    for (const char* name : {"a", "b"}) {
        cosim::SystemComponent component;
        component.name = name;
        component.plan.outputs = {y};
        plan.components.push_back(component);
    }
    cosim::SystemConnection connection;
    connection.fromComponent = 0;
    connection.output = y;
    connection.toComponent = 1;
    connection.input = u;
    connection.name = "a.y -> b.u";
    plan.connections.push_back(connection);
    // One list per component index, so the components never write to a shared one. Declared before
    // make, which keeps references to it.
    std::vector<std::string> calls[2];
    const cosim::MakeComponent make = [&](std::size_t index) {
        auto component = std::make_unique<ScriptedComponent>();
        component->kept = &calls[index];
        return component;
    };
    TimesSink sink;
    const cosim::RunOutcome outcome = cosim::coSimulateSystem(plan, make, sink, {});
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(sink.times, (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_TRUE(sink.finished);
    const std::vector<std::string> start = {"instantiate", "setup 0 2", "set", "enter", "set"};
    std::vector<std::string> a = start;
    // The first two gets are the two propagation passes, the one after exit is for the row at 0,
    // and each step is followed by the get for its row.
    for (const char* call :
         {"get", "get", "exit", "get", "step 0 1", "get", "step 1 1", "get", "terminate"}) {
        a.push_back(call);
    }
    std::vector<std::string> b = start;
    // The first two sets are the propagation passes. Later each step has a set before it that
    // brings a's output over; the last point has none, since no step follows it.
    for (const char* call : {"set", "set", "exit", "get", "set", "step 0 1", "get", "set",
                             "step 1 1", "get", "terminate"}) {
        b.push_back(call);
    }
    // Each component's own order is compared, not how the calls of the two interleave, which may
    // vary between threads.
    EXPECT_EQ(calls[0], a);
    EXPECT_EQ(calls[1], b);
}

} // namespace
