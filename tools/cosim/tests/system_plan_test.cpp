// Systems of connected FMUs: the plans of good systems (bindings, units,
// transformations, nested systems, names, times, interfaces), read from the
// fixtures in tests/ssp and from small descriptions written here, and one
// table of bad systems that cosim refuses, each with its message.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "fmi/opened_fmu.h"
#include "fmi/system_package.h"
#include "plan/options.h"
#include "plan/system_plan.h"
#include "tests/run_cosim.h"
#include "tests/zip_writer.h"
#include "validation/ssp_rules.h"

namespace {

namespace fs = std::filesystem;
using cosim::Result;
using cosim::SystemPlan;
using cosim_test::Entry;
using cosim_test::readText;
using cosim_test::writeArchive;

// A description whose variable names hold dots, for the resolution of
// names; it has no binary, which planning does not need.
const char* const dottedDescription = R"(<?xml version="1.0"?>
<fmiModelDescription fmiVersion="2.0" modelName="dotted" guid="{d}">
<CoSimulation modelIdentifier="dotted"/>
<ModelVariables>
<ScalarVariable name="q.x" valueReference="0" causality="parameter" variability="fixed"><Real start="0"/></ScalarVariable>
<ScalarVariable name="x" valueReference="1" causality="parameter" variability="fixed"><Real start="0"/></ScalarVariable>
</ModelVariables>
<ModelStructure/>
</fmiModelDescription>
)";

// A description whose time is in hours.
const char* const hoursDescription = R"(<?xml version="1.0"?>
<fmiModelDescription fmiVersion="2.0" modelName="hours" guid="{h}">
<CoSimulation modelIdentifier="hours"/>
<UnitDefinitions><Unit name="h"><BaseUnit s="1" factor="3600"/></Unit></UnitDefinitions>
<ModelVariables>
<ScalarVariable name="time" valueReference="0" causality="independent" variability="continuous"><Real unit="h"/></ScalarVariable>
</ModelVariables>
<ModelStructure/>
</fmiModelDescription>
)";

// A description with differences of temperature (relativeQuantity, their
// own or their type's) beside a temperature, as parameters and inputs.
const char* const relativeDescription = R"(<?xml version="1.0"?>
<fmiModelDescription fmiVersion="2.0" modelName="relative" guid="{r}">
<CoSimulation modelIdentifier="relative"/>
<UnitDefinitions>
<Unit name="K"><BaseUnit K="1"/></Unit>
<Unit name="degC"><BaseUnit K="1" offset="273.15"/></Unit>
</UnitDefinitions>
<TypeDefinitions>
<SimpleType name="Difference"><Real unit="K" relativeQuantity="true"/></SimpleType>
</TypeDefinitions>
<ModelVariables>
<ScalarVariable name="T" valueReference="0" causality="parameter" variability="fixed"><Real unit="K" start="0"/></ScalarVariable>
<ScalarVariable name="dT" valueReference="1" causality="parameter" variability="fixed"><Real unit="K" relativeQuantity="true" start="0"/></ScalarVariable>
<ScalarVariable name="dTtyped" valueReference="2" causality="parameter" variability="fixed"><Real declaredType="Difference" unit="K" start="0"/></ScalarVariable>
<ScalarVariable name="u" valueReference="3" causality="input" variability="continuous"><Real unit="degC" start="0"/></ScalarVariable>
<ScalarVariable name="du" valueReference="4" causality="input" variability="continuous"><Real unit="degC" relativeQuantity="true" start="0"/></ScalarVariable>
</ModelVariables>
<ModelStructure/>
</fmiModelDescription>
)";

// The opening tag declares the four SSP namespaces the helpers below use, so their fragments need
// no declarations of their own. Keep the root's version attribute last: the "patch version" case
// cuts the text at the last "version=" and puts its own there. The XML declaration holds an
// earlier one, hence the search from the end.
const std::string head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ssd:SystemStructureDescription "
    "xmlns:ssd=\"http://ssp-standard.org/SSP1/SystemStructureDescription\" "
    "xmlns:ssc=\"http://ssp-standard.org/SSP1/SystemStructureCommon\" "
    "xmlns:ssv=\"http://ssp-standard.org/SSP1/SystemStructureParameterValues\" "
    "xmlns:ssm=\"http://ssp-standard.org/SSP1/SystemStructureParameterMapping\" "
    "name=\"t\" version=\"1.0\">\n";

// These are the units the connectors may name, and the times of a run from 0 to 4 in steps of 1. A
// caller of ssd() that gives its own last argument replaces all of this, the times included, and
// has to add `units` again if it still needs them.
const std::string units =
    "<ssd:Units>"
    "<ssc:Unit name=\"K\"><ssc:BaseUnit K=\"1\"/></ssc:Unit>"
    "<ssc:Unit name=\"degC\"><ssc:BaseUnit K=\"1\" offset=\"273.15\"/>"
    "</ssc:Unit>"
    "<ssc:Unit name=\"W\"><ssc:BaseUnit kg=\"1\" m=\"2\" s=\"-3\"/></ssc:Unit>"
    "</ssd:Units>\n"
    "<ssd:DefaultExperiment stopTime=\"4\"><ssd:Annotations>"
    "<ssc:Annotation type=\"org.hallblock.cosim\"><cosim:Experiment "
    "xmlns:cosim=\"urn:hallblock:cosim\" communicationStepSize=\"1\"/>"
    "</ssc:Annotation></ssd:Annotations></ssd:DefaultExperiment>\n";

// A system description of the elements and connections, with the system's
// own connectors and bindings in `before` and the units and the experiment
// (or what is given) after the system.
std::string ssd(const std::string& elements, const std::string& connections = "",
                const std::string& before = "", const std::string& after = units) {
    // The order of the parts matters, because elements out of order are refused: the system's
    // connectors and bindings, then Elements, then Connections. Without connections the whole
    // ssd:Connections element is left out. What is in `after` belongs to the description and
    // follows the closed system.
    return head + "<ssd:System name=\"top\">\n" + before + "<ssd:Elements>\n" + elements +
           "</ssd:Elements>\n" +
           (connections.empty() ? ""
                                : "<ssd:Connections>\n" + connections + "</ssd:Connections>\n") +
           "</ssd:System>\n" + after + "</ssd:SystemStructureDescription>\n";
}

// A component of the fixture FMU `fmu` with the connectors (and what else
// goes inside it).
std::string component(const std::string& name, const std::string& connectors = "",
                      const std::string& attributes = "source=\"fmus/feedthrough\"",
                      const std::string& inside = "") {
    // `attributes` replaces the default source as a whole, so a caller that adds an implementation
    // or a type has to repeat the source. Bindings go in `inside`, which follows the connectors as
    // the format's order asks.
    return "<ssd:Component name=\"" + name + "\" " + attributes + ">" +
           (connectors.empty() ? "" : "<ssd:Connectors>" + connectors + "</ssd:Connectors>") +
           inside + "</ssd:Component>\n";
}

// Without `type` the connector declares none, and the FMU's variable decides: joining the bare
// connectors yi and u is refused as Integer into Real. With a type or unit given, it has to agree
// with the variable's.
std::string connector(const std::string& name, const std::string& kind,
                      const std::string& type = "") {
    return "<ssd:Connector name=\"" + name + "\" kind=\"" + kind + "\">" + type +
           "</ssd:Connector>";
}

// An empty element name stands for the system that holds the connection, so connection("", "gain",
// "c", "endTime") leads from the system's own connector gain to c.endTime. `inside` takes a
// transformation.
std::string connection(const std::string& from, const std::string& fromConnector,
                       const std::string& to, const std::string& toConnector,
                       const std::string& inside = "", const std::string& attributes = "") {
    // The attribute has to be absent, not empty, to mean the enclosing system; the trailing space
    // parts it from the next attribute.
    auto element = [](const char* attribute, const std::string& name) {
        return name.empty() ? std::string() : std::string(attribute) + "=\"" + name + "\" ";
    };
    return "<ssd:Connection " + element("startElement", from) + "startConnector=\"" +
           fromConnector + "\" " + element("endElement", to) + "endConnector=\"" + toConnector +
           "\" " + attributes + ">" + inside + "</ssd:Connection>\n";
}

