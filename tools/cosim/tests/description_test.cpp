// FMI 3.0 and FMI 1.0 model descriptions read into cosim's description,
// and the descriptions of every version that the readers refuse.
#include <gtest/gtest.h>

#include <string>

#include "description/reader.h"
#include "plan/values.h"
#include "tests/descriptions.h"
#include "tests/run_cosim.h"

namespace {

using namespace cosim;

using cosim_test::description;
using cosim_test::description1;
using cosim_test::description3;

// FMI 1.0's causality and variability in cosim's terms, the initial that
// follows from the start value, aliases, and what the root and
// Implementation say.
TEST(ModelDescription1, ReadsFmi1InCosimsTerms) {
    // Passed as the tail, after ModelVariables. CoSimulation_Tool is what makes the description
    // Co-Simulation by a tool, and its Model element supplies the MIME type checked below.
    const std::string tool = "<Implementation><CoSimulation_Tool><Capabilities "
                             "canHandleVariableCommunicationStepSize=\"true\"/><Model "
                             "entryPoint=\"file:///m\" type=\"application/x-tool\"/>"
                             "</CoSimulation_Tool></Implementation>\n";
    // Value references repeat on purpose. u and e both have 0 but differ in type, Real and
    // Enumeration, so they stay two separate variables; y and minusY share 3 within Real, where
    // the second is declared a negated alias of the first.
    const Result<ModelDescription> read = parseModelDescription(description1(
        "<ScalarVariable name=\"u\" valueReference=\"0\" causality=\"input\">"
        "<Real start=\"1\"/></ScalarVariable>\n"
        "<ScalarVariable name=\"p\" valueReference=\"1\" variability=\"parameter\" "
        "causality=\"none\"><Integer start=\"2\"/></ScalarVariable>\n"
        "<ScalarVariable name=\"guess\" valueReference=\"2\"><Real start=\"3\" "
        "fixed=\"false\"/></ScalarVariable>\n"
        "<ScalarVariable name=\"y\" valueReference=\"3\" causality=\"output\">"
        "<Real unit=\"K\"/></ScalarVariable>\n"
        "<ScalarVariable name=\"minusY\" valueReference=\"3\" causality=\"output\" "
        "alias=\"negatedAlias\"><Real/></ScalarVariable>\n"
        "<ScalarVariable name=\"e\" valueReference=\"0\" variability=\"discrete\" "
        "causality=\"output\"><Enumeration declaredType=\"E\"/></ScalarVariable>\n"
        "<ScalarVariable name=\"c\" valueReference=\"4\" variability=\"constant\">"
        "<Real start=\"5\"/></ScalarVariable>\n",
        "<UnitDefinitions><BaseUnit unit=\"K\"/></UnitDefinitions>\n<TypeDefinitions><Type "
        "name=\"E\"><EnumerationType><Item name=\"a\"/><Item name=\"b\"/></EnumerationType>"
        "</Type></TypeDefinitions>\n<DefaultExperiment startTime=\"1\" stopTime=\"3\" "
        "tolerance=\"1e-5\" stepSize=\"0.5\"/>\n",
        tool));
    // Asserted, not merely expected, because the lines after it dereference the result, and a
    // failed read has an error in place of a description.
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->version, FmiVersion::fmi1);
    EXPECT_EQ(read->modelIdentifier, "m");
    EXPECT_TRUE(read->coSimulation);
    EXPECT_FALSE(read->modelExchange);
    EXPECT_TRUE(read->canHandleVariableCommunicationStepSize);
    // The fmi1 part holds what has no counterpart in the later versions, here whether a tool does
    // the simulation and which MIME type its model has.
    EXPECT_TRUE(read->fmi1->tool);
    EXPECT_EQ(read->fmi1->mimeType, "application/x-tool");
    EXPECT_EQ(read->defaultExperiment.startTime, 1.0);
    EXPECT_EQ(read->defaultExperiment.tolerance, 1e-5);
    // The text above does give stepSize="0.5". The attribute is ignored without an error, while
    // startTime and tolerance from the same element are read.
    EXPECT_FALSE(read->defaultExperiment.stepSize) << "FMI 1.0 has no step size";
    EXPECT_EQ(read->units, std::vector<std::string>{"K"});
    ASSERT_EQ(read->types.size(), 1u);
    ASSERT_EQ(read->types[0].items.size(), 2u);
    // FMI 1.0 items carry no value of their own, so the reader numbers them: a is 1 and b is 2.
    EXPECT_EQ(read->types[0].items[1].value, 2) << "items count from 1 in their order";
    // Where an attribute is absent the defaults show: guess has no causality and becomes local, u
    // has no variability and becomes continuous. The initial follows from the start value: none
    // given makes the outputs calculated, a start makes p and c exact, and fixed="false" turns
    // guess into approx. An input gets none even with a start, as u shows.
    const struct {
        const char* name;
        VariableType type;
        Causality causality;
        Variability variability;
        Initial initial;
        bool negated;
    } expected[] = {
        {"u", VariableType::Float64, Causality::input, Variability::continuous, Initial::none,
         false},
        {"p", VariableType::Int32, Causality::parameter, Variability::fixed, Initial::exact, false},
        {"guess", VariableType::Float64, Causality::local, Variability::continuous, Initial::approx,
         false},
        {"y", VariableType::Float64, Causality::output, Variability::continuous,
         Initial::calculated, false},
        {"minusY", VariableType::Float64, Causality::output, Variability::continuous,
         Initial::calculated, true},
        {"e", VariableType::Enumeration, Causality::output, Variability::discrete,
         Initial::calculated, false},
        {"c", VariableType::Float64, Causality::local, Variability::constant, Initial::exact,
         false},
    };
    for (const auto& e : expected) {
        // Adds the variable's name to each failure below, since the checks themselves compare bare
        // enumerators.
        SCOPED_TRACE(e.name);
        const Variable* variable = read->find(e.name);
        // Stops the whole test, not just this round of the loop, because the following lines
        // dereference the pointer.
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->type, e.type);
        EXPECT_EQ(variable->causality, e.causality);
        EXPECT_EQ(variable->variability, e.variability);
        EXPECT_EQ(variable->initial, e.initial);
        EXPECT_EQ(variable->negated, e.negated);
        // The table has no column for alias: its one alias is also its one negated variable, so
        // the flag serves both checks. A plain, not negated alias added to the table would need a
        // column of its own.
        EXPECT_EQ(variable->alias, e.negated);
    }

    // Without Implementation: Model Exchange, with the root's counts.
    const Result<ModelDescription> me = parseModelDescription(
        description1("", "", "", " numberOfContinuousStates=\"2\" numberOfEventIndicators=\"3\""));
    ASSERT_TRUE(me) << me.error();
    EXPECT_FALSE(me->coSimulation);
    // modelExchange is tested as a value that may be absent and is dereferenced next, so its
    // absence must end the test here.
    ASSERT_TRUE(me->modelExchange);
    EXPECT_EQ(me->modelExchange->modelIdentifier, "m");
    // The two counts from the root end up in different places: the event indicators in the Model
    // Exchange part, the continuous states in the part kept for FMI 1.0.
    EXPECT_EQ(me->modelExchange->numberOfEventIndicators, 3u);
    EXPECT_EQ(me->fmi1->numberOfContinuousStates, 2u);
}

