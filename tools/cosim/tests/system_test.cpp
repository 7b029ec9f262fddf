// Systems of connected fixture FMUs run by their plans, as the system reader
// would hand them over: the two master algorithms with answers worked out
// by hand, the value paths along connections, the propagation of the
// initial values, the input file, the end of a run by failure or by an FMU,
// and results that do not depend on the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "fmi/opened_fmu.h"
#include "output/csv_sink.h"
#include "plan/input_table.h"
#include "plan/options.h"
#include "plan/plan.h"
#include "plan/system_plan.h"
#include "simulation/simulate_system.h"
#include "simulation/value_path.h"
#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim::MasterAlgorithm;
using cosim::SystemPlan;
using cosim::ValuePath;
using cosim::Variable;
using cosim::VariableType;

// The fixtures, each opened once for all tests, as a system opens each of
// its FMUs once.
cosim::OpenedFmu& opened(const std::string& given) {
    static std::vector<std::unique_ptr<cosim::OpenedFmu>> fmus;
    for (const auto& fmu : fmus) {
        if (fmu->given() == given) {
            return *fmu;
        }
    }
    cosim::OpenSettings settings;
    settings.loadBinary = false;
    fmus.push_back(std::make_unique<cosim::OpenedFmu>(given, settings));
    return *fmus.back();
}

const std::string feedthrough = COSIM_FEEDTHROUGH;
const std::string integrator = COSIM_INTEGRATOR_FMU;
const std::string ramp = COSIM_RAMP_FMU;
const std::string ticker = COSIM_TICKER_FMU;

// A system under construction, its FMUs by their files.
class SystemBuilder {
  public:
    SystemBuilder(double stop, double step) {
        plan.run.grid = *cosim::makeTimeGrid(0.0, stop, step);
    }

    // A component of the FMU, with the outputs as its columns.
    SystemBuilder& add(const std::string& name, const std::string& fmu,
                       const std::vector<std::string>& outputs,
                       cosim::FmuInterface interface = cosim::FmuInterface::coSimulation) {
        cosim::SystemComponent component;
        component.name = name;
        component.fmu = fmuIndex(fmu);
        component.interface = interface;
        component.plan.interface = interface;
        component.plan.grid = plan.run.grid;
        component.plan.solver = "euler";
        component.plan.stepSize = plan.run.grid.interval;
        plan.components.push_back(std::move(component));
        for (const std::string& output : outputs) {
            plan.components.back().plan.outputs.push_back(variable(name, output));
        }
        return *this;
    }
    // A component whose plan is a single run's by the options: its start
    // values and its outputs as the columns.
    SystemBuilder& addAsSingleRun(const std::string& name, const std::string& fmu,
                                  const cosim::Options& options) {
        add(name, fmu, std::vector<std::string>{});
        cosim::SystemComponent& component = plan.components.back();
        const cosim::Result<cosim::Plan> single =
            cosim::makePlan(options, descriptionOf(name), std::nullopt);
        EXPECT_TRUE(single) << single.error();
        if (single) {
            component.plan = *single;
        }
        return *this;
    }
    SystemBuilder& start(const std::string& name, const std::string& variableName,
                         const std::string& text) {
        cosim::SystemComponent& component = plan.components[index(name)];
        const std::optional<cosim::Error> error =
            cosim::setStartValue(component.plan, descriptionOf(name), variableName, text);
        EXPECT_FALSE(error) << error->message;
        return *this;
    }
    SystemBuilder& connect(const std::string& from, const std::string& output,
                           const std::string& to, const std::string& input,
                           const ValuePath& path = {}) {
        cosim::SystemConnection connection;
        connection.fromComponent = index(from);
        connection.output = variable(from, output);
        connection.toComponent = index(to);
        connection.input = variable(to, input);
        connection.path = path;
        connection.name = from + "." + output + " -> " + to + "." + input;
        plan.connections.push_back(std::move(connection));
        return *this;
    }