// An inline parameter set of `parameters` in a binding with `attributes`.
std::string binding(const std::string& parameters, const std::string& attributes = "",
                    const std::string& mapping = "", const std::string& setUnits = "") {
    // The units follow the parameters inside the set, and the mapping follows the values inside
    // the binding. A set resolves unit names by its own ssv:Units, not by the description's, so a
    // parameter with a unit needs `setUnits` too. Passing a source in `attributes` makes a binding
    // with two origins, which one of the bad cases uses.
    return "<ssd:ParameterBindings><ssd:ParameterBinding " + attributes +
           "><ssd:ParameterValues><ssv:ParameterSet version=\"1.0\" name=\"p\"><ssv:Parameters>" +
           parameters + "</ssv:Parameters>" + setUnits +
           "</ssv:ParameterSet></ssd:ParameterValues>" + mapping +
           "</ssd:ParameterBinding></ssd:ParameterBindings>";
}

// `value` is the whole typed element, such as <ssv:Real value="1"/>, so that a case can choose the
// type and the unit.
std::string parameter(const std::string& name, const std::string& value) {
    return "<ssv:Parameter name=\"" + name + "\">" + value + "</ssv:Parameter>";
}

// The tests reach the code in two ways: plan() calls the planner within this process and hands
// back the plan to look into, while cosim() gives the exit code and the output of the whole
// program.
class SystemPlanTest : public cosim_test::FixtureTest {
  protected:
    // The descriptions and parameter files are copied to the root of the scratch folder and the
    // FMUs appear below it in fmus, so that relative sources such as fmus/counter.fmu resolve for
    // the fixtures and for the descriptions written by the tests alike.
    void SetUp() override {
        for (const fs::directory_entry& entry : fs::directory_iterator(COSIM_SSP_FIXTURES)) {
            fs::copy(entry.path(), scratch.path() / entry.path().filename());
        }
        const fs::path fmus = scratch.path() / "fmus";
        fs::create_directory(fmus);
        fs::create_directory_symlink(COSIM_FEEDTHROUGH, fmus / "feedthrough");
        fs::create_symlink(COSIM_COUNTER_FMU, fmus / "counter.fmu");
        fs::create_symlink(COSIM_RAMP_FMU, fmus / "ramp.fmu");
        fs::create_symlink(COSIM_INTEGRATOR_FMU, fmus / "integrator.fmu");
        fs::create_symlink(COSIM_SLAVE_FMU, fmus / "slave.fmu");
        // A folder with a modelDescription.xml stands in for an unpacked FMU. These three have no
        // binary, so they can be planned with plan() but not run.
        fs::create_directory(fmus / "dotted");
        cosim_test::writeText(fmus / "dotted" / "modelDescription.xml", dottedDescription);
        fs::create_directory(fmus / "hours");
        cosim_test::writeText(fmus / "hours" / "modelDescription.xml", hoursDescription);
        fs::create_directory(fmus / "relative");
        cosim_test::writeText(fmus / "relative" / "modelDescription.xml", relativeDescription);
    }

    // The plan of the system, which must pass the checks, run with the
    // arguments.
    Result<SystemPlan> plan(const std::string& system, std::vector<std::string> arguments = {}) {
        // The system's path goes after the options, as on a command line. The arguments come by
        // value, so the caller's table entry is not changed.
        arguments.push_back(system);
        const Result<cosim::Options> options = cosim::parseCommandLine(arguments);
        // The prefixes "command line: " here and "refused: " below show in a failing test which
        // stage stopped; an error without either comes from makeSystemPlan.
        if (!options) {
            return cosim::fail("command line: " + options.error());
        }
        const cosim::SystemPackage package(system, options->variant, options->maxUnpackedSize);
        // Each FMU is held by pointer so that it stays in place when the vector grows;
        // `descriptions` keeps addresses inside these objects and would dangle if they moved.
        std::vector<std::unique_ptr<cosim::OpenedFmu>> opened;
        std::vector<const cosim::ModelDescription*> descriptions;
        cosim::OpenSettings settings;
        // Planning reads the descriptions alone, and without this the FMUs that SetUp writes as a
        // bare description could not be used.
        settings.loadBinary = false;
        // The descriptions are collected in the order of documents().fmus, because the checks and
        // the planner receive the two side by side.
        for (const std::string& fmu : package.documents().fmus) {
            opened.push_back(std::make_unique<cosim::OpenedFmu>(fmu, settings));
            descriptions.push_back(&opened.back()->description());
        }
        // The package's own problems come first, then those found by comparing the system with its
        // FMUs.
        std::vector<cosim::Problem> problems = package.problems();
        for (cosim::Problem& problem : cosim::validateSystem(package.documents(), descriptions)) {
            problems.push_back(problem);
        }
        for (const cosim::Problem& problem : problems) {
            // The first error ends the attempt. Warnings let the plan go on, so a system with a
            // questionable but usable part can still be tested here.
            if (problem.severity == cosim::Severity::error) {
                return cosim::fail("refused: " + cosim::formatProblem(problem));
            }
        }
        // The table stays empty without --input-file, which is how the tests see what becomes of a
        // system input that has no column.
        std::optional<cosim::InputTable> table;
        if (options->inputFile) {
            Result<cosim::InputTable> read = cosim::parseInputCsv(readText(*options->inputFile));
            EXPECT_TRUE(read) << read.error();
            table = std::move(*read);
        }
        return cosim::makeSystemPlan(*options, package.documents(), descriptions, std::move(table));
    }
};

// The name is the full path through nested systems, such as "sub.c". A missing one records a test
// failure and returns the first component, so the caller has something to go on with; the plan
// must therefore hold at least one. The reference lives as long as the plan.
const cosim::SystemComponent& componentOf(const SystemPlan& plan, const std::string& name) {
    for (const cosim::SystemComponent& component : plan.components) {
        if (component.name == name) {
            return component;
        }
    }
    ADD_FAILURE() << "no component " << name;
    return plan.components.front();
}

// The start value the component's plan gives the variable, as text.
std::string startOf(const SystemPlan& plan, const std::string& name, const std::string& variable) {
    // The plan splits start values into those set before initialization and those set in it. A
    // test asks only what value was given, so both lists are searched and the first match counts.
    // "(none)" means the plan sets nothing and the FMU keeps its own start value.
    const cosim::Plan& own = componentOf(plan, name).plan;
    for (const auto* starts : {&own.startBefore, &own.startInInitialization}) {
        for (const cosim::StartValue& start : *starts) {
            if (start.variable.name == variable) {
                // A String comes back as it is; other types go through the program's number
                // format, so that 2.0 reads "2" in the expected tables.
                return start.variable.type == cosim::VariableType::String
                           ? start.text
                           : cosim::formatValue(start.variable.type, start.value);
            }
        }
    }
    return "(none)";
}

// A match on part of one line is enough, so the tests need not repeat the full wording. An empty
// list gives false.
bool mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