TEST(ModelDescription3, ReadsTheFixture) {
    // Reads the description from the integrator's source directory, which the build passes in as
    // COSIM_INTEGRATOR_SOURCE. The values below repeat that XML, so a change to its variables,
    // categories or structure has to be made here as well.
    const Result<ModelDescription> read = parseModelDescription(
        cosim_test::readText(std::string(COSIM_INTEGRATOR_SOURCE) + "/modelDescription.xml"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->fmiVersion, "3.0");
    EXPECT_EQ(read->modelName, "integrator");
    EXPECT_EQ(read->guid, "{8b0d6c3e-2f47-4a19-9c5e-71d2a4e0b3f6}");
    EXPECT_EQ(read->modelIdentifier, "integrator");
    EXPECT_TRUE(read->canHandleVariableCommunicationStepSize);
    EXPECT_TRUE(read->mightReturnEarlyFromDoStep);
    EXPECT_EQ(read->defaultExperiment.stopTime, 3.0);
    EXPECT_EQ(read->defaultExperiment.stepSize, 1.0);
    EXPECT_EQ(read->fmi3->logCategories, (std::vector<std::string>{"logStatusError", "logSteps"}));
    ASSERT_TRUE(read->fmi3->structure.present);
    std::vector<fmi2ValueReference> outputs;
    for (const Fmi3StructureEntry& output : read->fmi3->structure.outputs) {
        // An entry without a value reference turns into 99, which is not in the expected list, so
        // the comparison fails and shows the entry's place instead of the test reading an empty
        // optional.
        outputs.push_back(output.valueReference.value_or(99));
    }
    // References, not names, in the order of the structure. Reference 2 stands there once although
    // x and integral both have it.
    EXPECT_EQ(outputs, (std::vector<fmi2ValueReference>{2, 3, 5, 6}));
    // The third entry is the output with reference 5. It depends on 4, which is the input level in
    // the table below.
    EXPECT_EQ(read->fmi3->structure.outputs[2].dependencies, std::vector<fmi2ValueReference>{4});
    EXPECT_EQ(read->fmi3->structure.initialUnknowns.size(), 4u);

    // Each row fixes what the reader makes of one variable, including what the XML leaves out. x
    // and integral have the same reference and the same attributes because they are two names for
    // one value. An empty unit means that neither the variable nor its type gives one.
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
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->valueReference, e.vr);
        EXPECT_EQ(variable->type, e.type);
        EXPECT_EQ(variable->causality, e.causality);
        EXPECT_EQ(variable->variability, e.variability);
        EXPECT_EQ(variable->initial, e.initial);
        EXPECT_EQ(variable->unit, e.unit);
    }
    // The start value stays the text of the attribute at this stage, so the comparison is with
    // "1e300" and not with a number.
    EXPECT_EQ(read->find("limit")->start, "1e300");
    // No start in the XML leaves the optional empty, which differs from a start that is an empty
    // text.
    EXPECT_FALSE(read->find("x")->start);
    // A Binary is a variable like the others, and so is an array, with its
    // dimensions.
    ASSERT_NE(read->find("blob"), nullptr);
    EXPECT_EQ(read->find("blob")->type, VariableType::Binary);
    // Neither the Binary nor the array may land in the list of variables set aside as unsupported.
    EXPECT_TRUE(read->unsupportedVariables.empty());
    const cosim::Variable* history = read->find("history");
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->dimensions.size(), 1u);
    EXPECT_EQ(history->dimensions[0].size, 2u);
    // The count is that of the elements to exchange, worked out from the dimensions: one dimension
    // of size 2 makes 2.
    EXPECT_EQ(cosim::valueCount(*history), 2u);
}