    // Runs the plan and gives back the CSV text, or the failure's message
    // after "failed: ".
    std::string run(cosim::RunOutcome* outcome = nullptr,
                    const cosim::RunControl& control = {}) const {
        std::vector<cosim::OpenedFmu*> fmus;
        for (const std::string& file : plan.fmus) {
            fmus.push_back(&opened(file));
        }
        std::FILE* file = std::tmpfile();
        std::string text;
        cosim::RunOutcome result;
        {
            cosim::CsvSink sink(file, "rows");
            result = cosim::simulateSystem(plan, fmus, sink, control);
        }
        std::rewind(file);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, n);
        }
        std::fclose(file);
        if (outcome != nullptr) {
            *outcome = result;
        }
        return result.ok() ? text : "failed: " + result.message;
    }

    SystemPlan plan;

  private:
    std::size_t fmuIndex(const std::string& fmu) {
        for (std::size_t f = 0; f < plan.fmus.size(); ++f) {
            if (plan.fmus[f] == fmu) {
                return f;
            }
        }
        plan.fmus.push_back(fmu);
        return plan.fmus.size() - 1;
    }
    std::size_t index(const std::string& name) const {
        for (std::size_t i = 0; i < plan.components.size(); ++i) {
            if (plan.components[i].name == name) {
                return i;
            }
        }
        ADD_FAILURE() << "no component " << name;
        return 0;
    }
    const cosim::ModelDescription& descriptionOf(const std::string& name) const {
        return opened(plan.fmus[plan.components[index(name)].fmu]).description();
    }
    Variable variable(const std::string& component, const std::string& name) const {
        const Variable* found = descriptionOf(component).find(name);
        if (found == nullptr) {
            ADD_FAILURE() << "no variable " << name;
            return {};
        }
        return *found;
    }
};

template <class T> cosim::Value valueOf(T value, VariableType type) {
    cosim::Value v{};
    switch (type) {
    case VariableType::Float32:
        v.Float32 = static_cast<float>(value);
        break;
    case VariableType::Float64:
        v.Float64 = static_cast<double>(value);
        break;
    case VariableType::Int32:
        v.Int32 = static_cast<std::int32_t>(value);
        break;
    case VariableType::UInt64:
        v.UInt64 = static_cast<std::uint64_t>(value);
        break;
    default:
        v.Int64 = static_cast<std::int64_t>(value);
        break;
    }
    return v;
}

ValuePath linear(double factor, double offset) {
    ValuePath path;
    path.linear = {true, factor, offset};
    return path;
}

ValuePath unitConversion(double factorFrom, double offsetFrom, double offsetTo, double factorTo) {
    ValuePath path;
    path.unit = {true, factorFrom, offsetFrom, offsetTo, factorTo};
    return path;
}

// A chain a.clock -> b.u, b.y -> c.u, c.y -> d.u of feedthrough components:
// with Jacobi each link passes on the value of the point before, so that b
// is one step behind a's clock, c two and d three; with Gauss-Seidel each
// component steps after its source and none is behind. The rows come at
// the output points and at the stop time.
TEST(SystemTest, ChainsDelayEachLinkByOneStepWithJacobiAndNoneWithGaussSeidel) {
    const struct {
        MasterAlgorithm algorithm;
        unsigned jobs;
        std::uint64_t stepsPerRow;
        const char* rows;
    } cases[] = {
        {MasterAlgorithm::jacobi, 1, 1, "0,0,0,0,0\n1,1,0,0,0\n2,2,1,0,0\n3,3,2,1,0\n4,4,3,2,1\n"},
        {MasterAlgorithm::jacobi, 3, 1, "0,0,0,0,0\n1,1,0,0,0\n2,2,1,0,0\n3,3,2,1,0\n4,4,3,2,1\n"},
        {MasterAlgorithm::gaussSeidel, 1, 1,
         "0,0,0,0,0\n1,1,1,1,1\n2,2,2,2,2\n3,3,3,3,3\n4,4,4,4,4\n"},
        {MasterAlgorithm::gaussSeidel, 8, 1,
         "0,0,0,0,0\n1,1,1,1,1\n2,2,2,2,2\n3,3,3,3,3\n4,4,4,4,4\n"},
        // Rows at every second and every third point, and at the stop time.
        {MasterAlgorithm::jacobi, 1, 2, "0,0,0,0,0\n2,2,1,0,0\n4,4,3,2,1\n"},
        {MasterAlgorithm::jacobi, 1, 3, "0,0,0,0,0\n3,3,2,1,0\n4,4,3,2,1\n"},
    };
    for (const auto& c : cases) {
        SystemBuilder system(4.0, 1.0);
        system.add("a", feedthrough, {"clock"})
            .add("b", feedthrough, {"y"})
            .add("c", feedthrough, {"y"})
            .add("d", feedthrough, {"y"})
            .connect("a", "clock", "b", "u")
            .connect("b", "y", "c", "u")
            .connect("c", "y", "d", "u");
        system.plan.algorithm = c.algorithm;
        system.plan.jobs = c.jobs;
        system.plan.stepsPerRow = c.stepsPerRow;
        EXPECT_EQ(system.run(),
                  std::string("\"time\",\"a.clock\",\"b.y\",\"c.y\",\"d.y\"\n") + c.rows)
            << "jobs " << c.jobs;
    }
}

