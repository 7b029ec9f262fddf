// The checks of cosim --validate: one table of broken model descriptions of
// every FMI version, each with the lines it must print, and the command on
// whole FMUs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "description/reader.h"
#include "tests/descriptions.h"
#include "tests/problems_of.h"
#include "tests/run_cosim.h"
#include "validation/rules.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;
using cosim_test::problemsOf;

// A valid description; `more` goes on line 4, `extra` variables from line 10
// on, one per line, after which come ModelStructure's Outputs, Derivatives
// and InitialUnknowns.
std::string xml(const std::string& extra, const std::string& outputs = "<Unknown index=\"4\"/>",
                const std::string& derivatives = "<Unknown index=\"2\"/>",
                const std::string& more = "",
                const std::string& initialUnknowns = "<Unknown index=\"1\"/><Unknown "
                                                     "index=\"2\"/><Unknown index=\"4\"/>") {
    return "<?xml version=\"1.0\"?>\n"
           "<fmiModelDescription fmiVersion=\"2.0\" modelName=\"m\" guid=\"{g}\">\n"
           "<CoSimulation modelIdentifier=\"m\" canHandleVariableCommunicationStepSize=\"true\"/>\n"
           "<UnitDefinitions><Unit name=\"K\"/></UnitDefinitions>" +
           more +
           "\n"
           "<ModelVariables>\n"
           "<ScalarVariable name=\"x\" valueReference=\"0\"><Real unit=\"K\"/></ScalarVariable>\n"
           "<ScalarVariable name=\"der_x\" valueReference=\"1\"><Real derivative=\"1\"/>"
           "</ScalarVariable>\n"
           "<ScalarVariable name=\"u\" valueReference=\"2\" causality=\"input\"><Real start=\"0\"/>"
           "</ScalarVariable>\n"
           "<ScalarVariable name=\"y\" valueReference=\"3\" causality=\"output\"><Real/>"
           "</ScalarVariable>\n" +
           extra +
           "</ModelVariables>\n"
           "<ModelStructure>\n"
           "<Outputs>" +
           outputs +
           "</Outputs>\n"
           "<Derivatives>" +
           derivatives +
           "</Derivatives>\n"
           "<InitialUnknowns>" +
           initialUnknowns +
           "</InitialUnknowns>\n"
           "</ModelStructure>\n"
           "</fmiModelDescription>\n";
}

std::string variable(const std::string& attributes, const std::string& type) {
    return "<ScalarVariable " + attributes + ">" + type + "</ScalarVariable>\n";
}

// The prefix of every problem in the model description. A line number follows it directly, as in
// "12: error: ...". A problem that belongs to no line, such as a missing independent variable, has
// a space there instead.
const std::string md = "modelDescription.xml:";

// FMI 3.0.
struct Parts {
    std::string extra; // variables, all on line 11
    // ModelStructure names variables by value reference here, not by index as in FMI 2.0: 4 is y,
    // the only output of the base description.
    std::string outputs = "<Output valueReference=\"4\"/>";
    // Value reference 2 is der_x, whose derivative attribute names x by its value reference 1.
    std::string derivatives = "<ContinuousStateDerivative valueReference=\"2\"/>";
    // der_x and y are calculated and so must be listed. The state x is not, because it has
    // initial="exact" with a start value, unlike the x of the FMI 2.0 description, which has
    // neither and is listed there.
    std::string initialUnknowns =
        "<InitialUnknown valueReference=\"2\"/><InitialUnknown valueReference=\"4\"/>";
    // A case replaces the whole pair of attributes, so the variable named time stays in place with
    // value reference 0 even when it is no longer the independent one.
    std::string time = "causality=\"independent\" variability=\"continuous\"";
    // Pasted directly after the modelIdentifier attribute, so a value that is not empty must begin
    // with a space.
    std::string coSimulation;  // attributes of CoSimulation, on line 3
    std::string modelExchange; // a ModelExchange element before it
};

// A valid description; ModelStructure is line 13.
std::string xml3(const Parts& parts) {
    return "<?xml version=\"1.0\"?>\n"
           "<fmiModelDescription fmiVersion=\"3.0\" modelName=\"m\" instantiationToken=\"{t}\">\n" +
           parts.modelExchange + "<CoSimulation modelIdentifier=\"m\"" + parts.coSimulation +
           "/>\n"
           "<UnitDefinitions><Unit name=\"K\"/><Unit name=\"s\"/></UnitDefinitions>\n"
           "<ModelVariables>\n"
           "<Float64 name=\"time\" valueReference=\"0\" " +
           parts.time +
           "/>\n"
           "<Float64 name=\"x\" valueReference=\"1\" unit=\"K\" initial=\"exact\" start=\"1\"/>\n"
           "<Float64 name=\"der_x\" valueReference=\"2\" derivative=\"1\"/>\n"
           "<Float64 name=\"u\" valueReference=\"3\" causality=\"input\" start=\"0\"/>\n"
           "<Float64 name=\"y\" valueReference=\"4\" causality=\"output\"/>\n" +
           parts.extra +
           "\n"
           "</ModelVariables>\n"
           "<ModelStructure>" +
           parts.outputs + parts.derivatives + parts.initialUnknowns +
           "</ModelStructure>\n"
           "</fmiModelDescription>\n";
}

// For the cases whose one change is an added variable; the other members keep their valid
// defaults, so the expected lines come from that variable alone.
Parts extra(const std::string& variables) {
    Parts parts;
    parts.extra = variables;
    return parts;
}

// Replaces the whole list of Output elements instead of adding to it, so a case that wants y to
// stay listed has to repeat value reference 4. Passing an empty string leaves y out and brings the
// warning about a missing output.
Parts outputs(const std::string& elements) {
    Parts parts;
    parts.outputs = elements;
    return parts;
}

// A broken description and the lines --validate prints for it, sorted.
struct RuleCase {
    // Takes a finished document, as xml() and xml1() return it. The constructors are not explicit,
    // because the table's nested braces initialize its elements by copy-list-initialization, which
    // refuses an explicit constructor.
    RuleCase(const char* label_, std::string xml_, std::vector<std::string> lines_)
        : label(label_), xml(std::move(xml_)), lines(std::move(lines_)) {}
    // Lets the FMI 3.0 cases give their Parts directly, as extra() and outputs() return them. The
    // text is built at once, so later changes to the Parts have no effect on the case.
    RuleCase(const char* label_, const Parts& parts, std::vector<std::string> lines_)
        : RuleCase(label_, xml3(parts), std::move(lines_)) {}
    // Only the pointer is kept, so it has to be a string literal or something else that outlives
    // the table. It is printed when the case fails.
    const char* label;
    std::string xml;
    std::vector<std::string> lines;
};