// bindings.ssd gives some variables a value at more than one level, and the table tells which one
// reaches the plan. A binding of the enclosing system beats one of the component, and within a
// component the later beats the earlier. The integrator's "(none)" shows that a variable no
// binding names is left alone.
TEST_F(SystemPlanTest, BindingsApplyFromTheDeepestLevelUpAndStartValuesLast) {
    const Result<SystemPlan> planned = plan(scratch / "bindings.ssd");
    ASSERT_TRUE(planned) << planned.error();
    const struct {
        const char* component;
        const char* variable;
        const char* value;
    } expected[] = {
        {"a", "endTime", "2"},      // the later of the component's own bindings
        {"a", "pendingPolls", "5"}, // the system's, from params.ssv with prefix "a.", wins
        {"a", "e", "3"},            // an enumeration by its item's name
        {"b", "u", "293.15"},       // 20 degC into a variable in K
        {"counter", "limit", "8"},  // mapped and transformed; the unmapped 99 not applied
        {"ramp", "level", "40"},    // no unit on the variable: 20, then times 2
        {"integrator", "gain", "(none)"},
    };
    for (const auto& entry : expected) {
        EXPECT_EQ(startOf(*planned, entry.component, entry.variable), entry.value)
            << entry.component << "." << entry.variable;
    }
    // A parameter that matches no variable is a warning and not an error, so the plan above still
    // succeeds.
    EXPECT_TRUE(mentions(planned->run.warnings, "parameter 'a.nothing'"));

    // --start-value replaces what the bindings gave: a.endTime goes from 2 to 3 and counter.limit
    // from 8 to 9. The value 9 is taken as typed, with no mapping or transformation. What the
    // options do not name, such as a.pendingPolls, keeps its bound value.
    const Result<SystemPlan> overridden =
        plan(scratch / "bindings.ssd",
             {"--start-value", "a.endTime", "3", "--start-value", "counter.limit", "9"});
    ASSERT_TRUE(overridden) << overridden.error();
    EXPECT_EQ(startOf(*overridden, "a", "endTime"), "3");
    EXPECT_EQ(startOf(*overridden, "counter", "limit"), "9");
    EXPECT_EQ(startOf(*overridden, "a", "pendingPolls"), "5");
}

// Five components plan with four FMUs, as two of them name the same source. The interface is
// chosen for each component: the ramp asks for Model Exchange by its implementation attribute, and
// the integrator is planned for Co-Simulation.
TEST_F(SystemPlanTest, ComponentsShareTheirFmuAndChooseTheirInterface) {
    const Result<SystemPlan> planned = plan(scratch / "bindings.ssd");
    ASSERT_TRUE(planned) << planned.error();
    ASSERT_EQ(planned->fmus.size(), 4u); // a and b share the feedthrough
    EXPECT_EQ(componentOf(*planned, "a").fmu, componentOf(*planned, "b").fmu);
    EXPECT_EQ(componentOf(*planned, "ramp").interface, cosim::FmuInterface::modelExchange);
    EXPECT_EQ(componentOf(*planned, "integrator").interface, cosim::FmuInterface::coSimulation);
    // The default columns: each component's outputs as its single run has them.
    const std::vector<cosim::Variable>& outputs = componentOf(*planned, "counter").plan.outputs;
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].name, "count");
    // The annotation's step, and its output interval as a whole number of steps.
    EXPECT_EQ(planned->run.grid.interval, 0.5);
    // Two steps of 0.5 make a row, so the output interval is 1. The plan keeps the ratio as a
    // whole number, which spares the run any comparison of rounded times.
    EXPECT_EQ(planned->stepsPerRow, 2u);
    EXPECT_TRUE(mentions(planned->settings,
                         "communication step 0.5 (cosim:Experiment's communicationStepSize)"));

    // FMI 1.0 tells parameters by their variability.
    const std::string fmi1 =
        file("fmi1.ssd", ssd(component("s",
                                       connector("u", "input") + connector("y", "output") +
                                           connector("gain", "parameter"),
                                       "source=\"fmus/slave.fmu\"")));
    const Result<SystemPlan> slave = plan(fmi1);
    EXPECT_TRUE(slave) << slave.error();

    // bindings.ssd plans well without options, as shown above, so these refusals come from the
    // arguments alone. The last case asks for an interface the ramp does offer and fails at the
    // output name instead.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } refused[] = {
        {{"--interface-type", "counter=me"}, "the FMU does not offer Model Exchange"},
        {{"--interface-type", "ramp=cs"},
         "the component's implementation attribute asks for "
         "ModelExchange"},
        {{"--interface-type", "nobody=cs"}, "the system has no component 'nobody'"},
        {{"--interface-type", "ramp=me", "--output-variable", "ramp.nothing"},
         "the component 'ramp': the model has no variable"},
    };
    for (const auto& entry : refused) {
        // The planner returns the error as a value; nothing is run here.
        const Result<SystemPlan> made = plan(scratch / "bindings.ssd", entry.arguments);
        ASSERT_FALSE(made) << entry.message;
        EXPECT_NE(made.error().find(entry.message), std::string::npos) << made.error();
    }
}

TEST_F(SystemPlanTest, ConnectionsFlattenWithTheirUnitsAndTransformations) {
    // The file gives a column to the system's input and to two inputs that no connection feeds. A
    // component's column is written Component.variable, also where the component lies in a nested
    // system or has a dot in its name.
    cosim_test::writeText(scratch.path() / "in.csv", "time,setpoint,sub.c.i,p.q.i\n0,1,2,3\n");
    const Result<SystemPlan> planned =
        plan(scratch / "connections.ssd", {"--input-file", scratch / "in.csv"});
    ASSERT_TRUE(planned) << planned.error();
    // All the components of this system name the same FMU, so it is opened once.
    EXPECT_EQ(planned->fmus.size(), 1u);
    EXPECT_EQ(planned->run.grid.interval, 0.25); // osp:FixedStepAlgorithm
    using Map = cosim::ValueMap;
    // Each name is the final pair of component variables, with the connectors of nested systems in
    // between removed. The units K to degC give an offset of 273.15 to take off, so 300 becomes
    // 26.85; kW to W gives the factor 1000, so 2 becomes 2000. The Boolean map swaps 0 and 1. The
    // path into sub.c.ud carries a unit conversion and a factor of 10 together.
    const struct {
        const char* name;
        cosim::UnitConversion unit;
        cosim::LinearTransformation linear;
        Map map;
    } expected[] = {
        {"a.y -> b.ud", {true, 1, 0, 273.15, 1}, {}, {}},
        {"a.y -> b.u", {}, {true, 2, 1}, {}}, // written from b.u to a.y
        {"a.yb -> b.b", {}, {}, Map{{0, 1}, {1, 0}}},
        {"a.yi -> b.i", {}, {}, Map{{1, 10}}},
        {"a.ye -> b.e", {}, {}, Map{{2, 3}}}, // low -> high of the FMU's Mode
        {"a.y -> sub.c.ud", {true, 1, 0, 273.15, 1}, {true, 10, 0}, {}},
        {"a.ys -> sub.c.s", {}, {}, {}},
        {"a.yd -> p.q.ud", {true, 1000, 0, 0, 1}, {}, {}}, // kW into W
    };
    // The equal count, with each name looked up below, rules out extra connections without fixing
    // their order.
    ASSERT_EQ(planned->connections.size(), std::size(expected));
    for (const auto& entry : expected) {
        const auto found =
            std::find_if(planned->connections.begin(), planned->connections.end(),
                         [&](const cosim::SystemConnection& c) { return c.name == entry.name; });
        ASSERT_NE(found, planned->connections.end()) << entry.name;
        const cosim::ValuePath& path = found->path;
        EXPECT_EQ(path.unit.active, entry.unit.active) << entry.name;
        // The factors of an inactive conversion mean nothing to the run, so they are compared only
        // where a conversion is expected.
        if (entry.unit.active) {
            EXPECT_EQ(path.unit.factorFrom, entry.unit.factorFrom) << entry.name;
            EXPECT_EQ(path.unit.offsetTo, entry.unit.offsetTo) << entry.name;
            EXPECT_EQ(path.unit.factorTo, entry.unit.factorTo) << entry.name;
        }
        // Unlike the unit's, the factor and offset are compared even when inactive, so an
        // untransformed connection has to keep the defaults of the type.
        EXPECT_EQ(path.linear.active, entry.linear.active) << entry.name;
        EXPECT_EQ(path.linear.factor, entry.linear.factor) << entry.name;
        EXPECT_EQ(path.linear.offset, entry.linear.offset) << entry.name;
        // An empty map passes values through unchanged. Enumerations are compared by their
        // numbers, so low to high appears as 2 to 3.
        EXPECT_EQ(path.map, entry.map) << entry.name;
    }
    // The system's input and two unconnected inputs, one of a component
    // whose name holds a dot.
    ASSERT_EQ(planned->inputs.size(), 3u);
    EXPECT_EQ(planned->inputs[0].column, "setpoint");
    ASSERT_EQ(planned->inputs[0].targets.size(), 1u);
    // A target holds the index of its component in the plan's list, and reading the name back
    // through it checks that the index points to the right one. Here setpoint ends at p.q.u.
    EXPECT_EQ(planned->components[planned->inputs[0].targets[0].component].name, "p.q");
    EXPECT_EQ(planned->inputs[0].targets[0].input.name, "u");
    EXPECT_EQ(planned->inputs[0].variable.variability, cosim::Variability::continuous);
    EXPECT_EQ(planned->inputs[2].targets[0].input.name, "i");
    // The run's own list has to match the plan's inputs in number, one for each column of the
    // file.
    EXPECT_EQ(planned->run.inputs.size(), 3u);

    // Without a file the plan still succeeds: an input with no column is told in a note and is not
    // an error.
    const Result<SystemPlan> without = plan(scratch / "connections.ssd");
    ASSERT_TRUE(without) << without.error();
    EXPECT_TRUE(mentions(without->run.notes, "the system input 'setpoint' has no column"));
}