// A loop a.y -> b.u (plus 1), b.y -> a.u of direct feedthrough: no initial
// values satisfy it, so the ten passes of the propagation leave a.u at 9
// and b.u at 10 with a warning. From there, by hand:
//   Jacobi, both from the values of the point before:
//     a(n+1) = b(n), b(n+1) = a(n) + 1: a 9 10 10 11, b 10 10 11 11;
//   Gauss-Seidel, b after a has stepped:
//     a(n+1) = b(n), b(n+1) = a(n+1) + 1: a 9 10 11 12, b 10 11 12 13.
TEST(SystemTest, AnAlgebraicLoopDiffersBetweenTheAlgorithmsAndWarnsAtInitialization) {
    const struct {
        MasterAlgorithm algorithm;
        const char* rows;
    } cases[] = {
        {MasterAlgorithm::jacobi, "0,9,10\n1,10,10\n2,10,11\n3,11,11\n"},
        {MasterAlgorithm::gaussSeidel, "0,9,10\n1,10,11\n2,11,12\n3,12,13\n"},
    };
    for (const auto& c : cases) {
        SystemBuilder system(3.0, 1.0);
        system.add("a", feedthrough, {"y"})
            .add("b", feedthrough, {"y"})
            .connect("a", "y", "b", "u", linear(1.0, 1.0))
            .connect("b", "y", "a", "u");
        system.plan.algorithm = c.algorithm;
        testing::internal::CaptureStderr();
        const std::string rows = system.run();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rows, std::string("\"time\",\"a.y\",\"b.y\"\n") + c.rows);
        EXPECT_EQ(err, "cosim: warning: the initial values did not settle in 10 passes over "
                       "the connections; still changing: a.u, b.u\n");
    }
}

// Components listed against the flow (c before b before a) need a pass per
// link before the initial values settle: c's input gets a's start value 5
// in the second pass, and the third changes nothing, so no warning.
TEST(SystemTest, InitialValuesPropagateAgainstTheElementOrder) {
    SystemBuilder system(1.0, 1.0);
    system.add("c", feedthrough, {"y"})
        .add("b", feedthrough, {"y"})
        .add("a", feedthrough, {"yd"})
        .start("a", "ud", "5")
        .connect("a", "yd", "b", "u")
        .connect("b", "y", "c", "u");
    testing::internal::CaptureStderr();
    const std::string rows = system.run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(rows, "\"time\",\"c.y\",\"b.y\",\"a.yd\"\n0,5,5,5\n1,5,5,5\n");
}