TEST(ModelDescription3, ReadsEveryVersionThreeAndTheStartOfStrings) {
    // A minor version is required, but what follows it may vary: a higher minor, a patch number
    // and a pre-release suffix are all read. The bare "3" and "3.x" are among the refusals further
    // down.
    for (const char* version : {"3.0", "3.1", "3.0.2", "3.0-beta.2"}) {
        // The type E is not defined anywhere in this text, and the read succeeds all the same: a
        // declaredType without a definition is no reason to refuse the description.
        const Result<ModelDescription> read = parseModelDescription(description3(
            "<String name=\"s\" valueReference=\"3\" causality=\"parameter\">"
            "<Start value=\"a b\"/></String>\n"
            "<Enumeration name=\"e\" valueReference=\"4\" declaredType=\"E\" start=\"2\"/>\n",
            version));
        ASSERT_TRUE(read) << version << ": " << read.error();
        // The version is kept as written, suffix included, and not cut down to "3.0".
        EXPECT_EQ(read->fmiVersion, version);
        // For a String the start comes from the Start child element, not from an attribute, and
        // the blank within it is kept.
        EXPECT_EQ(read->find("s")->start, "a b");
        // The XML gives no variability here. A parameter then becomes fixed, while the
        // enumeration, a local variable of a type other than a float, becomes discrete.
        EXPECT_EQ(read->find("s")->variability, Variability::fixed);
        EXPECT_EQ(read->find("e")->type, VariableType::Enumeration);
        EXPECT_EQ(read->find("e")->variability, Variability::discrete);
    }
}