// A difference converts between units by their factors alone: 0.5 degC of
// difference is 0.5 K, where a temperature of 0.5 degC is 273.65 K; a
// temperature in K into a difference in degC passes as it is.
TEST_F(SystemPlanTest, DifferencesConvertByTheFactorsAlone) {
    // The same value is bound to three parameters in K, of which T is a temperature and the other
    // two are differences, one by its own attribute and one by its type's. The expected results,
    // 0.5 + 273.15 = 273.65 against a plain 0.5, thus differ through relativeQuantity alone.
    const std::string value = "<ssv:Real value=\"0.5\" unit=\"degC\"/>";
    // A unit used in a parameter set has to be defined in that set, though the description defines
    // degC too.
    const std::string setUnits = "<ssv:Units><ssc:Unit name=\"degC\"><ssc:BaseUnit K=\"1\" "
                                 "offset=\"273.15\"/></ssc:Unit></ssv:Units>";
    // The connectors name the unit the FMU gives u and du, since a connector whose unit differs
    // from its variable's is refused.
    const std::string degC = "<ssc:Real unit=\"degC\"/>";
    const std::string system =
        file("relative.ssd",
             ssd(component("a", connector("y", "output", "<ssc:Real unit=\"K\"/>")) +
                     component("r", connector("u", "input", degC) + connector("du", "input", degC),
                               "source=\"fmus/relative\"",
                               binding(parameter("T", value) + parameter("dT", value) +
                                           parameter("dTtyped", value),
                                       "", "", setUnits)),
                 connection("a", "y", "r", "u") + connection("a", "y", "r", "du")));
    const Result<SystemPlan> planned = plan(system);
    ASSERT_TRUE(planned) << planned.error();
    EXPECT_EQ(startOf(*planned, "r", "T"), "273.65");
    EXPECT_EQ(startOf(*planned, "r", "dT"), "0.5");
    EXPECT_EQ(startOf(*planned, "r", "dTtyped"), "0.5");
    for (const cosim::SystemConnection& connection : planned->connections) {
        SCOPED_TRACE(connection.name);
        // Both connections start at the same temperature a.y in K and end at inputs in degC. Only
        // u takes the conversion, which is active with the offset 273.15; into du none is active,
        // because a difference has no zero point to shift.
        const bool difference = connection.input.name == "du";
        EXPECT_EQ(connection.path.unit.active, !difference);
        if (!difference) {
            EXPECT_EQ(connection.path.unit.offsetTo, 273.15);
        }
    }
    // Without this count the loop would also pass on a plan that had lost its connections.
    EXPECT_EQ(planned->connections.size(), 2u);
}

// A value bound to a parameter connector of a system follows the system's connections inwards and
// ends as a start value of the component. Two paths are tried: one converts a unit at the top
// level, the other applies a factor inside a nested system.
TEST_F(SystemPlanTest, SystemParametersPassTheirBoundValuesDown) {
    const std::string degC = "<ssv:Units><ssc:Unit name=\"degC\"><ssc:BaseUnit K=\"1\" "
                             "offset=\"273.15\"/></ssc:Unit></ssv:Units>";
    // The nested system offers gain and passes it, doubled, to endTime of its component: a bound 3
    // becomes the 6 expected below. The empty start element in the connection means sub itself.
    const std::string sub =
        "<ssd:System name=\"sub\"><ssd:Connectors>" + connector("gain", "parameter") +
        "</ssd:Connectors><ssd:Elements>" + component("c", connector("endTime", "parameter")) +
        "</ssd:Elements><ssd:Connections>" +
        connection("", "gain", "c", "endTime", "<ssc:LinearTransformation factor=\"2\"/>") +
        "</ssd:Connections></ssd:System>";
    // The binding at the top sets its own parameter T and, by the path "sub.gain", one of the
    // nested system. T carries degC and a.u is in K, so 20 arrives as 293.15. The set brings its
    // own definition of degC along.
    const std::string system =
        file("parameters.ssd",
             ssd(component("a", connector("u", "input")) + sub, connection("", "T", "a", "u"),
                 "<ssd:Connectors>" + connector("T", "parameter", "<ssc:Real unit=\"degC\"/>") +
                     "</ssd:Connectors>" +
                     binding(parameter("T", "<ssv:Real value=\"20\" unit=\"degC\"/>") +
                                 parameter("sub.gain", "<ssv:Real value=\"3\"/>"),
                             "", "", degC)));
    // Both values must turn up in the start values, as nothing would carry them during the run:
    // the plan's list of connections stays empty.
    const Result<SystemPlan> planned = plan(system);
    ASSERT_TRUE(planned) << planned.error();
    EXPECT_EQ(startOf(*planned, "a", "u"), "293.15");
    EXPECT_EQ(startOf(*planned, "sub.c", "endTime"), "6");
    EXPECT_TRUE(planned->connections.empty()); // a parameter is no connection of the run
}

// The dots in a name may belong to a nested system, to a component or to a variable, so each split
// is tried against the components and the FMU's variables q.x and x. "p.q.q.x" fits only p.q with
// q.x, because p has no q.q.x. "p.q.x" fits both p with q.x and p.q with x, and is refused as
// ambiguous instead of taking either.
TEST_F(SystemPlanTest, NamesResolveByTheComponentsAlongThePath) {
    const std::string dotted = "source=\"fmus/dotted\"";
    // The components p and p.q lie side by side and share the FMU, which is what makes the clash
    // possible. The third has the full name s.t.u, as the name of its system holds a dot itself.
    const std::string system =
        file("names.ssd", ssd(component("p", "", dotted) + component("p.q", "", dotted) +
                              "<ssd:System name=\"s.t\"><ssd:Elements>" +
                              component("u", "", dotted) + "</ssd:Elements></ssd:System>"));
    const struct {
        const char* name;
        const char* component; // nullptr: refused
        const char* variable;
        const char* message;
    } cases[] = {
        {"p.x", "p", "x", ""},
        {"p.q.q.x", "p.q", "q.x", ""},
        {"s.t.u.q.x", "s.t.u", "q.x", ""},
        {"p.q.x", nullptr, "", "the name means both p.q.x and p.q.x"},
        {"p.q.y", nullptr, "", "the component 'p.q': the model has no variable"},
        {"s.x", nullptr, "", "no component of the system is named"},
    };
    for (const auto& entry : cases) {
        // --start-value is used as the probe: it needs the name resolved, and the value 1 in the
        // plan shows which variable it reached, the start values in the FMU being 0.
        const Result<SystemPlan> planned = plan(system, {"--start-value", entry.name, "1"});
        // For a name that must not resolve, the table gives the message in place of a component.
        // "p.q.y" is reported against p.q, the longer of the two components that begin the name.
        if (entry.component == nullptr) {
            ASSERT_FALSE(planned) << entry.name;
            EXPECT_NE(planned.error().find(entry.message), std::string::npos) << planned.error();
            continue;
        }
        ASSERT_TRUE(planned) << entry.name << ": " << planned.error();
        EXPECT_EQ(startOf(*planned, entry.component, entry.variable), "1") << entry.name;
    }
}