// Each part of a Real value path, and the two in their order: the unit
// conversion (K to degC, kW to W), then the transformation. NaN and
// infinities pass as they are.
TEST(SystemTest, RealValuesAreConvertedThenTransformed) {
    const double inf = std::numeric_limits<double>::infinity();
    ValuePath both = unitConversion(1.0, 0.0, 273.15, 1.0);
    both.linear = {true, 2.0, 1.0};
    const struct {
        const char* start;
        ValuePath path;
        double expected;
    } cases[] = {
        {"300", {}, 300.0},
        {"300", unitConversion(1.0, 0.0, 273.15, 1.0), 300.0 - 273.15},
        {"0.25", unitConversion(1000.0, 0.0, 0.0, 1.0), 250.0},
        {"300", linear(2.0, 1.0), 601.0},
        {"300", both, 2.0 * (300.0 - 273.15) + 1.0},
        {"-inf", both, -inf},
        {"nan", linear(2.0, 1.0), std::nan("")},
    };
    for (const auto& c : cases) {
        SystemBuilder system(1.0, 1.0);
        system.add("a", feedthrough, {}).add("b", feedthrough, {"yd"});
        system.start("a", "ud", c.start).connect("a", "yd", "b", "ud", c.path);
        std::string expected = "\"time\",\"b.yd\"\n";
        const std::string value =
            std::isnan(c.expected) ? "nan"
                                   : cosim::formatValue(VariableType::Float64,
                                                        valueOf(c.expected, VariableType::Float64));
        expected += "0," + value + "\n1," + value + "\n";
        EXPECT_EQ(system.run(), expected) << c.start;
    }
}

// Integer, Boolean, Enumeration and String connections, with and without
// their maps: an unmapped value passes unchanged. The fixture overwrites its
// Integer input i with -1 as it leaves initialization (as FMUs may), which
// the row at 1 shows, as a's i is not set again.
TEST(SystemTest, DiscreteValuesPassThroughTheirMaps) {
    const struct {
        cosim::ValueMap integers, booleans, enumerations;
        const char* rows;
    } cases[] = {
        {{}, {}, {}, "0,7,1,3,\"x y\"\n1,-1,1,3,\"x y\"\n"},
        {{{-1, -2}, {7, 8}}, {{1, 0}}, {{3, 2}}, "0,8,0,2,\"x y\"\n1,-2,0,2,\"x y\"\n"},
        {{{6, 8}}, {{0, 1}}, {{1, 2}}, "0,7,1,3,\"x y\"\n1,-1,1,3,\"x y\"\n"},
    };
    for (const auto& c : cases) {
        SystemBuilder system(1.0, 1.0);
        system.add("a", feedthrough, {}).add("b", feedthrough, {"yi", "yb", "ye", "ys"});
        system.start("a", "i", "7").start("a", "b", "true").start("a", "e", "high");
        system.start("a", "s", "x y");
        ValuePath integers, booleans, enumerations;
        integers.map = c.integers;
        booleans.map = c.booleans;
        enumerations.map = c.enumerations;
        system.connect("a", "yi", "b", "i", integers)
            .connect("a", "yb", "b", "b", booleans)
            .connect("a", "ye", "b", "e", enumerations)
            .connect("a", "ys", "b", "s");
        testing::internal::CaptureStderr();
        const std::string rows = system.run();
        testing::internal::GetCapturedStderr(); // the warning when b is switched on
        EXPECT_EQ(rows, std::string("\"time\",\"b.yi\",\"b.yb\",\"b.ye\",\"b.ys\"\n") + c.rows);
    }
}

// FMI 2.0 and 3.0, co-simulation and Model Exchange, by Gauss-Seidel: the
// feedthrough's Enumeration 2 into the ticker (Model Exchange), whose ticks
// at 0.3, 0.6 and 0.9 each add it; its Integer ticks into the integrator's
// Int8 level (FMI 3.0), doubled; the integrator's x, 10 + the integral of
// u = 1, into a feedthrough; the ramp's x (= t) into another. The
// integrator, instantiated without early return, does not stop at 0.25.
TEST(SystemTest, MixesFmiVersionsAndInterfaces) {
    SystemBuilder system(1.0, 0.5);
    system.add("f", feedthrough, {})
        .add("t", ticker, {"ticks"}, cosim::FmuInterface::modelExchange)
        .add("i", integrator, {"doubled"})
        .add("g", feedthrough, {"y"})
        .add("r", ramp, {"x"}, cosim::FmuInterface::modelExchange)
        .add("h", feedthrough, {"y"})
        .start("f", "e", "2")
        .start("i", "earlyAt", "0.25")
        .connect("f", "ye", "t", "increment")
        .connect("t", "ticks", "i", "level")
        .connect("i", "x", "g", "u")
        .connect("r", "x", "h", "u");
    system.plan.algorithm = MasterAlgorithm::gaussSeidel;
    EXPECT_EQ(system.run(), "\"time\",\"t.ticks\",\"i.doubled\",\"g.y\",\"r.x\",\"h.y\"\n"
                            "0,0,0,10,0,0\n"
                            "0.5,2,4,10.5,0.5,0.5\n"
                            "1,6,12,11,1,1\n");
}