// FMI 1.0: the variables from line 4 on, one per line.
std::string xml1(const std::string& variables) {
    // Leaves the remaining arguments of description1 at their defaults. The case without the two
    // counts passes them itself, as empty strings.
    return cosim_test::description1(variables);
}

TEST(Validation, AValidDescriptionHasNoProblem) {
    // The unchanged base must give no line at all, because the cases of the next test compare
    // whole lists: a problem in the base would turn up in each FMI 2.0 case and hide which rule
    // was at work.
    EXPECT_EQ(problemsOf(xml("")), std::vector<std::string>{});
    // Aliases of an input, one of them settable and negated, are no
    // problem in FMI 1.0, whatever FMI 2.0's rules say of aliases.
    EXPECT_EQ(problemsOf(xml1(variable("name=\"u\" valueReference=\"0\" causality=\"input\"",
                                       "<Real start=\"1\"/>") +
                              variable("name=\"v\" valueReference=\"0\" causality=\"input\" "
                                       "alias=\"negatedAlias\"",
                                       "<Real start=\"-1\"/>") +
                              variable("name=\"y\" valueReference=\"0\" causality=\"output\" "
                                       "alias=\"alias\"",
                                       "<Real/><DirectDependency><Name>u</Name>"
                                       "</DirectDependency>"))),
              std::vector<std::string>{});
    // The empty braces make a Parts with its default members, which is the base that the FMI 3.0
    // cases vary.
    EXPECT_EQ(problemsOf(xml3({})), std::vector<std::string>{});
    // An alias is no second variable of its value reference; arrays, sized
    // by a start or by a structural parameter.
    Parts parts = outputs("<Output valueReference=\"4\"/><Output valueReference=\"6\"/>");
    // The added output with value reference 6 has no start value and is calculated, so it belongs
    // among the initial unknowns as well as among the outputs. Without this entry a warning would
    // spoil the empty list.
    parts.initialUnknowns += "<InitialUnknown valueReference=\"6\"/>";
    // The start values of b have to match its size: its first Dimension is 2, its second is the
    // start value 2 of the structural parameter n, and 2 times 2 gives the four values "1 2 3 4".
    // The array a has no start value at all, which is allowed for a calculated output.
    parts.extra = "<Float64 name=\"v\" valueReference=\"5\"><Alias name=\"w\"/></Float64>"
                  "<Float64 name=\"a\" valueReference=\"6\" causality=\"output\">"
                  "<Dimension start=\"2\"/></Float64>"
                  "<UInt64 name=\"n\" valueReference=\"7\" causality=\"structuralParameter\" "
                  "variability=\"tunable\" start=\"2\"/>"
                  "<Float64 name=\"b\" valueReference=\"8\" causality=\"parameter\" "
                  "start=\"1 2 3 4\"><Dimension start=\"2\"/><Dimension valueReference=\"7\"/>"
                  "</Float64>";
    EXPECT_EQ(problemsOf(xml3(parts)), std::vector<std::string>{});
    // Co-simulation ignores the event indicators, whatever they name.
    Parts indicators;
    // No variable has value reference 9. The same element is an error in the next test, where the
    // description also offers Model Exchange; here CoSimulation is the only interface.
    indicators.initialUnknowns += "<EventIndicator valueReference=\"9\"/>";
    EXPECT_EQ(problemsOf(xml3(indicators)), std::vector<std::string>{});
}