// An option beats an annotation, and an annotation beats the attributes of the DefaultExperiment.
// Each of start, stop, step and output interval is settled on its own, so one run can take them
// from different places.
TEST_F(SystemPlanTest, TimesComeFromTheCommandLineTheAnnotationsOrTheExperiment) {
    // An empty annotation leaves out the ssd:Annotations element altogether, so the case has
    // nothing but the plain attributes.
    auto experiment = [](const std::string& attributes, const std::string& annotation) {
        return "<ssd:DefaultExperiment " + attributes + ">" +
               (annotation.empty() ? "" : "<ssd:Annotations>" + annotation + "</ssd:Annotations>") +
               "</ssd:DefaultExperiment>\n";
    };
    // Its stop time 8 differs from the 4 in the attributes, which makes visible which of the two
    // was used. The output interval of 1 over the step of 0.5 gives two steps a row.
    const std::string ours = "<ssc:Annotation type=\"org.hallblock.cosim\"><cosim:Experiment "
                             "xmlns:cosim=\"urn:hallblock:cosim\" communicationStepSize=\"0.5\" "
                             "outputInterval=\"1\" stopTime=\"8\"/></ssc:Annotation>";
    // This annotation brings a step only, so the stop time has to come from the attributes, and
    // the output interval from an option or from the step.
    const std::string osp =
        "<ssc:Annotation type=\"com.opensimulationplatform\"><osp:Algorithm "
        "xmlns:osp=\"http://opensimulationplatform.com/SSP/OSPAnnotations\">"
        "<osp:FixedStepAlgorithm baseStepSize=\"0.1\"/></osp:Algorithm></ssc:Annotation>";
    // With an output interval of 2 and no step, the step becomes 2, one to a row. With the step
    // changed to 0.25 the annotation's interval of 1 needs four. A step of 0.3 does not go into 1
    // a whole number of times and is refused. The step of 0.1 goes five times into 0.5, although
    // neither 0.1 nor the quotient need be exact in binary.
    const struct {
        std::string experiment;
        std::vector<std::string> arguments;
        // In a case that expects a refusal these stay 0 and are not looked at.
        double start, stop, step;
        std::uint64_t stepsPerRow;
        const char* message; // a refusal, or empty
    } cases[] = {
        {"", {}, 0, 0, 0, 0, "the stop time is not set"},
        {experiment("stopTime=\"4\"", ""), {}, 0, 0, 0, 0, "the communication step is not set"},
        {experiment("stopTime=\"4\"", ""), {"--output-interval", "2"}, 0, 4, 2, 1, ""},
        {experiment("startTime=\"1\" stopTime=\"4\"", ours), {}, 1, 8, 0.5, 2, ""},
        {experiment("stopTime=\"4\"", ours), {"--communication-step", "0.25"}, 0, 8, 0.25, 4, ""},
        {experiment("stopTime=\"4\"", ours),
         {"--stop-time", "2", "--start-time", "1"},
         1,
         2,
         0.5,
         2,
         ""},
        {experiment("stopTime=\"4\"", ours),
         {"--communication-step", "0.3"},
         0,
         0,
         0,
         0,
         "is not a whole multiple of the communication step 0.3"},
        {experiment("stopTime=\"1\"", osp), {"--output-interval", "0.5"}, 0, 1, 0.1, 5, ""},
        {experiment("stopTime=\"1\"", osp), {}, 0, 1, 0.1, 1, ""},
    };
    for (const auto& entry : cases) {
        // The experiment takes the place of `units`, so no time is left over from the default
        // text. The component declares no connectors, and so needs none of the unit definitions
        // dropped with it.
        const std::string system = file("times.ssd", ssd(component("a"), "", "", entry.experiment));
        const Result<SystemPlan> planned = plan(system, entry.arguments);
        // An empty message marks a case that has to plan.
        if (*entry.message != '\0') {
            ASSERT_FALSE(planned) << entry.experiment;
            EXPECT_NE(planned.error().find(entry.message), std::string::npos) << planned.error();
            continue;
        }
        ASSERT_TRUE(planned) << entry.experiment << ": " << planned.error();
        EXPECT_EQ(planned->run.grid.start, entry.start) << entry.experiment;
        EXPECT_EQ(planned->run.grid.stop, entry.stop) << entry.experiment;
        // The step may come out of a division or a parse, so the last bits are allowed to differ;
        // start and stop are taken over as given and compared exactly.
        EXPECT_DOUBLE_EQ(planned->run.grid.interval, entry.step) << entry.experiment;
        EXPECT_EQ(planned->stepsPerRow, entry.stepsPerRow) << entry.experiment;
    }
}

// The whole program is run here, because the lines are looked for on its error output. The case
// mixes origins: the start from an option, the stop from the attributes, the step from the
// annotation, and the interval and algorithm from their defaults.
TEST_F(SystemPlanTest, DebugLoggingPrintsTheSettingsAndWhereTheyCameFrom) {
    const std::string system = file("a.ssd", ssd(component("a")));
    const cosim_test::Outcome run =
        cosim({"--debug-logging", "--output-file", scratch / "a.csv", "--start-time", "1", system});
    for (const char* setting : {"cosim: setting: start time 1 (--start-time)",
                                "cosim: setting: stop time 4 (the DefaultExperiment's stopTime)",
                                "cosim: setting: communication step 1 (cosim:Experiment's "
                                "communicationStepSize)",
                                "cosim: setting: output interval 1 (the communication step)",
                                "cosim: setting: algorithm jacobi (the default)"}) {
        EXPECT_NE(run.err.find(setting), std::string::npos) << setting << "\n" << run.err;
    }
}

// The plan is carried through to numbers, in a run that uses a binding, a unit conversion and a
// connection at once.
TEST_F(SystemPlanTest, RunsTheSystemItPlans) {
    // a's ud, bound to 300, passes to its output yd in K and from there, as
    // degrees Celsius, into b's ud and its output yd.
    const std::string system = file(
        "run.ssd", ssd(component("a", connector("yd", "output", "<ssc:Real unit=\"K\"/>"),
                                 "source=\"fmus/feedthrough\"",
                                 binding(parameter("ud", "<ssv:Real value=\"300\"/>"))) +
                           component("b", connector("ud", "input", "<ssc:Real unit=\"degC\"/>")),
                       connection("a", "yd", "b", "ud")));
    // The option cuts the run from the description's stop time of 4 to 2. The outputs are asked
    // for with b first, to show below that the file orders them by component.
    const cosim_test::Outcome run =
        cosim({"--output-variable", "b.yd", "--output-variable", "a.yd", "--stop-time", "2",
               "--output-file", scratch / "out.csv", system});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::vector<std::string>> rows =
        cosim_test::csvCells(readText(scratch / "out.csv"));
    // One header and the rows at 0, 1 and 2.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"\"time\"", "\"a.yd\"", "\"b.yd\""}));
    // The expected cell is computed and formatted as the program does it, because 300 - 273.15 in
    // binary need not print as 26.85.
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"2", "300", cosim::formatReal(300 - 273.15)}));
}

// A package of the entries, with the counter FMU under resources/.
std::string package(const fs::path& file, std::vector<Entry> entries) {
    // The archive gets the real counter besides the caller's entries, so sources of the form
    // resources/counter.fmu resolve in it. It comes last, after the descriptions the caller gave.
    entries.push_back({"resources/counter.fmu", readText(COSIM_COUNTER_FMU)});
    writeArchive(file, entries);
    return file.string();
}