// An FMI 1.0 slave takes its start values before fmiInitializeSlave and is
// read only after it: its y, 0.5 from its resources once it has
// initialized, reaches f at the start, and grows by gain 2 times u = 0.25,
// which g passes into it, per unit of time.
TEST(SystemTest, AnFmi1ComponentIsPropagatedOnceItHasInitialized) {
    SystemBuilder system(2.0, 1.0);
    system.add("g", feedthrough, {})
        .add("s", COSIM_SLAVE_FMU, {"y"})
        .add("f", feedthrough, {"y"})
        .start("g", "ud", "0.25")
        .connect("g", "yd", "s", "u")
        .connect("s", "y", "f", "u");
    EXPECT_EQ(system.run(), "\"time\",\"s.y\",\"f.y\"\n0,0.5,0.5\n1,1,0.5\n2,1.5,1\n");
}

// An input set between two steps of a Model Exchange component, FMI 2.0 or
// 3.0, is held over the step and restarts its solver: the ramp's
// x' = 1 + push, push being the clock of a feedthrough at the point before
// (Jacobi), so x(0.5) = 0.5 and x(1) = 0.5 + 0.5 (1 + 0.5) = 1.25.
TEST(SystemTest, ModelExchangeInputsAreHeldOverTheStep) {
    SystemBuilder system(1.0, 0.5);
    system.add("clock", feedthrough, {})
        .add("r", ramp, {"x"}, cosim::FmuInterface::modelExchange)
        .add("r3", COSIM_RAMP3_FMU, {"x"}, cosim::FmuInterface::modelExchange)
        .start("r", "level", "10")
        .start("r3", "level", "10")
        .connect("clock", "clock", "r", "push")
        .connect("clock", "clock", "r3", "push");
    EXPECT_EQ(system.run(), "\"time\",\"r.x\",\"r3.x\"\n0,0,0\n0.5,0.5,0.5\n1,1.25,1.25\n");
    // A changed input between two steps is an event in either version.
    cosim::RunControl control;
    control.logFmiCalls = true;
    testing::internal::CaptureStderr();
    system.run(nullptr, control);
    const std::string log = testing::internal::GetCapturedStderr();
    auto count = [&](const std::string& call) {
        std::size_t n = 0;
        for (std::size_t at = log.find(call); at != std::string::npos;
             at = log.find(call, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_GT(count("fmi2EnterEventMode"), 0u);
    EXPECT_EQ(count("fmi3EnterEventMode"), count("fmi2EnterEventMode"));
}

// The input file: a column into a continuous input only is interpolated,
// one that also reaches a discrete input is held; the step change at 1.5
// ends the step of every component there, so that the integrator's x(2) is
// 10 + 0.5 exactly. The feedthrough's row at t shows the value set at the
// point before. A column the file lacks leaves its input at its start
// value, with a note.
TEST(SystemTest, SystemInputsComeFromTheInputFile) {
    SystemBuilder system(3.0, 1.0);
    system.add("f", feedthrough, {"y", "yd"}).add("g", feedthrough, {"y"});
    system.add("i", integrator, {"x"});
    cosim::Result<cosim::InputTable> table = cosim::parseInputCsv("time,smooth,stepped,level\n"
                                                                  "0,0,0,0\n"
                                                                  "1.5,3,3,0\n"
                                                                  "1.5,3,3,1\n"
                                                                  "4,8,8,1\n");
    ASSERT_TRUE(table) << table.error();
    system.plan.run.inputTable = *table;
    auto input = [&](const std::string& column,
                     const std::vector<std::pair<std::size_t, std::string>>& targets) {
        cosim::SystemInput in;
        in.column = column;
        in.variable.name = column;
        in.variable.causality = cosim::Causality::input;
        for (const auto& [component, name] : targets) {
            const cosim::SystemComponent& target = system.plan.components[component];
            in.targets.push_back(
                {component, *opened(system.plan.fmus[target.fmu]).description().find(name), {}});
        }
        system.plan.inputs.push_back(in);
    };
    input("smooth", {{1, "u"}});
    input("stepped", {{0, "u"}, {0, "ud"}});
    input("level", {{2, "u"}});
    input("missing", {{0, "i"}});
    testing::internal::CaptureStderr();
    const std::string rows = system.run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cosim: note: the input file has no column missing, so the inputs it feeds keep "
              "their start values\n");
    EXPECT_EQ(rows, "\"time\",\"f.y\",\"f.yd\",\"g.y\",\"i.x\"\n"
                    "0,0,0,0,10\n"
                    "1,0,0,0,10\n"
                    "2,3,3,3,10.5\n"
                    "3,3,3,4,11.5\n");

    // Without an input file, every system input is noted.
    system.plan.run.inputTable = {};
    system.plan.inputs.resize(1);
    testing::internal::CaptureStderr();
    system.run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cosim: note: no input file gives the system input smooth values, so the inputs it "
              "feeds keep their start values\n");
}

// A value outside the target's range and a step that fails end the run
// with a message naming the connection, or the component and the time; an
// FMU that ends the simulation ends it for all after the step, with a row
// at its end.
TEST(SystemTest, FailuresAndTheEndOfTheSimulationByAComponent) {
    // On one thread, and with b on a thread of its own.
    for (const unsigned jobs : {1u, 2u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        {
            SystemBuilder system(2.0, 1.0);
            system.add("f", feedthrough, {}).add("i", integrator, {"doubled"});
            system.start("f", "i", "300").connect("f", "yi", "i", "level");
            system.plan.jobs = jobs;
            EXPECT_EQ(system.run(), "failed: the value 300 on f.yi -> i.level lies outside the "
                                    "range of i.level, of type Int8");
        }
        {
            SystemBuilder system(4.0, 1.0);
            system.add("a", feedthrough, {"clock"}).add("b", feedthrough, {"clock"});
            system.start("b", "endTime", "-2.5");
            system.plan.jobs = jobs;
            const std::string rows = system.run();
            EXPECT_EQ(rows.rfind("failed: b at time 2: fmi2DoStep returned fmi2Discard", 0), 0u)
                << rows;
        }
        {
            SystemBuilder system(4.0, 1.0);
            system.add("a", feedthrough, {"clock"}).add("b", feedthrough, {"clock"});
            system.start("b", "endTime", "2.5");
            system.plan.jobs = jobs;
            cosim::RunOutcome outcome;
            EXPECT_EQ(system.run(&outcome), "\"time\",\"a.clock\",\"b.clock\"\n"
                                            "0,0,0\n1,1,1\n2,2,2\n3,3,2.5\n");
            EXPECT_EQ(outcome.end, cosim::RunEnd::endedByFmu);
            EXPECT_EQ(outcome.message, "b: the FMU ended the simulation at 2.5");
        }
    }
}

// A ring of components of three kinds, stepped on 1, 3 and 8 threads (more
// than there are components), writes the same bytes.
TEST(SystemTest, ResultsDoNotDependOnTheNumberOfThreads) {
    auto rows = [](unsigned jobs) {
        SystemBuilder system(3.0, 0.25);
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k);
            system.add("f" + n, feedthrough, {"y", "clock"})
                .add("i" + n, integrator, {"x"})
                .add("r" + n, ramp, {"x"}, cosim::FmuInterface::modelExchange);
        }
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k);
            const std::string next = std::to_string((k + 1) % 4);
            system.connect("f" + n, "y", "i" + n, "u", linear(0.5, 0.25))
                .connect("i" + n, "x", "r" + n, "push", linear(-0.125, 0.0))
                .connect("r" + n, "x", "f" + next, "u");
        }
        system.plan.jobs = jobs;
        return system.run();
    };
    const std::string one = rows(1);
    EXPECT_EQ(one.rfind("\"time\",\"f0.y\"", 0), 0u) << one;
    EXPECT_EQ(rows(3), one);
    EXPECT_EQ(rows(8), one);
}