// A Binary's maxSize and mimeType are its own, else its declared type's,
// else none and the standard's default; its start value is the text of its
// Start element.
TEST(ModelDescription3, ReadsBinaryVariables) {
    // The type definitions travel in the argument for the interface elements, which the helper
    // pastes unchanged before ModelVariables. The variable own names the type Small as well, so
    // the test shows that its 8 bytes win over the type's 2.
    const Result<ModelDescription> read = parseModelDescription(description3(
        "<Binary name=\"own\" valueReference=\"1\" causality=\"parameter\" maxSize=\"8\" "
        "mimeType=\"image/png\" declaredType=\"Small\"><Start value=\"0A0b\"/></Binary>\n"
        "<Binary name=\"declared\" valueReference=\"2\" declaredType=\"Small\"/>\n"
        "<Binary name=\"plain\" valueReference=\"3\"/>\n",
        "3.0",
        "<CoSimulation modelIdentifier=\"m\"/>\n<TypeDefinitions><BinaryType name=\"Small\" "
        "maxSize=\"2\" mimeType=\"text/plain\"/></TypeDefinitions>"));
    ASSERT_TRUE(read) << read.error();
    const struct {
        const char* name;
        // Empty stands for no limit at all, which must stay distinct from a limit of 0 bytes.
        std::optional<std::size_t> maxSize;
        const char* mimeType;
        std::optional<std::string> start;
    } expected[] = {
        {"own", 8, "image/png", "0A0b"},
        {"declared", 2, "text/plain", std::nullopt},
        {"plain", std::nullopt, "application/octet-stream", std::nullopt},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const Variable* variable = read->find(e.name);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->type, VariableType::Binary);
        EXPECT_EQ(variable->maxSize, e.maxSize);
        EXPECT_EQ(variable->mimeType, e.mimeType);
        // Compared as text: "0A0b" keeps its mixed case, so the reader neither decodes the bytes
        // nor normalizes the digits. Two empty optionals compare equal, which covers the variables
        // without a start.
        EXPECT_EQ(variable->start, e.start);
    }
}