// Each case breaks a valid description in one place and gives the complete list of lines that
// follow, severity included. One fault can bring several lines: replacing the only Outputs entry
// by index 9 is an error for the index and also a warning that y is no longer listed. Where a case
// changes more than the faulty spot, it is to keep such side effects out of the list.
TEST(Validation, EachRuleWithItsSeverity) {
    Parts noIndependent;
    // The variable stays a valid local one, so the only thing wrong is that nothing is
    // independent. No element can be blamed for that, and the expected line has no line number.
    noIndependent.time = "causality=\"local\"";
    Parts notADerivative;
    // Value reference 1 is the state x itself, which has no derivative attribute.
    notADerivative.derivatives = "<ContinuousStateDerivative valueReference=\"1\"/>";
    // der_x is dropped here too: once ModelStructure no longer names it as a state derivative, it
    // is not expected as an initial unknown, and the list of one error shows that its absence
    // brings no warning.
    notADerivative.initialUnknowns = "<InitialUnknown valueReference=\"4\"/>";
    Parts fmi2Flags;
    // The two attributes give two kinds of warning: the first has a counterpart in FMI 3.0 that
    // differs in one capital letter, which the message names, and the second has none. The first
    // is reported although its value is false, so what counts is that the attribute is there, not
    // what it says.
    fmi2Flags.coSimulation = " canGetAndSetFMUstate=\"false\" canInterpolateInputs=\"true\"";
    // Added to the cases whose rules concern Model Exchange. CoSimulation stays in the description
    // beside it, so they offer both interfaces.
    const std::string me = "<ModelExchange modelIdentifier=\"m\"/>";
    Parts indicators;
    indicators.modelExchange = me;
    // An Int32 without a variability attribute counts as discrete, as the expected message says,
    // so it fails as an event indicator by its type and by its variability, yet gives a single
    // line.
    indicators.extra = "<Int32 name=\"n\" valueReference=\"5\"/>";
    // The first indicator names the Int32 just added, the second no variable at all, so both ways
    // to fail are seen in one description.
    indicators.initialUnknowns +=
        "<EventIndicator valueReference=\"5\"/><EventIndicator valueReference=\"9\"/>";
    Parts discreteState;
    discreteState.modelExchange = me;
    // The state d is made discrete while der_d keeps the default variability of a float,
    // continuous. The error is therefore reported for the entry of der_d but explained by d.
    discreteState.extra = "<Float64 name=\"d\" valueReference=\"5\" variability=\"discrete\" "
                          "initial=\"exact\" start=\"0\"/>"
                          "<Float64 name=\"der_d\" valueReference=\"6\" derivative=\"5\"/>";
    // Appended to the default entry, so x and der_x remain a valid pair and only the pair of d and
    // der_d is refused.
    discreteState.derivatives += "<ContinuousStateDerivative valueReference=\"6\"/>";
    discreteState.initialUnknowns += "<InitialUnknown valueReference=\"6\"/>";
    Parts twoDerivatives;
    twoDerivatives.modelExchange = me;
    // der_x2 names the same state as der_x, value reference 1, and is discrete besides. These are
    // two separate faults of one ModelStructure entry, and both are expected: the first does not
    // stop the check for the second.
    twoDerivatives.extra = "<Float64 name=\"der_x2\" valueReference=\"5\" "
                           "variability=\"discrete\" derivative=\"1\"/>";
    // Order matters: the entry for der_x comes first, so der_x2 is the one reported as the second
    // derivative, "after 'der_x'".
    twoDerivatives.derivatives += "<ContinuousStateDerivative valueReference=\"5\"/>";
    twoDerivatives.initialUnknowns += "<InitialUnknown valueReference=\"5\"/>";
    // The expected lines are sorted as text, not by number: "12:" comes before "9:" because the
    // character 1 sorts before 9, and on one line "error" comes before "warning". Keep to that
    // when adding a case, since the lists are compared in order. The case with two dimensions of
    // 4294967296 has 2 to the power 32 squared, that is 2 to the power 64 elements, one more than
    // the largest 64-bit unsigned number, so its message prints the dimensions instead of their
    // product.
    const RuleCase cases[] = {
        // FMI 2.0.
        {"Outputs index out of range",
         xml("", "<Unknown index=\"9\"/>"),
         {md + "12: error: ModelStructure/Outputs: Unknown index 9 is out of range: there are 4 "
               "variables",
          md + "9: warning: the output 'y' is missing from ModelStructure/Outputs"}},
        {"Outputs entry that is no output",
         xml("", "<Unknown index=\"4\"/><Unknown index=\"3\"/>"),
         {md + "12: error: ModelStructure/Outputs: Unknown 3 is 'u', which is no output "
               "(causality input)"}},
        {"dependency out of range",
         xml("", "<Unknown index=\"4\" dependencies=\"3 0\"/>"),
         {md + "12: error: ModelStructure/Outputs: Unknown dependency index that is no whole "
               "number from 1 is out of range: there are 4 variables"}},
        {"Derivatives entry without derivative",
         xml("", "<Unknown index=\"4\"/>", "<Unknown index=\"1\"/>", "", "<Unknown index=\"4\"/>"),
         {md + "13: error: ModelStructure/Derivatives: Unknown 1 is 'x', which is no Real with a "
               "derivative attribute"}},
        {"derivative out of range",
         xml(variable("name=\"der_z\" valueReference=\"9\"", "<Real derivative=\"7\"/>")),
         {md + "10: error: variable 'der_z': derivative index 7 is out of range: there are 5 "
               "variables"}},
        {"derivative of no Real",
         xml(variable("name=\"n\" valueReference=\"5\" variability=\"discrete\"", "<Integer/>") +
             variable("name=\"der_n\" valueReference=\"6\"", "<Real derivative=\"5\"/>")),
         {md + "11: error: variable 'der_n': derivative 5 is 'n', which is no Real but Integer"}},
        {"two settable aliases",
         xml(variable("name=\"u2\" valueReference=\"2\" causality=\"input\"",
                      "<Real start=\"0\"/>")),
         {md + "10: error: variables 'u' and 'u2' are aliases (value reference 2) that both have "
               "a start value",
          md + "10: error: variables 'u' and 'u2' are aliases (value reference 2) that may both "
               "be set"}},
        {"Integer and Enumeration aliases",
         xml(variable("name=\"k\" valueReference=\"8\" causality=\"parameter\" "
                      "variability=\"fixed\"",
                      "<Integer start=\"1\"/>") +
                 variable("name=\"m\" valueReference=\"8\" causality=\"parameter\" "
                          "variability=\"fixed\"",
                          "<Enumeration declaredType=\"E\" start=\"1\"/>"),
             "<Unknown index=\"4\"/>", "<Unknown index=\"2\"/>",
             "<TypeDefinitions><SimpleType name=\"E\"><Enumeration><Item name=\"a\" "
             "value=\"1\"/></Enumeration></SimpleType></TypeDefinitions>"),
         {md + "11: error: variables 'k' and 'm' are aliases (value reference 8) that both have "
               "a start value",
          md + "11: error: variables 'k' and 'm' are aliases (value reference 8) that may both "
               "be set"}},
        {"constant alias of a variable",
         xml(variable("name=\"c\" valueReference=\"0\" variability=\"constant\"",
                      "<Real start=\"1\" unit=\"K\"/>")),
         {md + "10: error: the constant 'c' is an alias of 'x', which is not a constant"}},
        {"constant aliases with different starts",
         xml(variable("name=\"c1\" valueReference=\"7\" variability=\"constant\"",
                      "<Real start=\"1\"/>") +
             variable("name=\"c2\" valueReference=\"7\" variability=\"constant\"",
                      "<Real start=\"2\"/>")),
         {md + "11: error: the constants 'c1' and 'c2' are aliases with different start values"}},
        {"aliases with different units",
         xml(variable("name=\"x2\" valueReference=\"0\"", "<Real unit=\"degC\"/>")),
         {md + "10: error: variables 'x' and 'x2' are aliases with different units (K, degC)",
          md + "10: warning: variable 'x2': the unit 'degC' is not declared in UnitDefinitions"}},
        {"causality and variability",
         xml(variable("name=\"p\" valueReference=\"9\" causality=\"parameter\" "
                      "variability=\"continuous\"",
                      "<Real start=\"1\"/>")),
         {md + "10: error: variable 'p': causality parameter with variability continuous is not "
               "allowed"}},
        {"initial of an input",
         xml(variable("name=\"q\" valueReference=\"9\" causality=\"input\" initial=\"exact\"",
                      "<Real start=\"1\"/>")),
         {md + "10: error: variable 'q': causality input with variability continuous cannot "
               "have initial exact"}},
        {"input without start",
         xml(variable("name=\"v\" valueReference=\"9\" causality=\"input\"", "<Real/>")),
         {md + "10: error: variable 'v' (causality input) has no start value"}},
        {"parameter without start",
         xml(variable("name=\"p\" valueReference=\"9\" causality=\"parameter\" "
                      "variability=\"fixed\"",
                      "<Real/>")),
         {md + "10: warning: variable 'p' (causality parameter) has no start value"}},
        {"start of a calculated output",
         xml(variable("name=\"z\" valueReference=\"9\" causality=\"output\"",
                      "<Real start=\"1\"/>"),
             "<Unknown index=\"4\"/><Unknown index=\"5\"/>", "<Unknown index=\"2\"/>", "",
             "<Unknown index=\"1\"/><Unknown index=\"2\"/><Unknown index=\"4\"/>"
             "<Unknown index=\"5\"/>"),
         {md + "10: warning: variable 'z' has a start value, which the standard does not allow "
               "with initial calculated"}},
        {"fewer dependenciesKind than dependencies",
         xml("", "<Unknown index=\"4\" dependencies=\"1 3\" dependenciesKind=\"constant\"/>"),
         {md + "12: warning: ModelStructure/Outputs: Unknown 4 has 2 dependencies but 1 "
               "dependenciesKind"}},
        {"dependenciesKind without dependencies",
         xml("", "<Unknown index=\"4\" dependenciesKind=\"\"/>"),
         {md + "12: warning: ModelStructure/Outputs: Unknown 4 has dependenciesKind but no "
               "dependencies"}},
        {"an unknown kind of dependency",
         xml("", "<Unknown index=\"4\" dependencies=\"3\" dependenciesKind=\"linear\"/>"),
         {md + "12: warning: ModelStructure/Outputs: Unknown 4: the dependenciesKind 'linear' is "
               "none of dependent, constant, fixed, tunable, discrete"}},
        {"a kind an initial unknown cannot have",
         xml("", "<Unknown index=\"4\"/>", "<Unknown index=\"2\"/>", "",
             "<Unknown index=\"1\"/><Unknown index=\"2\"/>"
             "<Unknown index=\"4\" dependencies=\"3\" dependenciesKind=\"tunable\"/>"),
         {md + "14: warning: ModelStructure/InitialUnknowns: Unknown 4: the dependenciesKind "
               "'tunable' is not allowed for an initial unknown (only dependent, constant)"}},
        {"an initial unknown missing, one twice, and one that is none",
         xml("", "<Unknown index=\"4\"/>", "<Unknown index=\"2\"/>", "",
             "<Unknown index=\"1\"/><Unknown index=\"1\"/><Unknown index=\"3\"/>"),
         {md + "14: warning: ModelStructure/InitialUnknowns lists 'u' (causality input, initial "
               "none), which is no initial unknown",
          md + "14: warning: ModelStructure/InitialUnknowns lists 'x' twice",
          md + "7: warning: the initial unknown 'der_x' is missing from "
               "ModelStructure/InitialUnknowns",
          md + "9: warning: the initial unknown 'y' is missing from "
               "ModelStructure/InitialUnknowns"}},
        {"an FMI 3.0 attribute and element",
         xml(variable("name=\"z\" valueReference=\"9\" intermediateUpdate=\"true\"",
                      "<Real previous=\"1\"/><Dimension start=\"2\"/>"),
             "<Unknown index=\"4\" valueReference=\"3\"/>"),
         {md + "10: warning: ScalarVariable 'z' has the attribute 'intermediateUpdate', which "
               "FMI 2.0 does not define there",
          md + "10: warning: ScalarVariable 'z' holds the element 'Dimension', which FMI 2.0 "
               "does not define there",
          md + "10: warning: ScalarVariable 'z'/Real has the attribute 'previous', which FMI 2.0 "
               "does not define there",
          md + "13: warning: ModelStructure/Outputs/Unknown has the attribute 'valueReference', "
               "which FMI 2.0 does not define there"}},
        {"output missing from Outputs",
         xml("", ""),
         {md + "9: warning: the output 'y' is missing from ModelStructure/Outputs"}},
        {"undeclared unit",
         xml(variable("name=\"w\" valueReference=\"9\"", "<Real unit=\"W\"/>")),
         {md + "10: warning: variable 'w': the unit 'W' is not declared in UnitDefinitions"}},
        {"continuous Integer",
         xml(variable("name=\"n\" valueReference=\"9\"", "<Integer/>")),
         {md + "10: warning: variable 'n' is Integer with variability continuous, which only a "
               "Real can have"}},
        {"unknown declared type",
         xml(variable("name=\"t\" valueReference=\"9\"", "<Real declaredType=\"Temperature\"/>")),
         {md + "10: warning: variable 't': the declaredType 'Temperature' is not in "
               "TypeDefinitions"}},
        {"default experiment",
         xml("", "<Unknown index=\"4\"/>", "<Unknown index=\"2\"/>",
             "<DefaultExperiment startTime=\"2\" stopTime=\"1\" stepSize=\"0\"/>"),
         {md + "4: warning: DefaultExperiment: the stepSize 0 is not positive",
          md + "4: warning: DefaultExperiment: the stopTime 1 is before the startTime 2"}},
        {"not well-formed",
         xml("<ScalarVariable name=\"w\" valueReference=\"9\"><Real></ScalarVariable>\n"),
         {md + "10: error: Opening and ending tag mismatch: Real line 10 and ScalarVariable"}},
        // FMI 1.0.
        {"FMI 1.0 without its counts",
         cosim_test::description1("", "", "", ""),
         {md + " error: fmiModelDescription has no numberOfContinuousStates",
          md + " error: fmiModelDescription has no numberOfEventIndicators"}},
        {"FMI 1.0 value reference of two variables",
         xml1(variable("name=\"a\" valueReference=\"0\"", "<Real/>") +
              variable("name=\"b\" valueReference=\"0\"", "<Real/>")),
         {md + "5: error: variables 'a' and 'b' have the same value reference 0 and neither is "
               "an alias (alias=\"noAlias\")"}},
        {"FMI 1.0 negated String of nothing",
         xml1(variable("name=\"s\" valueReference=\"0\" alias=\"negatedAlias\" "
                       "variability=\"discrete\"",
                       "<String/>")),
         {md + "4: error: variable 's' is a String and cannot be a negatedAlias",
          md + "4: warning: variable 's' is an alias of value reference 0, which no variable of "
               "its type with alias=\"noAlias\" has"}},
        {"FMI 1.0 DirectDependency",
         xml1(variable("name=\"a\" valueReference=\"0\"", "<Real/><DirectDependency/>") +
              variable("name=\"y\" valueReference=\"1\" causality=\"output\"",
                       "<Real/><DirectDependency>\n<Name>a</Name></DirectDependency>")),
         {md + "4: warning: variable 'a' has a DirectDependency, which only an output may have",
          md + "6: warning: variable 'y': the DirectDependency 'a' is no input"}},
        {"FMI 1.0 fixed without start",
         xml1(variable("name=\"a\" valueReference=\"0\"", "<Real fixed=\"true\"/>")),
         {md + "4: warning: variable 'a' has the attribute fixed without a start value"}},
        {"FMI 1.0 input without start",
         xml1(variable("name=\"u\" valueReference=\"0\" causality=\"input\"", "<Real/>")),
         {md + "4: error: variable 'u' (causality input) has no start value"}},
        {"FMI 1.0 Integer without variability",
         xml1(variable("name=\"n\" valueReference=\"0\"", "<Integer/>")),
         {md + "4: warning: variable 'n' is Integer with variability continuous, which only a "
               "Real can have"}},
        // FMI 3.0.
        {"a value reference twice",
         extra("<Float64 name=\"z\" valueReference=\"4\" causality=\"output\"/>"),
         {md + "11: error: variables 'y' and 'z' have the same value reference 4"}},
        {"two independent variables",
         extra("<Float64 name=\"t2\" valueReference=\"5\" causality=\"independent\" "
               "variability=\"continuous\"/>"),
         {md + "11: warning: variable 't2' is a second independent variable, after 'time'"}},
        {"no independent variable",
         noIndependent,
         {md + " warning: there is no independent variable (causality=\"independent\")"}},
        {"an Output of no variable",
         outputs("<Output valueReference=\"4\"/><Output valueReference=\"9\"/>"),
         {md + "13: error: ModelStructure: Output names value reference 9, which no variable "
               "has"}},
        {"an Output that is no output",
         outputs("<Output valueReference=\"4\"/><Output valueReference=\"3\"/>"),
         {md + "13: error: ModelStructure: Output 3 is 'u', which is no output (causality "
               "input)"}},
        {"an Output without its value reference",
         outputs("<Output valueReference=\"4\"/><Output/>"),
         {md + "13: error: ModelStructure: Output has no valueReference that is a 32-bit "
               "unsigned number"}},
        {"a dependency of no variable",
         outputs("<Output valueReference=\"4\" dependencies=\"3 8\"/>"),
         {md + "13: error: ModelStructure: Output: the dependency 8 is a value reference no "
               "variable has"}},
        {"fewer dependenciesKind than dependencies, FMI 3.0",
         outputs("<Output valueReference=\"4\" dependencies=\"1 3\" "
                 "dependenciesKind=\"constant\"/>"),
         {md + "13: warning: ModelStructure: Output 4 has 2 dependencies but 1 "
               "dependenciesKind"}},
        {"an initial unknown missing, FMI 3.0",
         [] {
             // Built in a lambda called on the spot, because extra() and outputs() do not reach
             // the initial unknowns.
             Parts parts;
             parts.initialUnknowns = "<InitialUnknown valueReference=\"2\"/>"
                                     "<InitialUnknown valueReference=\"3\"/>";
             return parts;
         }(),
         {md + "10: warning: the initial unknown 'y' is missing from ModelStructure's "
               "InitialUnknown elements",
          md + "13: warning: ModelStructure: InitialUnknown 'u' (causality input, initial exact) "
               "is no initial unknown"}},
        {"an output missing",
         outputs(""),
         {md + "10: warning: the output 'y' is missing from ModelStructure"}},
        {"an output twice",
         outputs("<Output valueReference=\"4\"/><Output valueReference=\"4\"/>"),
         {md + "13: warning: ModelStructure lists the Output 'y' twice"}},
        {"a state derivative that is none",
         notADerivative,
         {md + "13: error: ModelStructure: ContinuousStateDerivative 1 is 'x', which is no float "
               "with a derivative attribute"}},
        {"event indicators of no variable and of no continuous float, for Model Exchange",
         indicators,
         {md + "13: error: ModelStructure: EventIndicator 5 is 'n', which is no continuous float "
               "(Int32, variability discrete)",
          md + "13: error: ModelStructure: EventIndicator names value reference 9, which no "
               "variable has"}},
        {"a state that does not vary continuously, for Model Exchange",
         discreteState,
         {md + "13: error: ModelStructure: ContinuousStateDerivative 6 is 'der_d', the derivative "
               "of 'd', which is no continuous state (variability discrete)"}},
        {"a discrete second derivative of a state, for Model Exchange",
         twoDerivatives,
         {md + "13: error: ModelStructure: ContinuousStateDerivative 5 is 'der_x2', a second "
               "derivative of the state 'x', after 'der_x'",
          md + "13: error: ModelStructure: ContinuousStateDerivative 5 is 'der_x2', which does "
               "not vary continuously (variability discrete)"}},
        {"a derivative of no variable",
         extra("<Float64 name=\"der_w\" valueReference=\"5\" derivative=\"7\"/>"),
         {md + "11: error: variable 'der_w': derivative names value reference 7, which no "
               "variable has"}},
        {"a derivative of an integer",
         extra("<Int32 name=\"n\" valueReference=\"5\"/>"
               "<Float64 name=\"der_n\" valueReference=\"6\" derivative=\"5\"/>"),
         {md + "11: error: variable 'der_n': derivative 5 is 'n', which is no float but Int32"}},
        {"a parameter that varies continuously",
         extra("<Float64 name=\"p\" valueReference=\"5\" causality=\"parameter\" "
               "variability=\"continuous\" start=\"1\"/>"),
         {md + "11: error: variable 'p': causality parameter with variability continuous is not "
               "allowed"}},
        {"a calculated parameter given exactly",
         extra("<Float64 name=\"c\" valueReference=\"5\" causality=\"calculatedParameter\" "
               "initial=\"exact\" start=\"1\"/>"),
         {md + "11: error: variable 'c': causality calculatedParameter with variability fixed "
               "cannot have initial exact",
          md + "11: warning: the initial unknown 'c' is missing from ModelStructure's "
               "InitialUnknown elements"}},
        {"a calculated input without a start",
         extra("<Float64 name=\"v\" valueReference=\"5\" causality=\"input\" "
               "initial=\"calculated\"/>"),
         {md + "11: error: variable 'v' (causality input) has no start value",
          md + "11: error: variable 'v': causality input with variability continuous cannot "
               "have initial calculated"}},
        {"FMI 2.0 spellings of capabilities",
         fmi2Flags,
         {md + "3: warning: CoSimulation: canGetAndSetFMUstate is an FMI 2.0 attribute, which "
               "FMI 3.0 tools ignore; FMI 3.0 spells it canGetAndSetFMUState",
          md + "3: warning: CoSimulation: canInterpolateInputs is an FMI 2.0 attribute, which "
               "FMI 3.0 tools ignore"}},
        {"an undeclared unit",
         extra("<Float64 name=\"w\" valueReference=\"5\" unit=\"W\"/>"),
         {md + "11: warning: variable 'w': the unit 'W' is not declared in UnitDefinitions"}},
        {"a Binary start that is no hexadecimal",
         extra("<Binary name=\"b\" valueReference=\"5\" causality=\"parameter\">"
               "<Start value=\"abc\"/></Binary>"),
         {md + "11: warning: variable 'b': the start value is no Binary value: an odd number of "
               "hexadecimal digits (3): a byte takes two"}},
        {"a Binary start longer than its maxSize",
         extra("<Binary name=\"b\" valueReference=\"5\" causality=\"parameter\" maxSize=\"1\">"
               "<Start value=\"0102\"/></Binary>"),
         {md + "11: warning: variable 'b': the start value has 2 bytes, more than the maxSize "
               "1"}},
        {"a Dimension without a size",
         extra("<Float64 name=\"a\" valueReference=\"5\"><Dimension/></Float64>"),
         {md + "11: error: variable 'a': a Dimension has neither a start nor a valueReference, "
               "where it takes one of them"}},
        {"a Dimension with two sizes",
         extra("<Float64 name=\"a\" valueReference=\"5\">"
               "<Dimension start=\"2\" valueReference=\"3\"/></Float64>"),
         {md + "11: error: variable 'a': a Dimension has both a start and a valueReference, "
               "where it takes one of them"}},
        {"a Dimension whose start is no size",
         extra("<Float64 name=\"a\" valueReference=\"5\"><Dimension start=\"-2\"/></Float64>"),
         {md + "11: error: variable 'a': a Dimension start '-2' is no 64-bit unsigned number"}},
        {"a Dimension of no variable",
         extra("<Float64 name=\"a\" valueReference=\"5\"><Dimension valueReference=\"9\"/>"
               "</Float64>"),
         {md + "11: error: variable 'a': a Dimension valueReference '9' names no variable"}},
        {"a Dimension of a variable that is no structural parameter",
         extra("<UInt64 name=\"k\" valueReference=\"5\" causality=\"parameter\" start=\"2\"/>"
               "<Float64 name=\"a\" valueReference=\"6\"><Dimension valueReference=\"5\"/>"
               "</Float64><Float64 name=\"b\" valueReference=\"7\"><Dimension "
               "valueReference=\"3\"/></Float64>"),
         {md + "11: error: variable 'a': a Dimension valueReference '5' is 'k', which is no UInt64 "
               "structural parameter",
          md + "11: error: variable 'b': a Dimension valueReference '3' is 'u', which is no UInt64 "
               "structural parameter"}},
        {"an array with a start value too few",
         extra("<Float64 name=\"a\" valueReference=\"5\" causality=\"parameter\" "
               "start=\"1 2 3\"><Dimension start=\"2\"/><Dimension start=\"2\"/></Float64>"),
         {md + "11: warning: the array 'a' has 3 start values for its 4 elements"}},
        {"an array of more elements than a count holds",
         extra("<Float64 name=\"a\" valueReference=\"5\" causality=\"parameter\" "
               "start=\"1 2\"><Dimension start=\"4294967296\"/><Dimension "
               "start=\"4294967296\"/></Float64>"),
         {md + "11: warning: the array 'a' has 2 start values for its 4294967296x4294967296 "
               "elements"}},
        {"a parameter without a start",
         extra("<Float64 name=\"q\" valueReference=\"5\" causality=\"parameter\"/>"),
         {md + "11: warning: variable 'q' (causality parameter) has no start value"}},
    };
    // One loop serves the three FMI versions, since a case holds only its finished text by now.
    for (const auto& c : cases) {
        // The whole list is compared, so a line too many fails a case just as a missing one does.
        // EXPECT instead of ASSERT lets the remaining cases run after a failure, and the label
        // tells which case it was.
        EXPECT_EQ(problemsOf(c.xml), c.lines) << c.label;
    }
}

