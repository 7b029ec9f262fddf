// FMI 3.0 model descriptions read into cosim's description, and the values
// of the FMI 3.0 types.
#include <gtest/gtest.h>

#include <string>

#include "description/reader.h"
#include "plan/values.h"
#include "tests/run_cosim.h"

namespace {

using namespace cosim;

// A description around the given variables.
std::string description3(const std::string& variables, const std::string& version = "3.0",
                         const std::string& interface = "<CoSimulation modelIdentifier=\"m\"/>") {
    return "<?xml version=\"1.0\"?>\n<fmiModelDescription fmiVersion=\"" + version +
           "\" modelName=\"m\" instantiationToken=\"{t}\">\n" + interface + "\n<ModelVariables>\n" +
           variables + "</ModelVariables>\n</fmiModelDescription>\n";
}

// Pins the fixture's modelDescription.xml as the reader sees it: the attributes first, then the
// model structure, then a table of variables, and last the variables that are set aside. The value
// references and the token must agree with the constants in the fixture's integrator.cpp, which
// answers calls by the same numbers.
TEST(ModelDescription3, ReadsTheFixture) {
    const Result<ModelDescription> read = parseModelDescription(
        cosim_test::readText(std::string(COSIM_INTEGRATOR_SOURCE) + "/modelDescription.xml"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->fmiVersion, "3.0");
    EXPECT_EQ(read->modelName, "integrator");
    // The instantiationToken of FMI 3.0 is read into guid; the fixture compares the same string
    // when it is instantiated.
    EXPECT_EQ(read->guid, "{8b0d6c3e-2f47-4a19-9c5e-71d2a4e0b3f6}");
    EXPECT_EQ(read->modelIdentifier, "integrator");
    EXPECT_TRUE(read->canHandleVariableCommunicationStepSize);
    EXPECT_TRUE(read->mightReturnEarlyFromDoStep);
    EXPECT_EQ(read->defaultExperiment.stopTime, 3.0);
    EXPECT_EQ(read->defaultExperiment.stepSize, 1.0);
    // These are the two category names that the fixture's fmi3SetDebugLogging accepts; any other
    // name is an error there.
    EXPECT_EQ(read->fmi3->logCategories, (std::vector<std::string>{"logStatusError", "logSteps"}));
    ASSERT_TRUE(read->fmi3->structure.present);
    std::vector<fmi2ValueReference> outputs;
    for (const Fmi3StructureEntry& output : read->fmi3->structure.outputs) {
        // An entry without a value reference turns into 99, which is not among the expected
        // outputs, so the comparison below fails with a readable list instead of an empty optional
        // being read.
        outputs.push_back(output.valueReference.value_or(99));
    }
    // Reference 2 is listed once although two variables, x and integral, carry it.
    EXPECT_EQ(outputs, (std::vector<fmi2ValueReference>{2, 3, 5, 6}));
    // The third output has reference 5, the doubled value, which the fixture computes from level,
    // reference 4.
    EXPECT_EQ(read->fmi3->structure.outputs[2].dependencies, std::vector<fmi2ValueReference>{4});
    EXPECT_EQ(read->fmi3->structure.initialUnknowns.size(), 4u);

    // One row for each variable checked, with an empty unit where none is expected. The rows x and
    // integral share value reference 2 and must both be found by name, so an alias is expected to
    // carry the attributes of the variable it belongs to.
    const struct {
        const char* name;
        fmi2ValueReference vr;
        VariableType type;
        Causality causality;
        Variability variability;
        Initial initial;
        const char* unit;
    } expected[] = {
        {"time", 0, VariableType::Float64, Causality::independent, Variability::continuous,
         Initial::none, ""},
        // FMI 3.0 gives an input initial="exact".
        {"u", 1, VariableType::Float64, Causality::input, Variability::continuous, Initial::exact,
         ""},
        {"x", 2, VariableType::Float64, Causality::output, Variability::continuous,
         Initial::calculated, ""},
        {"integral", 2, VariableType::Float64, Causality::output, Variability::continuous,
         Initial::calculated, ""},
        // Other types than floats are discrete unless they say otherwise.
        {"steps", 3, VariableType::UInt16, Causality::output, Variability::discrete,
         Initial::calculated, ""},
        {"level", 4, VariableType::Int8, Causality::input, Variability::discrete, Initial::exact,
         ""},
        {"positive", 6, VariableType::Boolean, Causality::output, Variability::discrete,
         Initial::calculated, ""},
        {"gain", 7, VariableType::Float32, Causality::parameter, Variability::fixed, Initial::exact,
         ""},
        // The unit of the declared type.
        {"earlyAt", 11, VariableType::Float64, Causality::parameter, Variability::fixed,
         Initial::exact, "s"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const Variable* variable = read->find(e.name);
        // Ends the test on a missing name, since the lines below go through the pointer.
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->valueReference, e.vr);
        EXPECT_EQ(variable->type, e.type);
        EXPECT_EQ(variable->causality, e.causality);
        EXPECT_EQ(variable->variability, e.variability);
        EXPECT_EQ(variable->initial, e.initial);
        EXPECT_EQ(variable->unit, e.unit);
    }
    // The start value is kept as the text of the attribute, not as a parsed number; x has none, so
    // its start is empty.
    EXPECT_EQ(read->find("limit")->start, "1e300");
    EXPECT_FALSE(read->find("x")->start);
    // A binary value and an array are not variables cosim can run with.
    EXPECT_EQ(read->find("blob"), nullptr);
    EXPECT_EQ(read->find("history"), nullptr);
    // Unsupported variables are kept in a list of their own with name and reference, in the order
    // expected here. The size is asserted first because the next lines index into the list.
    ASSERT_EQ(read->unsupportedVariables.size(), 2u);
    EXPECT_EQ(read->unsupportedVariables[0].name, "blob");
    EXPECT_EQ(read->unsupportedVariables[1].name, "history");
    EXPECT_EQ(read->unsupportedVariables[1].valueReference, 13u);
}

// Covers a minor version, a patch version and a pre-release suffix, each of which must be accepted
// and kept unchanged in fmiVersion. The String takes its start from a Start child element, whereas
// the Enumeration has a start attribute.
TEST(ModelDescription3, ReadsEveryVersionThreeAndTheStartOfStrings) {
    for (const char* version : {"3.0", "3.1", "3.0.2", "3.0-beta.2"}) {
        // The declared type E is defined nowhere in this description, and reading is still
        // expected to succeed.
        const Result<ModelDescription> read = parseModelDescription(description3(
            "<String name=\"s\" valueReference=\"3\" causality=\"parameter\">"
            "<Start value=\"a b\"/></String>\n"
            "<Enumeration name=\"e\" valueReference=\"4\" declaredType=\"E\" start=\"2\"/>\n",
            version));
        ASSERT_TRUE(read) << version << ": " << read.error();
        EXPECT_EQ(read->fmiVersion, version);
        EXPECT_EQ(read->find("s")->start, "a b");
        // Neither variable states a variability: the parameter defaults to fixed, the enumeration
        // to discrete.
        EXPECT_EQ(read->find("s")->variability, Variability::fixed);
        EXPECT_EQ(read->find("e")->type, VariableType::Enumeration);
        EXPECT_EQ(read->find("e")->variability, Variability::discrete);
    }
}

TEST(ModelDescription3, RefusesWhatItCannotRun) {
    // Ends with a newline and can be repeated: x + x in the table below yields two variables of
    // one name.
    const std::string x = "<Float64 name=\"x\" valueReference=\"0\"/>\n";
    // Each row pairs a description with the text its error must contain. The value reference
    // 4294967296 is 2^32, one more than the largest 32-bit unsigned number, 4294967295. A name
    // counts as taken whether it belongs to a variable or to an Alias, hence the two rows that
    // expect "two variables are named 'x'".
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        {description3(x, "3"), "the FMU is made for FMI version '3'"},
        {description3(x, "3.x"), "the FMU is made for FMI version '3.x'"},
        {"<fmiModelDescription fmiVersion=\"3.0\"><CoSimulation modelIdentifier=\"m\"/>"
         "</fmiModelDescription>",
         "fmiModelDescription has no instantiationToken"},
        {description3(x, "3.0", "<ModelExchange modelIdentifier=\"m\"/>"),
         "the FMU offers no Co-Simulation interface, only Model Exchange"},
        {description3(x, "3.0", "<ScheduledExecution modelIdentifier=\"m\"/>"),
         "the FMU offers no Co-Simulation interface, only Scheduled Execution"},
        {description3(x, "3.0", ""), "the FMU has no Co-Simulation interface"},
        {description3(x, "3.0", "<CoSimulation modelIdentifier=\"a/b\"/>"),
         "modelIdentifier 'a/b' is not a C identifier"},
        {description3(x, "3.0",
                      "<CoSimulation modelIdentifier=\"m\" mightReturnEarlyFromDoStep=\"yes\"/>"),
         "mightReturnEarlyFromDoStep 'yes' is not a boolean"},
        {description3(x + x), "two variables are named 'x'"},
        {description3("<Float64 name=\"x\" valueReference=\"0\"><Alias name=\"x\"/></Float64>\n"),
         "two variables are named 'x'"},
        {description3("<Float64 name=\"x\" valueReference=\"0\"><Alias/></Float64>\n"),
         "an Alias of 'x' has no name"},
        {description3("<Int8 name=\"i\"/>\n"), "variable 'i' has no valueReference"},
        {description3("<Int8 name=\"i\" valueReference=\"4294967296\"/>\n"),
         "variable 'i': valueReference '4294967296' is not a 32-bit unsigned number"},
        {description3("<Float32 valueReference=\"1\"/>\n"), "a variable on line 5 has no name"},
        {description3("<Float32 name=\"f\" valueReference=\"1\" causality=\"output\" "
                      "variability=\"steady\"/>\n"),
         "variable 'f': unknown variability 'steady'"},
        {description3(x, "3.0",
                      "<CoSimulation modelIdentifier=\"m\"/>\n<DefaultExperiment "
                      "stepSize=\"small\"/>"),
         "DefaultExperiment stepSize 'small' is not a number"},
    };
    for (const auto& c : cases) {
        const Result<ModelDescription> read = parseModelDescription(c.xml);
        ASSERT_FALSE(read) << c.xml;
        // The message is searched for as a part of the error, so the reader may put more text
        // around it.
        EXPECT_NE(read.error().find(c.message), std::string::npos) << read.error();
    }
}

} // namespace