// A package may hold several descriptions. SystemStructure.ssd is the one used by default, with
// one component here, and --variant picks another by its file name, with two. The differing counts
// show which was read.
TEST_F(SystemPlanTest, APackageHoldsItsFmusAndVariants) {
    const std::string counter =
        ssd(component("c", connector("count", "output"), "source=\"resources/counter.fmu\""));
    const std::string system =
        package(scratch.path() / "good.ssp", {{"SystemStructure.ssd", counter},
                                              {"Other.ssd", ssd(component("c1", "",
                                                                          "source=\"resources/"
                                                                          "counter.fmu\"") +
                                                                component("c2", "",
                                                                          "source=\"resources/"
                                                                          "counter.fmu\""))}});
    const Result<SystemPlan> planned = plan(system);
    ASSERT_TRUE(planned) << planned.error();
    ASSERT_EQ(planned->components.size(), 1u);
    const Result<SystemPlan> variant = plan(system, {"--variant", "Other.ssd"});
    ASSERT_TRUE(variant) << variant.error();
    ASSERT_EQ(variant->components.size(), 2u);
    // The two components of the variant share one entry of the archive, and so one FMU in the
    // plan.
    EXPECT_EQ(variant->fmus.size(), 1u);

    // The rules the program holds itself are checked first, as they need no schema files.
    const cosim_test::Outcome validated = cosim({"--validate", system});
    EXPECT_EQ(validated.exitCode, 0) << validated.out << validated.err;
    // The remaining checks need the SSP schemas. Without a folder for them the test is reported as
    // skipped, after the checks above have been made.
    if (*COSIM_SSP_SCHEMA_DIR == '\0') {
        GTEST_SKIP() << "SKIPPED: no SSP schemas; configure with HALLBLOCK_SSP_SCHEMA_DIR";
    }
    const cosim_test::Outcome schema =
        cosim({"--validate", "--schema-dir", COSIM_SSP_SCHEMA_DIR, system});
    EXPECT_EQ(schema.exitCode, 0) << schema.out << schema.err;
    // The description is the good one with an empty ssd:Annotations added after the experiment,
    // and that is reported under "error: schema:".
    const std::string wrong =
        package(scratch.path() / "wrong.ssp",
                {{"SystemStructure.ssd", ssd(component("c", "", "source=\"resources/counter.fmu\""),
                                             "", "", units + "<ssd:Annotations/>")}});
    const cosim_test::Outcome invalid =
        cosim({"--validate", "--schema-dir", COSIM_SSP_SCHEMA_DIR, wrong});
    EXPECT_EQ(invalid.exitCode, 1);
    // The message names the entry within the archive, so that a reader can find the description at
    // fault.
    EXPECT_NE(invalid.out.find("SystemStructure.ssd:"), std::string::npos) << invalid.out;
    EXPECT_NE(invalid.out.find("error: schema:"), std::string::npos) << invalid.out;
}

// ---- bad systems

struct Bad {
    // The label shows up in the trace of a failing case and has no effect on the run.
    const char* label;
    std::string text; // the system description, or empty for a package case
    // Any part of the program's error output may match, so a case gives just the telling words
    // and, where useful, the place in the system.
    std::string message;
    std::vector<std::string> arguments = {};
    // All but two cases end with 1. The two that exit with 2 use options in a form meant for
    // single FMUs: --record-events, and --interface-type without a component.
    int exitCode = 1;
};

// The connectors are declared without types, so those of the FMU count: y, u and ud are Real and
// yi is Integer. With b this gives a good connection, y into u, and from the same parts the
// mismatch yi into u. The letters a and b are also the element names the messages quote.
const std::string a = component("a", connector("y", "output") + connector("yi", "output") +
                                         connector("u", "input") + connector("ud", "input"));
// b declares no ud, which the case of the dangling connector relies on. Its input e names the
// enumeration B, defined only in the descriptions that are given `enumerations`. Cases that use b
// for something else still find their message, because the test searches the whole error output
// for it.
const std::string b = component("b", connector("u", "input") + connector("y", "output") +
                                         connector("e", "input", "<ssc:Enumeration name=\"B\"/>"));