// libxml2 gives up on an attribute of more than 10,000,000 bytes and then
// also finds text after the document's end; the first error names the cause.
TEST(Validation, TheFirstErrorOfTheParser) {
    const std::string big = "<?xml version=\"1.0\"?>\n<fmiModelDescription fmiVersion=\"2.0\" "
                            "modelName=\"" +
                            std::string(12'000'000, 'a') + "\" guid=\"{g}\"/>\n";
    // The list has exactly one entry, so the later error about text after the document's end must
    // not appear beside the cause.
    EXPECT_EQ(problemsOf(big), std::vector<std::string>{md + "2: error: AttValue length too long"});
}

// Derivatives entries of a description that offers Model Exchange alone:
// the reader leaves out the states they cannot name, and the rules refuse
// them, as for co-simulation. The variables are on line 4, the entries on 5.
TEST(Validation, BrokenDerivativesOfModelExchange) {
    const auto me = [](const std::string& variables, const std::string& derivatives) {
        return "<?xml version=\"1.0\"?>\n<fmiModelDescription fmiVersion=\"2.0\" guid=\"g\">"
               "<ModelExchange modelIdentifier=\"m\"/>\n<ModelVariables>\n" +
               variables + "</ModelVariables>\n<ModelStructure><Derivatives>" + derivatives +
               "</Derivatives></ModelStructure></fmiModelDescription>\n";
    };
    // The only variable in the first two cases, so index 1 is valid but names no derivative, and
    // index 2 is already out of range.
    const std::string x =
        "<ScalarVariable name=\"x\" valueReference=\"0\"><Real/></ScalarVariable>";
    const struct {
        std::string xml;
        std::vector<std::string> lines;
    } cases[] = {
        {me(x, "<Unknown index=\"2\"/>"),
         {md + "5: error: ModelStructure/Derivatives: Unknown index 2 is out of range: there "
               "are 1 variables"}},
        {me(x, "<Unknown index=\"1\"/>"),
         {md + "5: error: ModelStructure/Derivatives: Unknown 1 is 'x', which is no Real with a "
               "derivative attribute"}},
        {me("<ScalarVariable name=\"x\" valueReference=\"0\"><Real derivative=\"0\"/>"
            "</ScalarVariable>",
            "<Unknown index=\"1\"/>"),
         {md + "4: error: variable 'x': derivative index that is no whole number from 1 is out "
               "of range: there are 1 variables"}},
        {me("<ScalarVariable name=\"n\" valueReference=\"0\" variability=\"discrete\">"
            "<Integer/></ScalarVariable><ScalarVariable name=\"d\" valueReference=\"1\">"
            "<Real derivative=\"1\"/></ScalarVariable>",
            "<Unknown index=\"2\"/>"),
         {md + "4: error: variable 'd': derivative 1 is 'n', which is no Real but Integer"}},
    };
    for (const auto& c : cases) {
        // The cases have no label, so a failure inside the loop prints the description itself.
        SCOPED_TRACE(c.xml);
        // The reader is called directly as well, because problemsOf gives only the lines and not
        // what was read.
        const cosim::Result<cosim::ModelDescription> read = cosim::parseModelDescription(c.xml);
        // The description must be readable in spite of its broken entry; refusing it is left to
        // the rules. ASSERT is needed because the next lines look into the result, which a failed
        // read does not have.
        ASSERT_TRUE(read) << read.error();
        // Checked before it is dereferenced on the next line.
        ASSERT_TRUE(read->modelExchange);
        // None of the entries leads to a usable state, so the list must be empty and not hold a
        // state with a wrong or missing variable.
        EXPECT_TRUE(read->modelExchange->states.empty());
        EXPECT_EQ(problemsOf(c.xml), c.lines);
    }
}