// Each text is broken in one respect, so that the message it gets can be put down to that. A new
// case should keep to this, since the first problem the reader meets decides the message.
TEST(ModelDescription, RefusesWhatItCannotRun) {
    // A valid variable for FMI 2.0. Written twice in one text, it becomes the case of two
    // variables with the same name.
    const std::string x2 =
        "<ScalarVariable name=\"x\" valueReference=\"0\"><Real/></ScalarVariable>\n";
    const std::string x = "<Float64 name=\"x\" valueReference=\"0\"/>\n";
    const struct {
        std::string xml;
        // A part of the error is enough. For the truncated text just the file and line are given,
        // because the rest is the XML parser's own wording.
        std::string message;
    } cases[] = {
        // Either version.
        {"", "modelDescription.xml: line 1: Document is empty"},
        {description(x2).substr(0, 60), "modelDescription.xml: line 2: "},
        {"<?xml version=\"1.0\"?>\n<fmiModelDescription/>", "has no fmiVersion"},
        {description(x2, "", "1.1"), "the FMU is made for FMI version '1.1'"},
        {"<?xml version=\"1.0\"?><other fmiVersion=\"2.0\"/>",
         "the root element is not fmiModelDescription"},
        // FMI 2.0.
        {"<fmiModelDescription fmiVersion=\"2.0\" guid=\"g\"/>",
         "the FMU offers neither Co-Simulation nor Model Exchange"},
        {"<fmiModelDescription fmiVersion=\"2.0\" guid=\"g\"><ModelExchange "
         "modelIdentifier=\"a/b\"/></fmiModelDescription>",
         "modelIdentifier 'a/b' is not a C identifier"},
        {"<fmiModelDescription fmiVersion=\"2.0\" guid=\"g\" numberOfEventIndicators=\"-1\">"
         "<ModelExchange modelIdentifier=\"m\"/></fmiModelDescription>",
         "numberOfEventIndicators '-1' is not a number from 0 to 2147483647"},
        {"<fmiModelDescription fmiVersion=\"2.0\" guid=\"g\"><CoSimulation "
         "modelIdentifier=\"../../lib/evil\"/></fmiModelDescription>",
         "modelIdentifier '../../lib/evil' is not a C identifier"},
        {"<fmiModelDescription fmiVersion=\"2.0\"><CoSimulation modelIdentifier=\"m\"/>"
         "</fmiModelDescription>",
         "fmiModelDescription has no guid"},
        {description(x2 + x2), "two variables are named 'x'"},
        {description("<ScalarVariable name=\"y\"><Real/></ScalarVariable>"),
         "variable 'y' has no valueReference"},
        {description("<ScalarVariable name=\"y\" valueReference=\"-1\"><Real/></ScalarVariable>"),
         "variable 'y': valueReference '-1' is not a 32-bit unsigned number"},
        {description("<ScalarVariable name=\"y\" valueReference=\"1\" causality=\"out\">"
                     "<Real/></ScalarVariable>"),
         "variable 'y': unknown causality 'out'"},
        {description("<ScalarVariable name=\"y\" valueReference=\"1\"/>"),
         "variable 'y' has no type element"},
        {description(x2, "<DefaultExperiment stopTime=\"inf\"/>"),
         "DefaultExperiment stopTime 'inf' is not a number"},
        // FMI 1.0.
        {"<fmiModelDescription fmiVersion=\"1.0\" guid=\"g\"/>",
         "fmiModelDescription has no modelIdentifier"},
        {"<fmiModelDescription fmiVersion=\"1.0\" guid=\"g\" modelIdentifier=\"../m\"/>",
         "modelIdentifier '../m' is not a C identifier"},
        {description1("", "", "", " numberOfContinuousStates=\"x\""),
         "numberOfContinuousStates 'x' is not a number from 0 to 2147483647"},
        {description1("", "", "<Implementation/>"),
         "Implementation holds neither CoSimulation_StandAlone nor CoSimulation_Tool"},
        {description1("", "", "<Implementation><CoSimulation_Tool/></Implementation>"),
         "CoSimulation_Tool has no Model element with a type"},
        {description1("", "",
                      "<Implementation><CoSimulation_StandAlone><Capabilities "
                      "canRunAsynchronuously=\"sometimes\"/></CoSimulation_StandAlone>"
                      "</Implementation>"),
         "canRunAsynchronuously 'sometimes' is not a boolean"},
        {description1("<ScalarVariable name=\"y\" valueReference=\"1\" causality=\"local\">"
                      "<Real/></ScalarVariable>"),
         "variable 'y': unknown causality 'local'"},
        {description1("<ScalarVariable name=\"y\" valueReference=\"1\" "
                      "variability=\"fixed\"><Real/></ScalarVariable>"),
         "variable 'y': unknown variability 'fixed'"},
        {description1("<ScalarVariable name=\"y\" valueReference=\"1\" alias=\"yes\">"
                      "<Real/></ScalarVariable>"),
         "variable 'y': unknown alias 'yes'"},
        {description1("<ScalarVariable name=\"y\" valueReference=\"1\"><Real start=\"1\" "
                      "fixed=\"no\"/></ScalarVariable>"),
         "variable 'y': fixed 'no' is not a boolean"},
        {description1("<ScalarVariable name=\"y\" valueReference=\"1\"><Float64/>"
                      "</ScalarVariable>"),
         "variable 'y' has no type element"},
        // FMI 3.0.
        {description3(x, "3"), "the FMU is made for FMI version '3'"},
        {description3(x, "3.x"), "the FMU is made for FMI version '3.x'"},
        {"<fmiModelDescription fmiVersion=\"3.0\"><CoSimulation modelIdentifier=\"m\"/>"
         "</fmiModelDescription>",
         "fmiModelDescription has no instantiationToken"},
        {description3(x, "3.0", "<ScheduledExecution modelIdentifier=\"m\"/>"),
         "cosim cannot run FMI 3.0 Scheduled Execution, and the FMU offers neither "
         "Co-Simulation nor Model Exchange"},
        {description3(x, "3.0", ""), "the FMU offers neither Co-Simulation nor Model Exchange"},
        {description3(x, "3.0", "<ModelExchange/>"), "ModelExchange has no modelIdentifier"},
        {description3(x, "3.0", "<ModelExchange modelIdentifier=\"m-1\"/>"),
         "modelIdentifier 'm-1' is not a C identifier"},
        {description3(
             x, "3.0",
             "<ModelExchange modelIdentifier=\"m\" needsCompletedIntegratorStep=\"yes\"/>"),
         "needsCompletedIntegratorStep 'yes' is not a boolean"},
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
        {description3("<Binary name=\"b\" valueReference=\"1\" maxSize=\"-1\"/>\n"),
         "variable 'b': maxSize '-1' is not a whole number of bytes"},
        {description3(x, "3.0",
                      "<CoSimulation modelIdentifier=\"m\"/>\n<TypeDefinitions><BinaryType "
                      "name=\"B\" maxSize=\"big\"/></TypeDefinitions>"),
         "type 'B': maxSize 'big' is not a whole number of bytes"},
    };
    // Some cases sit right at a limit: 4294967296 is one more than the largest 32-bit reference,
    // and -1 lies just below 0. An FMU with nothing but Scheduled Execution gets a message of its
    // own, apart from the one for no interface at all. Names of aliases count as variable names,
    // so an Alias called like its own variable is a duplicate.
    for (const auto& c : cases) {
        const Result<ModelDescription> read = parseModelDescription(c.xml);
        // The XML is printed because the cases have no labels. A text that is read without an
        // error ends the test here, before error() is asked for on a successful result.
        ASSERT_FALSE(read) << c.xml;
        // On a mismatch the whole error is shown, so the wording that did come back can be
        // compared with the case.
        EXPECT_NE(read.error().find(c.message), std::string::npos) << read.error();
    }
}

} // namespace