// The cases follow the stages a system passes through: the XML and its attributes, names and units
// within the file, the FMUs behind the sources, connections with their transformations, parameter
// bindings, and last the options. A new case belongs with its stage and should spoil one thing in
// a description that is otherwise good.
std::vector<Bad> badSystems() {
    // A and B hold the same item with the same value, so only their names differ, and joining them
    // without a mapping is refused all the same. As neither has an item y, a map entry with that
    // target fails. `units` is added at the end because this text replaces it in ssd().
    const std::string enumerations =
        "<ssd:Enumerations><ssc:Enumeration name=\"A\"><ssc:Item name=\"x\" value=\"1\"/>"
        "</ssc:Enumeration><ssc:Enumeration name=\"B\"><ssc:Item name=\"x\" value=\"1\"/>"
        "</ssc:Enumeration></ssd:Enumerations>" +
        units;
    const std::string real = "<ssv:Real value=\"1\"/>";
    // Several cases hang on a detail. "+1" and "1" are the same Integer, so a source counts as
    // mapped twice by its value and not by its spelling. The mismatch through system s is reported
    // for the flattened pair a.yi and s.c.u, not for the connector in between. The endTime mapping
    // has two sources for one target, and is refused though no parameter z is given. The interface
    // case adds an output interval beside the conflicting interface.
    return {
        {"not XML", "<ssd:SystemStructureDescription", "bad.ssd: line 1:"},
        {"not UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<x/>",
         "the file is encoded in ISO-8859-1; system structure files are UTF-8"},
        {"wrong root", "<x/>", "the root element is not ssd:SystemStructureDescription"},
        {"patch version",
         head.substr(0, head.rfind("version=")) + "version=\"1.0.1\">\n<ssd:System " +
             "name=\"top\"/></ssd:SystemStructureDescription>",
         "'1.0.1' is not a 1.x version"},
        {"no kind", ssd(component("a", "<ssd:Connector name=\"y\"/>")), "has no kind attribute"},
        {"unknown kind", ssd(component("a", connector("y", "out"))), "the unknown kind 'out'"},
        {"transformation in the wrong namespace",
         ssd(a + b, connection("a", "y", "b", "u", "<ssd:LinearTransformation/>")),
         "ssd:LinearTransformation is in the wrong namespace"},
        {"out of order",
         head + "<ssd:System name=\"top\"><ssd:Connections>" + connection("a", "y", "b", "u") +
             "</ssd:Connections><ssd:Elements>" + a + b +
             "</ssd:Elements></ssd:System></ssd:SystemStructureDescription>",
         "ssd:Elements is out of order in ssd:System"},
        {"unknown implementation",
         ssd(component("a", "",
                       "source=\"fmus/feedthrough\" "
                       "implementation=\"Both\"")),
         "the unknown implementation 'Both'"},
        {"two elements of one name", ssd(component("a") + component("a")),
         "system 'top', element 'a': another element of the system has this name"},
        {"two connectors of one name",
         ssd(component("a", connector("y", "output") + connector("y", "output"))),
         "connector 'y': the element has another connector of this name"},
        {"a unit defined twice",
         ssd(component("a"), "", "",
             "<ssd:Units><ssc:Unit name=\"K\"><ssc:BaseUnit K=\"1\"/></ssc:Unit><ssc:Unit "
             "name=\"K\"><ssc:BaseUnit K=\"1\"/></ssc:Unit></ssd:Units>"),
         "error: the unit 'K' is defined twice"},
        {"a unit not defined",
         ssd(component("a", connector("ud", "input", "<ssc:Real unit=\"F\"/>"))),
         "the unit 'F' is not defined in the file's Units"},
        {"an enumeration not defined",
         ssd(component("a", connector("e", "input", "<ssc:Enumeration name=\"Z\"/>"))),
         "the enumeration 'Z' is not defined"},
        {"a source that is not there", ssd(component("a", "", "source=\"fmus/none.fmu\"")),
         "system 'top', element 'a': source 'fmus/none.fmu': there is no"},
        {"no source, but connected",
         ssd(component("a", connector("y", "output"), "source=\"\"") + b,
             connection("a", "y", "b", "u")),
         "the component has no source, and a connection or binding needs it"},
        {"an unknown component type",
         ssd(component("a", "", "source=\"fmus/feedthrough\" type=\"text/plain\"")),
         "the type 'text/plain' is none of a component's MIME types"},
        {"a nested system description",
         ssd(component("a", "", "source=\"sub.ssd\" type=\"application/x-ssp-definition\"")),
         "cosim cannot use a component that is itself a system"},
        {"a system of this file by id", ssd(component("a", "", "source=\"#sub\"")),
         "cannot use references with a fragment"},
        {"Co-Simulation the FMU lacks",
         ssd(component("r", "", "source=\"fmus/ramp.fmu\" implementation=\"CoSimulation\"")),
         "implementation=\"CoSimulation\", but the FMU does not offer Co-Simulation"},
        {"Model Exchange the FMU lacks",
         ssd(component("c", "", "source=\"fmus/counter.fmu\" implementation=\"ModelExchange\"")),
         "the FMU does not offer Model Exchange"},
        {"an FMU whose time is not in seconds", ssd(component("h", "", "source=\"fmus/hours\"")),
         "the FMU's independent variable 'time' is in 'h', not in seconds"},
        {"a connector missing from the FMU", ssd(component("a", connector("w", "input"))),
         "connector 'w': the FMU has no such scalar variable"},
        {"a connector on an array",
         ssd(component("i", connector("history", "output"), "source=\"fmus/integrator.fmu\"")),
         "the FMU variable is an array; a connector names one scalar variable"},
        {"a kind against the causality", ssd(component("a", connector("y", "input"))),
         "the connector's kind is input, the FMU variable's causality output"},
        {"an FMI 1.0 parameter as an input",
         ssd(component("s", connector("gain", "input"), "source=\"fmus/slave.fmu\"")),
         "connector 'gain': the connector's kind is input, the FMU variable's causality parameter"},
        {"a type against the variable's",
         ssd(component("a", connector("y", "output", "<ssc:Integer/>"))),
         "the connector is declared Integer, the FMU variable is Real"},
        {"a unit against the variable's",
         ssd(component("a", connector("u", "input", "<ssc:Real unit=\"degC\"/>"))),
         "the connector's unit 'degC' is not the FMU variable's unit 'K'"},
        {"a Binary connector", ssd(component("a", connector("u", "input", "<ssc:Binary/>"))),
         "cannot connect Binary values"},
        {"a connector on a Binary variable",
         ssd(component("i", connector("blob", "output"), "source=\"fmus/integrator.fmu\"")),
         "the FMU variable is Binary: cosim cannot connect Binary values"},
        {"an inout connector", ssd(component("a", connector("u", "inout"))),
         "the kind inout is for signal dictionaries"},
        {"a signal dictionary reference",
         ssd("<ssd:SignalDictionaryReference name=\"d\" dictionary=\"bus\"/>"),
         "cosim cannot use signal dictionaries"},
        {"a dangling element", ssd(a, connection("a", "y", "nobody", "u")),
         "the connection names the element 'nobody', which the system does not hold"},
        {"a dangling connector", ssd(a + b, connection("a", "y", "b", "ud")),
         "element 'b', connector 'ud': the connection names a connector that the element does "
         "not declare"},
        {"output to output", ssd(a + b, connection("a", "y", "b", "y")),
         "no connection may join an element's output a.y and an element's output b.y"},
        {"input to input", ssd(a + b, connection("a", "u", "b", "u")),
         "no connection may join an element's input a.u and an element's input b.u"},
        {"two connections into one input",
         ssd(a + b, connection("a", "y", "b", "u") + connection("a", "y", "b", "u")),
         "b.u has a connection into it already"},
        {"a type mismatch without a mapping", ssd(a + b, connection("a", "yi", "b", "u")),
         "Integer into Real: cosim converts no value between types"},
        {"a type mismatch through a system's connector",
         ssd(a + "<ssd:System name=\"s\"><ssd:Connectors>" + connector("in", "input") +
                 "</ssd:Connectors><ssd:Elements>" + component("c", connector("u", "input")) +
                 "</ssd:Elements><ssd:Connections>" + connection("", "in", "c", "u") +
                 "</ssd:Connections></ssd:System>",
             connection("a", "yi", "s", "in")),
         "a.yi -> s.c.u: Integer into Real: cosim converts no value between types"},
        {"a system input into two types",
         ssd(component("a", connector("u", "input") + connector("i", "input")),
             connection("", "x", "a", "u") + connection("", "x", "a", "i"),
             "<ssd:Connectors>" + connector("x", "input") + "</ssd:Connectors>"),
         "the system input 'x' feeds a.i, of another type than Real"},
        {"two enumerations without a mapping",
         ssd(component("a", connector("ye", "output", "<ssc:Enumeration name=\"A\"/>")) + b,
             connection("a", "ye", "b", "e"), "", enumerations),
         "the enumerations 'A' and 'B' are joined without a mapping"},
        {"a linear transformation of an Integer",
         ssd(a + component("c", connector("i", "input")),
             connection("a", "yi", "c", "i", "<ssc:LinearTransformation factor=\"2\"/>")),
         "ssc:LinearTransformation does not apply to Integer values"},
        {"a source mapped twice",
         ssd(a + component("c", connector("i", "input")),
             connection("a", "yi", "c", "i",
                        "<ssc:IntegerMappingTransformation><ssc:MapEntry source=\"1\" "
                        "target=\"2\"/><ssc:MapEntry source=\"+1\" target=\"3\"/>"
                        "</ssc:IntegerMappingTransformation>")),
         "the source value '+1' is mapped twice"},
        {"a map entry naming no item",
         ssd(component("a", connector("ye", "output", "<ssc:Enumeration name=\"A\"/>")) + b,
             connection("a", "ye", "b", "e",
                        "<ssc:EnumerationMappingTransformation><ssc:MapEntry source=\"x\" "
                        "target=\"y\"/></ssc:EnumerationMappingTransformation>"),
             "", enumerations),
         "the map entry's value 'y' is no item name of the enumeration 'B'"},
        {"units of other dimensions",
         ssd(component("a", connector("y", "output", "<ssc:Real unit=\"K\"/>")) +
                 component("b", connector("ud", "input", "<ssc:Real unit=\"W\"/>")),
             connection("a", "y", "b", "ud")),
         "the unit 'K' (K^1) cannot be converted to 'W' (kg^1 m^2 s^-3)"},
        {"a binding with a source and values",
         ssd(component("a", "", "source=\"fmus/feedthrough\"",
                       binding(parameter("endTime", real), "source=\"params.ssv\""))),
         "the binding has both a source and ssd:ParameterValues"},
        {"a binding relative to the component",
         ssd(component("a", "", "source=\"fmus/feedthrough\"",
                       "<ssd:ParameterBindings><ssd:ParameterBinding source=\"params.ssv\" "
                       "sourceBase=\"component\"/></ssd:ParameterBindings>")),
         "the binding's sourceBase 'component' is refused"},
        {"a binding whose file is missing",
         ssd(component("a", "", "source=\"fmus/feedthrough\"",
                       "<ssd:ParameterBindings><ssd:ParameterBinding source=\"none.ssv\"/>"
                       "</ssd:ParameterBindings>")),
         "source 'none.ssv': there is no"},
        {"a parameter given twice",
         ssd(component("a", "", "source=\"fmus/feedthrough\"",
                       binding(parameter("endTime", real) + parameter("endTime", real)))),
         "parameter 'endTime': the set has another parameter of this name"},
        {"a parameter's unit not defined",
         ssd(component("a", "", "source=\"fmus/feedthrough\"",
                       binding(parameter("endTime", "<ssv:Real value=\"1\" unit=\"h\"/>")))),
         "the unit 'h' is not defined in the set's Units"},
        {"a mapping onto one target twice",
         ssd(component("a", "", "source=\"fmus/feedthrough\"",
                       binding(parameter("x", real), "",
                               "<ssd:ParameterMapping><ssm:ParameterMapping version=\"1.0\">"
                               "<ssm:MappingEntry source=\"x\" target=\"endTime\"/>"
                               "<ssm:MappingEntry source=\"z\" target=\"endTime\"/>"
                               "</ssm:ParameterMapping></ssd:ParameterMapping>"))),
         "the mapping maps two parameters to 'endTime'"},
        {"a mapping's transformation for another type",
         ssd(component("a", "", "source=\"fmus/feedthrough\"",
                       binding(parameter("x", real), "",
                               "<ssd:ParameterMapping><ssm:ParameterMapping version=\"1.0\">"
                               "<ssm:MappingEntry source=\"x\" target=\"endTime\">"
                               "<ssc:BooleanMappingTransformation><ssc:MapEntry source=\"true\" "
                               "target=\"false\"/></ssc:BooleanMappingTransformation>"
                               "</ssm:MappingEntry>"
                               "</ssm:ParameterMapping></ssd:ParameterMapping>"))),
         "parameter 'x': ssc:BooleanMappingTransformation does not apply to Real values"},
        {"a value of another type",
         ssd(component("a", "", "source=\"fmus/feedthrough\"",
                       binding(parameter("endTime", "<ssv:Integer value=\"1\"/>")))),
         "a Integer value for the Real variable a.endTime"},
        {"a value that cannot be set",
         ssd(component("a", "", "source=\"fmus/feedthrough\"", binding(parameter("y", real)))),
         "a.y: the FMI 2.0 standard lets no importer set it"},
        {"a value whose unit cannot be converted",
         ssd(component("a", "", "source=\"fmus/feedthrough\"",
                       binding(parameter("u", "<ssv:Real value=\"1\" unit=\"W\"/>"), "", "",
                               "<ssv:Units><ssc:Unit name=\"W\"><ssc:BaseUnit kg=\"1\"/>"
                               "</ssc:Unit><ssc:Unit name=\"K\"><ssc:BaseUnit K=\"1\"/>"
                               "</ssc:Unit></ssv:Units>"))),
         "the value's unit 'W' (kg^1) cannot be converted to the variable's unit 'K' (K^1)"},
        {"a binding of a system's input",
         ssd(a, "",
             "<ssd:Connectors>" + connector("p", "input") + "</ssd:Connectors>" +
                 binding(parameter("p", real))),
         "it names the system's input 'p'; a binding sets parameters"},
        {"record events", ssd(a), "--record-events is for single FMUs", {"--record-events"}, 2},
        {"interface type without a component",
         ssd(a),
         "a system's components are named",
         {"--interface-type", "cs"},
         2},
        {"an interface against the implementation",
         ssd(component("a", "", "source=\"fmus/feedthrough\" implementation=\"CoSimulation\"")),
         "--interface-type a=me: the component's implementation attribute asks for CoSimulation",
         {"--interface-type", "a=me", "--output-interval", "1"}},
        {"a variant of a description",
         ssd(a),
         "--variant picks a system description of an .ssp",
         {"--variant", "Other.ssd"}},
    };
}