// Runs the cosim command on FMU folders that each test may alter. GoogleTest makes a new object of
// this class for every test, so the folders and the counter are not shared between tests.
class ValidateCommand : public ::testing::Test {
  protected:
    cosim_test::ScratchFolder scratch;

    // A copy of the feedthrough fixture with `from` replaced by `to` in its
    // model description.
    std::string copy(const std::string& from = "", const std::string& to = "") {
        // Numbered from fmu1 on, so that one test can have several copies side by side. Copying
        // into a folder that already holds the same files would fail, as the copy options do not
        // allow overwriting.
        const fs::path folder = scratch.path() / ("fmu" + std::to_string(++copies_));
        fs::copy(COSIM_FEEDTHROUGH, folder, fs::copy_options::recursive);
        // With the default arguments the copy stays as the fixture is, for the tests that need a
        // valid FMU.
        if (!from.empty()) {
            std::string text = cosim_test::readText(folder / "modelDescription.xml");
            // Only the first occurrence is replaced, so `from` must be long enough, or come early
            // enough in the file, to hit the intended element.
            const std::size_t at = text.find(from);
            // ASSERT cannot be used in a function that returns a value. If the text is not found,
            // this reports which one it was, and the replace below then throws std::out_of_range,
            // which ends the test as failed.
            EXPECT_NE(at, std::string::npos) << from;
            // A replacement without a change in newlines keeps the line numbers of the fixture, on
            // which the expected messages rely.
            text.replace(at, from.size(), to);
            cosim_test::writeText(folder / "modelDescription.xml", text);
        }
        return folder.string();
    }

