// cosim --validate on FMI 3.0 descriptions: a table of broken ones, each
// with the lines it must print, and the command on whole FMUs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "description/model_description.h"
#include "tests/problems_of.h"
#include "tests/run_cosim.h"
#include "validation/rules.h"

namespace {

using cosim_test::problemsOf;

// Each field is text that xml3 pastes into a fixed description. The defaults together give a
// description without problems, so a case that changes one field can put every reported line down
// to that change.
struct Parts {
    std::string extra; // variables, all on line 11
    // The default lists reference 4, which is 'y', the only output among the fixed variables.
    std::string outputs = "<Output valueReference=\"4\"/>";
    // Reference 2 is 'der_x', a Float64 whose derivative attribute points at 'x' (reference 1), as
    // an entry here must be.
    std::string derivatives = "<ContinuousStateDerivative valueReference=\"2\"/>";
    std::string time = "causality=\"independent\" variability=\"continuous\"";
    std::string coSimulation; // attributes of CoSimulation, on line 3
};

// A valid description; ModelStructure is line 13.
std::string xml3(const Parts& parts) {
    return "<?xml version=\"1.0\"?>\n"
           "<fmiModelDescription fmiVersion=\"3.0\" modelName=\"m\" instantiationToken=\"{t}\">\n"
           "<CoSimulation modelIdentifier=\"m\"" +
           parts.coSimulation +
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
           parts.outputs + parts.derivatives +
           "</ModelStructure>\n"
           "</fmiModelDescription>\n";
}

Parts extra(const std::string& variables) {
    Parts parts;
    parts.extra = variables;
    return parts;
}

// The elements replace the default instead of joining it. A case that is not about a missing
// output therefore repeats reference 4, or 'y' would be reported as missing as well.
Parts outputs(const std::string& elements) {
    Parts parts;
    parts.outputs = elements;
    return parts;
}

// Both comparisons are with an empty list, so a mere warning fails the test too.
TEST(Validation3, AValidDescriptionHasNoProblem) {
    EXPECT_EQ(problemsOf(xml3({})), std::vector<std::string>{});
    // An alias is no second variable of its value reference, and an array
    // cosim cannot hold is still a variable ModelStructure may name.
    Parts parts = outputs("<Output valueReference=\"4\"/><Output valueReference=\"6\"/>");
    // 'a' has causality output, so it needs the second Output element, reference 6; 'v' is no
    // output and needs no entry.
    parts.extra = "<Float64 name=\"v\" valueReference=\"5\"><Alias name=\"w\"/></Float64>"
                  "<Float64 name=\"a\" valueReference=\"6\" causality=\"output\">"
                  "<Dimension start=\"2\"/></Float64>";
    EXPECT_EQ(problemsOf(xml3(parts)), std::vector<std::string>{});
}

// Each case holds the complete list of lines for its description, so the test also shows that a
// mistake sets off no further rule.
TEST(Validation3, EachRuleWithItsSeverity) {
    const std::string md = "modelDescription.xml:";
    Parts noIndependent;
    // The variable stays, with reference 0, and only loses its role. The warning concerns the
    // description as a whole, which is why the expected line has no line number.
    noIndependent.time = "causality=\"local\"";
    Parts notADerivative;
    // Reference 1 exists and is a Float64, so the entry fails only because 'x' has no derivative
    // attribute.
    notADerivative.derivatives = "<ContinuousStateDerivative valueReference=\"1\"/>";
    Parts fmi2Flags;
    // The leading space is needed: xml3 appends this straight after the closing quote of
    // modelIdentifier.
    fmi2Flags.coSimulation = " canGetAndSetFMUstate=\"false\" canInterpolateInputs=\"true\"";
    const struct {
        const char* label;
        Parts parts;
        // Where a case has two lines, their order counts, because whole vectors are compared: "11:
        // error" comes before "11: warning", and canGetAndSetFMUstate before canInterpolateInputs.
        std::vector<std::string> lines; // sorted
    } cases[] = {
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
               "cannot have initial exact"}},
        {"a calculated input without a start",
         extra("<Float64 name=\"v\" valueReference=\"5\" causality=\"input\" "
               "initial=\"calculated\"/>"),
         {md + "11: error: variable 'v': causality input with variability continuous cannot "
               "have initial calculated",
          md + "11: warning: variable 'v' (causality input) has no start value"}},
        {"FMI 2.0 spellings of capabilities",
         fmi2Flags,
         {md + "3: warning: CoSimulation: canGetAndSetFMUstate is an FMI 2.0 attribute, which "
               "FMI 3.0 tools ignore; FMI 3.0 spells it canGetAndSetFMUState",
          md + "3: warning: CoSimulation: canInterpolateInputs is an FMI 2.0 attribute, which "
               "FMI 3.0 tools ignore"}},
        {"an undeclared unit",
         extra("<Float64 name=\"w\" valueReference=\"5\" unit=\"W\"/>"),
         {md + "11: warning: variable 'w': the unit 'W' is not declared in UnitDefinitions"}},
        {"a parameter without a start",
         extra("<Float64 name=\"q\" valueReference=\"5\" causality=\"parameter\"/>"),
         {md + "11: warning: variable 'q' (causality parameter) has no start value"}},
    };
    // The label in the trace tells which case failed, and EXPECT_EQ lets the remaining cases run
    // after a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(problemsOf(xml3(c.parts)), c.lines);
    }
}

// The fixture passes; an error refuses a run with the same line.
TEST(Validation3, WholeFmus) {
    const cosim_test::Outcome valid = cosim_test::runCosim({"--validate", COSIM_INTEGRATOR_FMU});
    EXPECT_EQ(valid.exitCode, 0) << valid.out << valid.err;
    // Findings of --validate go to standard output, where the broken copy's error is looked for
    // below, so empty output means that nothing was reported.
    EXPECT_EQ(valid.out, "");
    cosim_test::ScratchFolder scratch;
    const std::filesystem::path folder = scratch.path() / "twice";
    // The change is made in a copy, as other tests use the same unpacked fixture. The recursive
    // option brings along the contents of its subfolders.
    std::filesystem::copy(COSIM_INTEGRATOR_STAGE, folder, std::filesystem::copy_options::recursive);
    std::string text = cosim_test::readText(folder / "modelDescription.xml");
    const std::string from = "name=\"steps\" valueReference=\"3\"";
    // Without this check a changed fixture would make find return npos, and replace would throw
    // instead of giving a plain test failure.
    ASSERT_NE(text.find(from), std::string::npos);
    // 'steps' takes the reference of 'x'. The new text has no line break, so the variable stays on
    // the line named in the expected message.
    text.replace(text.find(from), from.size(), "name=\"steps\" valueReference=\"2\"");
    cosim_test::writeText(folder / "modelDescription.xml", text);
    // The text is searched for within the output, so whatever cosim prints around it does not
    // matter. Validation must print it on standard output, a run on standard error.
    const std::string line =
        "modelDescription.xml:24: error: variables 'x' and 'steps' have the same value reference 2";
    const cosim_test::Outcome validated = cosim_test::runCosim({"--validate", folder.string()});
    EXPECT_EQ(validated.exitCode, 1);
    EXPECT_NE(validated.out.find(line), std::string::npos) << validated.out;
    const cosim_test::Outcome run = cosim_test::runCosim({folder.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    // Nothing on standard output, not even the header row, shows that the run was refused before
    // it wrote results.
    EXPECT_EQ(run.out, "");
}

} // namespace