// Each case goes through the whole program, so that the exit code and the printed message are
// tested along with the checks that make them.
TEST_F(SystemPlanTest, RefusesBadSystemsWithTheirMessage) {
    for (const Bad& bad : badSystems()) {
        SCOPED_TRACE(bad.label);
        // The same file is written anew for each case; its name is part of some expected messages.
        const std::string system = file("bad.ssd", bad.text);
        std::vector<std::string> arguments = bad.arguments;
        arguments.push_back(system);
        // The options are put in front, and the system stays last. The output file is named so
        // that the test can look for it afterwards.
        arguments.insert(arguments.begin(), {"--output-file", scratch / "out.csv"});
        const cosim_test::Outcome run = cosim(arguments);
        // These are expectations and not assertions, so one failing case does not hide those after
        // it.
        EXPECT_EQ(run.exitCode, bad.exitCode) << run.err;
        EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(scratch.path() / "out.csv")) << "a refused run wrote its output";
        // --validate finds the faults of the system itself.
        if (bad.exitCode == 1 && bad.arguments.empty()) {
            // Cases with arguments are left out, since validation is given the system alone and
            // has no such option to object to.
            const cosim_test::Outcome validated = cosim({"--validate", system});
            EXPECT_EQ(validated.exitCode, 1);
            // Validation may report a problem on either stream, depending on how far the file
            // could be read, so both are searched.
            EXPECT_NE((validated.out + validated.err).find(bad.message), std::string::npos)
                << validated.out << validated.err;
        }
    }
}

// These faults lie in the archive or in how a source leads into it, which a plain description
// cannot show. package() adds the counter to each archive, so the description `good` is complete
// and the named fault is the only one.
TEST_F(SystemPlanTest, RefusesBadPackages) {
    const std::string good = ssd(component("c", "", "source=\"resources/counter.fmu\""));
    const struct {
        const char* label;
        // An entry is a name and its content; one case also sets the compression, where bzip2 is
        // method 12 in the zip format, the number its message quotes.
        std::vector<Entry> entries;
        const char* message;
        std::vector<std::string> arguments;
    } cases[] = {
        {"no SystemStructure.ssd", {{"Other.ssd", good}}, "there is no SystemStructure.ssd", {}},
        {"a variant that is not there",
         {{"SystemStructure.ssd", good}},
         "there is no Other.ssd at the package's root",
         {"--variant", "Other.ssd"}},
        {"a variant below the root",
         {{"SystemStructure.ssd", good}},
         "a variant is the name of an .ssd file at the package's root",
         {"--variant", "resources/Other.ssd"}},
        {"an entry that climbs out",
         {{"SystemStructure.ssd", good}, {"../evil.txt", "x"}},
         "entry '../evil.txt' would be written outside the package's folder",
         {}},
        {"a source that climbs out",
         {{"SystemStructure.ssd", ssd(component("c", "", "source=\"../../x.fmu\""))}},
         "source '../../x.fmu': it leads out of the package",
         {}},
        {"a source with a scheme",
         {{"SystemStructure.ssd", ssd(component("c", "", "source=\"file:///tmp/x.fmu\""))}},
         "a package's components name their files relatively",
         {}},
        {"an entry compressed otherwise",
         {{"SystemStructure.ssd", good}, {"extra/org.example/a.txt", "aaaa", false, ZIP_CM_BZIP2}},
         "entry 'extra/org.example/a.txt' is compressed with method 12: a package's entries are "
         "stored or deflated",
         {}},
        {"a source that is not in the package",
         {{"SystemStructure.ssd", ssd(component("c", "", "source=\"resources/none.fmu\""))}},
         "the package has no such entry",
         {}},
        {"an FMU that is no archive, named by its source",
         {{"SystemStructure.ssd", ssd(component("c", "", "source=\"resources/broken.fmu\""))},
          {"resources/broken.fmu", "no zip"}},
         "cosim: resources/broken.fmu: error: ",
         {}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        // The archive has the same name in each case, and the messages refer to the entries inside
        // it.
        const std::string system = package(scratch.path() / "bad.ssp", entry.entries);
        std::vector<std::string> arguments = entry.arguments;
        arguments.push_back(system);
        const cosim_test::Outcome run = cosim(arguments);
        // The two variant cases also end with 1 and not 2: the option is well formed, and only the
        // package shows that it cannot be met.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(entry.message), std::string::npos) << run.err;
        // This matters for the entry "../evil.txt": a file of that name beside the scratch folder
        // would mean that unpacking had followed the path upwards. The other cases pass it
        // trivially.
        EXPECT_FALSE(fs::exists(scratch.path().parent_path() / "evil.txt"));
    }
}

} // namespace