  private:
    // Raised before it is used, so the first folder gets the number 1.
    int copies_ = 0;
};

// Covers the three exit codes of --validate: 0 for an FMU without problems, 1 for one with
// problems and 2 for a command line it cannot use.
TEST_F(ValidateCommand, ExitsZeroOnAGoodFmuAndOneWithItsProblems) {
    // A valid FMU gives no output on either stream, so silence and exit code 0 go together.
    const Outcome good = cosim_test::runCosim({"--validate", copy()});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, "");
    EXPECT_EQ(good.err, "");

    // Index 13 is the output clock and index 1 the input u. The single replacement therefore has
    // two effects: an entry that is no output, and an output that is no longer listed.
    const std::string broken = copy("<Unknown index=\"13\" dependencies=\"\"/>",
                                    "<Unknown index=\"1\" dependencies=\"\"/>");
    // Adds a problem outside the model description, so that the test sees both kinds in one
    // report. The path and the message below name linux64, so this expectation holds on that
    // platform.
    fs::remove(fs::path(broken) / "binaries/linux64/feedthrough.so");
    const Outcome bad = cosim_test::runCosim({"--validate", broken});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.out, "binaries/linux64/feedthrough.so: error: there is no binary for this "
                       "platform (linux64)\n" +
                           md +
                           "56: warning: the output 'clock' is missing from "
                           "ModelStructure/Outputs\n" +
                           md +
                           "74: error: ModelStructure/Outputs: Unknown 1 is 'u', which is "
                           "no output (causality input)\n");

    // The option without an FMU is an error of usage, told apart from a faulty FMU by the exit
    // code.
    const Outcome usage = cosim_test::runCosim({"--validate"});
    EXPECT_EQ(usage.exitCode, 2);
}