// FMI 3.0 arrays and Binary values as a single run has them: a structural
// parameter set in Configuration Mode (vec's n = 3, so v = w time has three
// elements), each element a column, a scalar output of an FMU with arrays
// (the matrix's trace, 1 + 4) into another component, and Binary columns in
// hexadecimal (after n steps b's counted holds n bytes of 0xa0 + n).
TEST(SystemTest, ArraysStructuralParametersAndBinaryValuesAsInASingleRun) {
    SystemBuilder system(1.0, 0.5);
    cosim::Options vector;
    vector.startValues = {{"n", "3"}, {"w", "1 2 3"}};
    system.addAsSingleRun("vec", COSIM_VECTOR_FMU, vector)
        .addAsSingleRun("m", COSIM_MATRIX_FMU, cosim::Options{})
        .add("f", feedthrough, {"y"})
        .addAsSingleRun("b", COSIM_BYTES_FMU, cosim::Options{})
        .connect("m", "trace", "f", "u");
    system.plan.jobs = 2;
    EXPECT_EQ(system.run(), "\"time\",\"vec.v[1]\",\"vec.v[2]\",\"vec.v[3]\",\"m.y[1]\",\"m.y[2]\","
                            "\"m.trace\",\"f.y\",\"b.steps\",\"b.counted\",\"b.echo\"\n"
                            "0,0,0,0,3,7,5,5,0,,a1\n"
                            "0.5,0.5,1,1.5,3,7,5,5,1,a1,a1\n"
                            "1,1,2,3,3,7,5,5,2,a2a2,a1\n");
}