// An error refuses a run with the same line; a warning does not.
TEST_F(ValidateCommand, ErrorsRefuseARun) {
    const std::string broken = copy("<Real start=\"0\"/>", "<Real start=\"0\" derivative=\"40\"/>");
    // No --validate here: the checks run before an ordinary simulation as well.
    const Outcome run = cosim_test::runCosim({broken});
    EXPECT_EQ(run.exitCode, 1);
    // The text after "cosim: " is the one --validate prints for this error, but a refused run
    // writes it to standard error.
    EXPECT_EQ(run.err, "cosim: " + md +
                           "23: error: variable 'ud': derivative index 40 is out of range: "
                           "there are 15 variables\n");
    // A refused run prints no results, not even a header.
    EXPECT_EQ(run.out, "");

    // And every run of a study, before any starts.
    cosim_test::writeText(scratch.path() / "runs.csv", "run,ud\na,1\nb,2\n");
    // The two runs share one FMU, so its error concerns both of them, and the study fails as a
    // whole.
    const Outcome study = cosim_test::runCosim(
        {"--runs", scratch / "runs.csv", "--output-dir", scratch / "study", broken});
    EXPECT_EQ(study.exitCode, 1);
    // Searches for the line instead of comparing all of standard error, so the test does not fix
    // what else a study prints around it.
    EXPECT_NE(study.err.find(md + "23: error: variable 'ud': derivative index 40 is out of range"),
              std::string::npos)
        << study.err;
    // The output of the first run, named after the entry "a" in runs.csv. Its absence shows that
    // the study stopped before that run wrote anything.
    EXPECT_FALSE(fs::exists(scratch.path() / "study" / "a.csv"));

    // An input without a start value has no value to start from.
    const Outcome unstarted =
        cosim_test::runCosim({copy("<Real unit=\"K\" start=\"0\"/>", "<Real unit=\"K\"/>")});
    EXPECT_EQ(unstarted.exitCode, 1);
    EXPECT_EQ(unstarted.err,
              "cosim: " + md + "20: error: variable 'u' (causality input) has no start value\n");

    // An incomplete InitialUnknowns list is a warning that lets the run go on.
    const Outcome incomplete =
        cosim_test::runCosim({"--stop-time", "0.1", copy("<Unknown index=\"7\"/>\n", ""),
                              "--output-file", scratch / "incomplete.csv"});
    // The entry is removed together with its newline, and the short stop time keeps the one
    // simulation here that does run brief.
    EXPECT_EQ(incomplete.exitCode, 0) << incomplete.err;
    // The warning is not printed during a run; --validate is the way to see it.
    EXPECT_EQ(incomplete.err, "");
}

// --schema-dir adds the faults the FMI schema finds as warnings; the
// fixtures have none. The schemas come from the CMake settings
// HALLBLOCK_FMI2_SCHEMA_DIR and HALLBLOCK_FMI3_SCHEMA_DIR.
TEST_F(ValidateCommand, TheSchemaOfTheVersion) {
    // Both folders are fixed when the tests are compiled, so a change of the settings needs a new
    // configure and build.
    const fs::path fmi2 = COSIM_FMI2_SCHEMA_DIR;
    const fs::path fmi3 = COSIM_FMI3_SCHEMA_DIR;
    // Both schemas must be there, since the loop below checks FMUs of both versions. The test
    // looks for the files themselves, so a folder that exists but lacks its schema skips the test
    // too.
    if (!fs::is_regular_file(fmi2 / "fmi2ModelDescription.xsd") ||
        !fs::is_regular_file(fmi3 / "fmi3ModelDescription.xsd")) {
        // Skips the rest of the test and reports it as skipped, neither passed nor failed, with
        // the settings that enable it.
        GTEST_SKIP() << "no FMI schemas: configure with -DHALLBLOCK_FMI2_SCHEMA_DIR=<folder> and "
                        "-DHALLBLOCK_FMI3_SCHEMA_DIR=<folder>";
    }
    // Kept in a variable because the loop compares against it to choose the schema.
    const std::string fmi2Fmu = copy();
    // The macros are wrapped in std::string so that all elements of the braced list have one type,
    // which the range-based for needs.
    for (const std::string& fmu : {fmi2Fmu, std::string(COSIM_INTEGRATOR_FMU),
                                   std::string(COSIM_MATRIX_FMU), std::string(COSIM_VECTOR_FMU)}) {
        // The copy of the feedthrough fixture is the only FMI 2.0 one among the four; the other
        // three need the FMI 3.0 schema.
        const fs::path schemas = fmu == fmi2Fmu ? fmi2 : fmi3;
        const Outcome valid = cosim_test::runCosim({"--validate", "--schema-dir", schemas, fmu});
        // The output is streamed into the message because it names the fault if a fixture no
        // longer satisfies its schema.
        EXPECT_EQ(valid.exitCode, 0) << fmu << valid.out << valid.err;
        EXPECT_EQ(valid.out, "");
    }

    // The attribute previous belongs to FMI 3.0. Both the rules and the FMI 2.0 schema object to
    // it, so one fault must give two lines.
    const std::string broken =
        copy("<Real unit=\"K\" start=\"0\"/>", "<Real unit=\"K\" start=\"0\" previous=\"1\"/>");
    const Outcome faulty = cosim_test::runCosim({"--validate", "--schema-dir", fmi2, broken});
    // Both lines below are warnings, so --validate exits with 1 for warnings alone, although the
    // same warnings would not refuse a run.
    EXPECT_EQ(faulty.exitCode, 1);
    EXPECT_EQ(faulty.out, md +
                              "21: warning: ScalarVariable 'u'/Real has the attribute 'previous', "
                              "which FMI 2.0 does not define there\n" +
                              md +
                              "21: warning: schema: Element 'Real', attribute 'previous': The "
                              "attribute 'previous' is not allowed.\n");

    // A folder without the version's schema is the user's mistake.
    const Outcome wrong = cosim_test::runCosim({"--validate", "--schema-dir", fmi3, broken});
    // The exit code is 1 and not 2, although the fault lies in the command line's folder: the
    // command can tell only after reading which version the FMU has.
    EXPECT_EQ(wrong.exitCode, 1);
    // The file looked for follows the version of the FMU and not the folder: an FMI 2.0
    // description needs fmi2ModelDescription.xsd, which the FMI 3.0 folder does not have. The
    // message goes to standard error, apart from the problems of the FMU.
    EXPECT_EQ(wrong.err, "cosim: --schema-dir: there is no " +
                             (fmi3 / "fmi2ModelDescription.xsd").string() + "\n");
}

// A Model Exchange run is refused for the same errors, before the binary is
// loaded.
TEST_F(ValidateCommand, ErrorsRefuseAModelExchangeRun) {
    // The copy() of the fixture class always starts from the feedthrough FMU, so this test copies
    // and edits its own.
    const fs::path folder = scratch.path() / "ramp";
    fs::copy(COSIM_RAMP_STAGE, folder, fs::copy_options::recursive);
    std::string text = cosim_test::readText(folder / "modelDescription.xml");
    const std::string derivative = "<Unknown index=\"2\"/>";
    // Names x itself instead of its derivative. If the entry were missing, find would return npos
    // and replace would throw, so the test could not go on with an unchanged file.
    text.replace(text.find(derivative), derivative.size(), "<Unknown index=\"1\"/>");
    cosim_test::writeText(folder / "modelDescription.xml", text);
    const Outcome run = cosim_test::runCosim({folder.string()});
    EXPECT_EQ(run.exitCode, 1);
    // The same wording as in the table above, with the "cosim: " prefix of a refused run. The
    // whole of standard error is compared, so no message about loading or simulating may follow.
    EXPECT_EQ(run.err, "cosim: " + md +
                           "54: error: ModelStructure/Derivatives: Unknown 1 is 'x', which is no "
                           "Real with a derivative attribute\n");
    EXPECT_EQ(run.out, "");
}

// The fixture passes; an error refuses a run with the same line.
TEST(Validation, WholeFmi3Fmus) {
    // Uses the finished FMU as it is, while the edited copy below is made from the folder it is
    // staged in.
    const cosim_test::Outcome valid = cosim_test::runCosim({"--validate", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(valid.exitCode, 0) << valid.out << valid.err;
    EXPECT_EQ(valid.out, "");
    // Declared here because this test does not use the ValidateCommand class. It has to outlive
    // the runs below, which read the folder inside it.
    cosim_test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path() / "twice";
    std::filesystem::copy(COSIM_INTEGRATOR_STAGE, folder, std::filesystem::copy_options::recursive);
    std::string text = cosim_test::readText(folder / "modelDescription.xml");
    // Long enough to match only the declaration of steps and not another use of value reference 3.
    const std::string from = "name=\"steps\" valueReference=\"3\"";
    // Ends the test with a clear failure if the fixture has changed, before replace is called with
    // a position that does not exist.
    ASSERT_NE(text.find(from), std::string::npos);
    // The value reference 2 already belongs to x. Both texts have the same length and no newline,
    // so the line numbers stay as they are.
    text.replace(text.find(from), from.size(), "name=\"steps\" valueReference=\"2\"");
    cosim_test::writeText(folder / "modelDescription.xml", text);
    const std::string line =
        "modelDescription.xml:24: error: variables 'x' and 'steps' have the same value reference 2";
    const cosim_test::Outcome validated = cosim_test::runCosim({"--validate", folder.string()});
    EXPECT_EQ(validated.exitCode, 1);
    // Only this line is looked for, because taking value reference 3 away from steps may bring
    // further problems wherever the description refers to it.
    EXPECT_NE(validated.out.find(line), std::string::npos) << validated.out;
    const cosim_test::Outcome run = cosim_test::runCosim({folder.string()});
    EXPECT_EQ(run.exitCode, 1);
    // The same text as --validate gives, now on standard error; standard output stays empty
    // because the simulation never begins.
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

} // namespace