// An FMU that can be instantiated only once per process is refused for
// two components; two copies of one FMU, with one model identifier, run
// side by side.
TEST(SystemTest, FmusInstantiatedOnlyOnceAndCopiesOfOneFmu) {
    cosim_test::ScratchFolder scratch;
    const fs::path once = scratch.path() / "once";
    const fs::path copy = scratch.path() / "copy";
    const std::string attribute = "canHandleVariableCommunicationStepSize=\"true\"";
    cosim_test::copyWithDescription(feedthrough, once, attribute,
                                    attribute + " canBeInstantiatedOnlyOncePerProcess=\"true\"");
    fs::copy(feedthrough, copy, fs::copy_options::recursive);
    {
        SystemBuilder system(1.0, 1.0);
        system.add("a", once.string(), {"clock"}).add("b", once.string(), {"clock"});
        EXPECT_EQ(system.run(),
                  "failed: " + once.string() +
                      " can be instantiated only once per process "
                      "(canBeInstantiatedOnlyOncePerProcess), and the components a and b both "
                      "instantiate it");
    }
    {
        SystemBuilder system(2.0, 1.0);
        system.add("a", feedthrough, {"clock"})
            .add("b", copy.string(), {"y"})
            .add("c", once.string(), {"y"})
            .connect("a", "clock", "b", "u")
            .connect("b", "y", "c", "u", linear(2.0, 0.0));
        EXPECT_EQ(system.run(),
                  "\"time\",\"a.clock\",\"b.y\",\"c.y\"\n0,0,0,0\n1,1,0,0\n2,2,1,0\n");
    }
}

// An FMU that offers both interfaces is loaded for each one its components
// use: the ramp's Model Exchange binary runs, and a component that asks for
// co-simulation gets the binary of that interface, which this one lacks.
TEST(SystemTest, AnFmuOfBothInterfacesIsLoadedForEachOneItsComponentsUse) {
    cosim_test::ScratchFolder scratch;
    const fs::path both = scratch.path() / "both";
    const std::string me = "<ModelExchange modelIdentifier=\"ramp\"/>";
    cosim_test::copyWithDescription(COSIM_RAMP_STAGE, both, me,
                                    me + "<CoSimulation modelIdentifier=\"ramp\"/>");
    {
        SystemBuilder system(1.0, 0.5);
        system.add("r", both.string(), {"x"}, cosim::FmuInterface::modelExchange);
        EXPECT_EQ(system.run(), "\"time\",\"r.x\"\n0,0\n0.5,0.5\n1,1\n");
    }
    {
        SystemBuilder system(1.0, 0.5);
        system.add("r", both.string(), {"x"}, cosim::FmuInterface::modelExchange);
        system.add("c", both.string(), {"x"});
        const std::string rows = system.run();
        EXPECT_NE(rows.find("ramp.so does not export fmi2DoStep"), std::string::npos) << rows;
    }
}

// The value paths one by one, at the edges of the types.
TEST(ValuePathTest, CarriesValuesIntoTheTargetsType) {
    using cosim::Carried;
    using cosim::Value;
    auto integer = [](std::int64_t v) { return valueOf(v, VariableType::Int64); };
    ValuePath mapped;
    mapped.map = {{-1, 200}, {5, -5}};
    const struct {
        VariableType from, to;
        bool throughMap; // the map above, else no path
        Value value;
        std::optional<std::string> expected; // formatted in `to`; nullopt: out of range
    } cases[] = {
        // A double into a Float32 rounds to nearest.
        {VariableType::Float64, VariableType::Float32, false, valueOf(0.1, VariableType::Float64),
         "0.1"},
        {VariableType::Float64, VariableType::Float32, false, valueOf(1e300, VariableType::Float64),
         "inf"},
        {VariableType::Float32, VariableType::Float64, false, valueOf(0.1f, VariableType::Float32),
         "0.10000000149011612"},
        {VariableType::Int64, VariableType::Int8, false, integer(127), "127"},
        {VariableType::Int64, VariableType::Int8, false, integer(128), std::nullopt},
        {VariableType::Int64, VariableType::UInt8, false, integer(-1), std::nullopt},
        {VariableType::Int64, VariableType::UInt8, true, integer(-1), "200"},
        {VariableType::Int64, VariableType::Int8, true, integer(-1), std::nullopt},
        {VariableType::Int32, VariableType::Enumeration, true, valueOf(5, VariableType::Int32),
         "-5"},
        {VariableType::UInt64, VariableType::Int64, false,
         valueOf(~std::uint64_t{0}, VariableType::UInt64), std::nullopt},
        {VariableType::UInt64, VariableType::UInt64, false,
         valueOf(~std::uint64_t{0}, VariableType::UInt64), "18446744073709551615"},
        {VariableType::Int64, VariableType::Int32, false, integer(-2147483648LL), "-2147483648"},
        {VariableType::Int64, VariableType::Int32, false, integer(-2147483649LL), std::nullopt},
    };
    for (const auto& c : cases) {
        const cosim::Result<Carried> carried = cosim::carriedBetween(c.from, c.to);
        ASSERT_TRUE(carried) << carried.error();
        const std::optional<Value> out =
            cosim::carry(c.throughMap ? mapped : ValuePath{}, *carried, c.from, c.to, c.value);
        ASSERT_EQ(out.has_value(), c.expected.has_value()) << *c.expected;
        if (out) {
            EXPECT_EQ(cosim::formatValue(c.to, *out), *c.expected);
        }
    }
    EXPECT_FALSE(cosim::carriedBetween(VariableType::Float64, VariableType::Int32));
    EXPECT_FALSE(cosim::carriedBetween(VariableType::Boolean, VariableType::Int32));
    EXPECT_FALSE(cosim::carriedBetween(VariableType::String, VariableType::Float64));
    EXPECT_EQ(cosim::carriedBetween(VariableType::Binary, VariableType::Binary).error(),
              "cosim passes no Binary values along connections");
}

} // namespace
