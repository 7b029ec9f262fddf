// hallblock-fmi3.fmu as an FMI 3.0 importer reads it: the archive's layout,
// the model description held to the rules of the FMI 3.0 standard that its
// schema does not check and to the FMI 2.0 archive's description of the same
// variables, the build description, and the binaries of the archive and of
// its sources driven through the reference run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "importer3.h"
#include "package_reader.h"
#include "trajectory3.h"

namespace {

using package::Element;

// The entries keep the order of the archive. Both descriptions are held as whole trees, and the
// Element pointers the tests collect lead into them.
struct Unpacked {
    std::string folder;
    std::vector<std::string> entries;
    Element modelDescription;
    Element buildDescription;
};

// The static local is filled on the first call and shared by the later ones, so a test program
// unpacks the archive once, and references into the result stay valid until it exits. If the
// lambda throws, the local stays unset and the next call tries again.
const Unpacked& fmi3Package() {
    static const Unpacked p = [] {
        Unpacked u;
        u.folder = HALLBLOCK_UNPACK_FOLDER;
        // unpack empties the folder before filling it, so it has to come before both reads.
        u.entries = package::unpack(HALLBLOCK_FMI3_FMU_PATH, u.folder);
        u.modelDescription = package::readXml(u.folder + "/modelDescription.xml");
        u.buildDescription = package::readXml(u.folder + "/sources/buildDescription.xml");
        return u;
    }();
    return p;
}

// The FMI 2.0 archive's description, for the variables both declare.
const Element& fmi2Description() {
    static const Element md = [] {
        // A folder of its own: unpacking into the one fmi3Package uses would remove the files that
        // were put there.
        const std::string folder = std::string(HALLBLOCK_UNPACK_FOLDER) + "-fmi2";
        package::unpack(HALLBLOCK_FMU_PATH, folder);
        return package::readXml(folder + "/modelDescription.xml");
    }();
    return md;
}

// Extraction with >> skips runs of white space, so "25  3 " gives "25" and "3", and an empty list
// gives no items.
std::vector<std::string> words(const std::string& list) {
    std::istringstream in(list);
    std::vector<std::string> items;
    for (std::string item; in >> item;) {
        items.push_back(item);
    }
    return items;
}

// Element's operator[] throws on a missing attribute; this is the way to read an optional one.
std::string attributeOr(const Element& e, const std::string& name, const std::string& otherwise) {
    return e.has(name) ? e[name] : otherwise;
}

TEST(Fmi3Archive, HoldsTheFmi3LayoutAndNothingElse) {
    const Unpacked& p = fmi3Package();
    // Checked on the list as archived, since the sets used further down would sort the names and
    // hide their order.
    EXPECT_TRUE(std::is_sorted(p.entries.begin(), p.entries.end()));
    std::set<std::string> expected = {
        "modelDescription.xml",
        "documentation/index.html",
        "documentation/licenses/LICENSE.txt",
        "sources/buildDescription.xml",
        "documentation/trajectory.svg",
    };
    // Every platform the build can make, and the binary each has in the archive.
    const std::map<std::string, std::string> binaryOf = {
        {"x86_64-linux", "binaries/x86_64-linux/hallblock.so"},
        {"aarch64-linux", "binaries/aarch64-linux/hallblock.so"},
        {"x86_64-windows", "binaries/x86_64-windows/hallblock.dll"},
        {"x86-windows", "binaries/x86-windows/hallblock.dll"},
    };
    // The documentation names the platform folders the archive carries.
    const std::string html = package::fileText(p.folder + "/documentation/index.html");
    // Throws, and so fails the test, if the build names a platform that the table above lacks.
    const auto binaries = package::platformBinaries(HALLBLOCK_FMI3_FMU_PLATFORMS, binaryOf);
    // Ends the test on an empty list, because the next line reads binaries[0].
    ASSERT_FALSE(binaries.empty());
    EXPECT_EQ(binaries[0].first, "x86_64-linux");
    for (const auto& [platform, binary] : binaries) {
        expected.insert(binary);
        EXPECT_NE(html.find("<code>binaries/" + platform + "</code>"), std::string::npos)
            << platform;
    }
    // Takes the source files from the build description and not from a list kept here, so a source
    // added to both the description and the archive needs no change in this test.
    for (const Element* set : p.buildDescription.child("BuildConfiguration").all("SourceFileSet")) {
        for (const Element* file : set->all("SourceFile")) {
            expected.insert("sources/" + (*file)["name"]);
        }
    }
    // Beside the listed files, sources/ holds only headers.
    for (const std::string& name : p.entries) {
        EXPECT_EQ(name.find('\\'), std::string::npos) << name;
        EXPECT_NE(name.back(), '/') << "folder entry " << name;
        // A header found in the archive is added to the expectation as it is met. Another unlisted
        // file, say sources/notes.txt, is not added and makes the sets differ below.
        if (name.rfind("sources/", 0) == 0 && name.size() > 2 &&
            name.compare(name.size() - 2, 2, ".h") == 0) {
            expected.insert(name);
        }
    }
    // Equality works both ways: an entry that is expected but absent fails, and so does one that
    // nothing above accounts for.
    EXPECT_EQ(std::set<std::string>(p.entries.begin(), p.entries.end()), expected);
}

TEST(Fmi3Archive, TheBuildDescriptionListsOurOwnSourcesAndDeclarations) {
    const Unpacked& p = fmi3Package();
    const Element& build = p.buildDescription;
    EXPECT_EQ(build["fmiVersion"], p.modelDescription["fmiVersion"]);
    const Element& configuration = build.child("BuildConfiguration");
    EXPECT_EQ(configuration["modelIdentifier"],
              p.modelDescription.child("CoSimulation")["modelIdentifier"]);
    // child throws unless there is exactly one element of that name, so a second SourceFileSet
    // fails here, although the layout test would accept several.
    const Element& set = configuration.child("SourceFileSet");
    std::set<std::string> folders;
    for (const Element* file : set.all("SourceFile")) {
        const std::string name = (*file)["name"];
        // Cuts at the last slash, so src/model/a.c gives src/model. A name without a slash is kept
        // whole and fails the comparison below.
        folders.insert(name.substr(0, name.rfind('/')));
    }
    EXPECT_EQ(folders, (std::set<std::string>{"src/fmi3", "src/model"}));
    std::vector<std::string> includes;
    for (const Element* include : set.all("IncludeDirectory")) {
        includes.push_back((*include)["name"]);
        EXPECT_TRUE(std::filesystem::is_directory(p.folder + "/sources/" + includes.back()));
    }
    // Compared as a list, so the order of the include folders matters as well as their names.
    EXPECT_EQ(includes, (std::vector<std::string>{"include", "src"}));
    EXPECT_TRUE(std::filesystem::exists(p.folder + "/sources/include/fmi3/fmi3_functions.h"));
    EXPECT_EQ(set.child("PreprocessorDefinition")["name"], "HALLBLOCK_BUILDING");
}

TEST(Fmi3ModelDescription, NamesTheModelWithTheTokenOfTheFmi2Archive) {
    const Element& md = fmi3Package().modelDescription;
    EXPECT_EQ(md["fmiVersion"], "3.0");
    EXPECT_EQ(md["modelName"], "hallblock");
    // FMI 3.0 calls instantiationToken what FMI 2.0 calls guid. Both archives must carry the same
    // text, braces included if there are any.
    EXPECT_EQ(md["instantiationToken"], fmi2Description()["guid"]);
    // A time stamp would make two archives built from the same sources differ.
    EXPECT_FALSE(md.has("generationDateAndTime"));
    EXPECT_TRUE(md.all("ModelExchange").empty());
    EXPECT_TRUE(md.all("ScheduledExecution").empty());
}

// The FMI 3.0 spellings, exactly: the schema takes the FMI 2.0 ones too, and
// tools then ignore them.
TEST(Fmi3ModelDescription, DeclaresTheCoSimulationCapabilitiesInFmi3Spellings) {
    const Element& cs = fmi3Package().modelDescription.child("CoSimulation");
    const std::map<std::string, std::string> expected = {
        {"modelIdentifier", "hallblock"},
        {"canHandleVariableCommunicationStepSize", "true"},
        {"fixedInternalStepSize", "0.01"},
        {"hasEventMode", "false"},
        {"canGetAndSetFMUState", "false"},
        {"canSerializeFMUState", "false"},
        {"providesDirectionalDerivatives", "false"},
        {"mightReturnEarlyFromDoStep", "false"},
        {"providesIntermediateUpdate", "false"},
        {"canBeInstantiatedOnlyOncePerProcess", "false"},
    };
    // Compares the whole attribute map, so an additional attribute fails as well as a wrong value.
    // The FMI 2.0 spelling canGetAndSetFMUstate would show up as one key missing and one too many.
    EXPECT_EQ(cs.attributes, expected);
}

// The variables as an FMI 3.0 importer reads them, with the standard's
// defaults for what is left out.
struct Variable {
    // Points into the description given to variablesOf, which must outlive the Variable.
    const Element* element;
    std::string name;
    unsigned long valueReference;
    std::string causality;
    std::string variability;
    std::string initial;
};

// Walks the children whatever their element name, because FMI 3.0 uses the data type, such as
// Float64, as the name of a variable's element.
std::vector<Variable> variablesOf(const Element& md) {
    std::vector<Variable> variables;
    for (const Element& e : md.child("ModelVariables").children) {
        Variable v;
        v.element = &e;
        v.name = e["name"];
        v.valueReference = std::stoul(e["valueReference"]);
        v.causality = attributeOr(e, "causality", "local");
        // The defaults build on each other: variability needs the causality, and initial needs
        // both, so the order of these steps matters. An element that gives only
        // causality="parameter" comes out as fixed and exact; one that gives none of the three
        // comes out as local, continuous and calculated.
        const bool parameterLike = v.causality == "parameter" ||
                                   v.causality == "calculatedParameter" ||
                                   v.causality == "structuralParameter";
        v.variability = attributeOr(e, "variability", parameterLike ? "fixed" : "continuous");
        // Stays empty for an independent variable, which has no default for initial.
        std::string initial;
        if (v.causality == "parameter" || v.causality == "input" ||
            v.causality == "structuralParameter" || v.variability == "constant") {
            initial = "exact";
        } else if (v.causality == "calculatedParameter" || v.causality == "output" ||
                   v.causality == "local") {
            initial = "calculated";
        }
        v.initial = attributeOr(e, "initial", initial);
        variables.push_back(v);
    }
    return variables;
}

// The rules of the FMI 3.0 standard that its schema lets through, each
// applied to the description.
TEST(Fmi3ModelDescription, KeepsTheRulesTheSchemaDoesNotCheck) {
    const Element& md = fmi3Package().modelDescription;
    const std::vector<Variable> variables = variablesOf(md);
    // Holds pointers into the vector above, which must not grow or be moved from while the map is
    // in use.
    std::map<unsigned long, const Variable*> byReference;
    for (const Variable& v : variables) {
        // emplace keeps the first variable and returns false for a second one with the same
        // reference, so a duplicate is reported while the map stays usable.
        EXPECT_TRUE(byReference.emplace(v.valueReference, &v).second)
            << "value reference " << v.valueReference << " is used twice";
    }
    // Looks the reference up as a number. stoul throws on text that does not start with one, which
    // also fails the test.
    const auto exists = [&](const std::string& vr) {
        return byReference.count(std::stoul(vr)) != 0;
    };
    const Element& structure = md.child("ModelStructure");

    // At least one interface element.
    EXPECT_FALSE(md.all("CoSimulation").empty());

    // Exactly one independent variable, a float without start or initial.
    std::vector<const Variable*> independent;
    for (const Variable& v : variables) {
        if (v.causality == "independent") {
            independent.push_back(&v);
        }
    }
    // Has to stop the test when it fails, as the lines below read independent[0].
    ASSERT_EQ(independent.size(), 1u);
    EXPECT_EQ(independent[0]->element->name, "Float64");
    EXPECT_FALSE(independent[0]->element->has("start"));
    EXPECT_FALSE(independent[0]->element->has("initial"));
    // Passes when the unit is left out and fails only when a different one is given.
    EXPECT_EQ(attributeOr(*independent[0]->element, "unit", "s"), "s");

    // The combinations of causality, variability and initial the standard
    // allows, and a start value exactly where initial is exact or approx.
    const std::set<std::string> allowed = {
        "parameter fixed exact",
        "parameter tunable exact",
        "calculatedParameter fixed calculated",
        "calculatedParameter fixed approx",
        "calculatedParameter tunable calculated",
        "calculatedParameter tunable approx",
        "input continuous exact",
        "input discrete exact",
        "output continuous calculated",
        "output continuous exact",
        "output continuous approx",
        "local continuous calculated",
        "local continuous exact",
        "local continuous approx",
        "local fixed calculated",
        "local tunable calculated",
        "independent continuous ",
    };
    for (const Variable& v : variables) {
        SCOPED_TRACE(v.name);
        // Builds a key in the form of the table, for example "output continuous calculated". The
        // independent variable gets an empty third part, so its entry in the table ends in a
        // space.
        EXPECT_EQ(allowed.count(v.causality + ' ' + v.variability + ' ' +
                                (v.causality == "independent" ? "" : v.initial)),
                  1u);
        if (v.causality != "independent") {
            // Demands both directions: an exact or approx variable without a start fails, and so
            // does a calculated one that has a start.
            EXPECT_EQ(v.element->has("start"), v.initial != "calculated");
        }
    }

    // Every output exactly once in Output, and nothing else there.
    std::multiset<std::string> outputs;
    for (const Element* o : structure.all("Output")) {
        outputs.insert((*o)["valueReference"]);
    }
    std::multiset<std::string> declaredOutputs;
    for (const Variable& v : variables) {
        if (v.causality == "output") {
            declaredOutputs.insert(std::to_string(v.valueReference));
        }
    }
    EXPECT_EQ(outputs, declaredOutputs);

    // The initial unknowns the standard requires, without duplicates: the
    // outputs and calculated parameters, and the derivatives, not initialized
    // exactly.
    std::multiset<std::string> initialUnknowns;
    for (const Element* u : structure.all("InitialUnknown")) {
        initialUnknowns.insert((*u)["valueReference"]);
    }
    std::multiset<std::string> required;
    for (const Variable& v : variables) {
        const bool derivative = v.element->has("derivative");
        // A calculated parameter is required whatever its initial says, while an output or
        // derivative drops out when its start value is exact. A variable that is both output and
        // derivative is still inserted once, as one condition covers both.
        if (v.causality == "calculatedParameter" ||
            ((v.causality == "output" || derivative) && v.initial != "exact")) {
            required.insert(std::to_string(v.valueReference));
        }
    }
    EXPECT_EQ(initialUnknowns, required);

    // Every reference names a declared variable: in the model structure,
    // its dependencies and the derivatives. Each derivative is listed as
    // one and names a continuous state.
    for (const Element& unknown : structure.children) {
        EXPECT_TRUE(exists(unknown["valueReference"])) << unknown["valueReference"];
        // Leaving the attribute out and giving an empty list mean different things in FMI: the
        // first stands for a dependency on all knowns, the second for none. Neither names a
        // variable, so there is nothing to look up.
        if (unknown.has("dependencies")) {
            for (const std::string& vr : words(unknown["dependencies"])) {
                EXPECT_TRUE(exists(vr)) << unknown.name << " depends on " << vr;
            }
        }
    }
    std::set<std::string> derivatives;
    for (const Variable& v : variables) {
        if (v.element->has("derivative")) {
            const std::string state = (*v.element)["derivative"];
            // Stops the test on an unknown state, for which at() on the next line would throw
            // without naming the variable.
            ASSERT_TRUE(exists(state)) << v.name;
            EXPECT_EQ(byReference.at(std::stoul(state))->variability, "continuous");
            derivatives.insert(std::to_string(v.valueReference));
        }
    }
    std::set<std::string> listed;
    for (const Element* d : structure.all("ContinuousStateDerivative")) {
        listed.insert((*d)["valueReference"]);
    }
    // Fails for a derivative missing from the structure and for a listed variable that has no
    // derivative attribute.
    EXPECT_EQ(listed, derivatives);

    // Every unit is declared.
    std::set<std::string> units;
    for (const Element* unit : md.child("UnitDefinitions").all("Unit")) {
        units.insert((*unit)["name"]);
    }
    for (const Variable& v : variables) {
        if (v.element->has("unit")) {
            EXPECT_EQ(units.count((*v.element)["unit"]), 1u) << v.name;
        }
    }
    // The independent variable may leave its unit out, and the loop above would then not ask for
    // the second.
    EXPECT_EQ(units.count("s"), 1u);
    // Every display unit a variable names is declared with its unit.
    for (const Variable& v : variables) {
        if (!v.element->has("displayUnit")) {
            continue;
        }
        // A display unit counts only below the variable's own unit: degC declared under K does not
        // serve a variable whose unit is W.
        bool declared = false;
        for (const Element* unit : md.child("UnitDefinitions").all("Unit")) {
            for (const Element* display : unit->all("DisplayUnit")) {
                declared = declared || ((*unit)["name"] == (*v.element)["unit"] &&
                                        (*display)["name"] == (*v.element)["displayUnit"]);
            }
        }
        EXPECT_TRUE(declared) << v.name;
    }
}

// Value references 0 to 26 with what the FMI 2.0 archive declares of them,
// and the clock as reference 28; 27 stays undeclared.
TEST(Fmi3ModelDescription, DeclaresTheVariablesOfTheFmi2ArchiveAndTheClock) {
    const std::vector<Variable> variables = variablesOf(fmi3Package().modelDescription);
    std::map<unsigned long, const Variable*> byReference;
    for (const Variable& v : variables) {
        EXPECT_EQ(v.element->name, "Float64") << v.name;
        // The vector has to stay alive and unchanged for as long as these pointers are used.
        byReference[v.valueReference] = &v;
    }
    ASSERT_EQ(byReference.count(28), 1u);
    EXPECT_EQ(byReference.at(28)->name, "time");
    EXPECT_EQ(byReference.at(28)->causality, "independent");
    EXPECT_EQ(byReference.count(27), 0u);

    const std::vector<const Element*> fmi2 =
        fmi2Description().child("ModelVariables").all("ScalarVariable");
    // The one additional variable is the clock. The count catches a variable that only the FMI 3.0
    // archive declares, which the loop over the FMI 2.0 variables would not notice.
    ASSERT_EQ(fmi2.size() + 1, variables.size());
    for (const Element* sv : fmi2) {
        const unsigned long vr = std::stoul((*sv)["valueReference"]);
        SCOPED_TRACE((*sv)["name"]);
        // Ends the test for a missing reference, since at() below needs it to be there.
        ASSERT_EQ(byReference.count(vr), 1u);
        const Element& f = *byReference.at(vr)->element;
        // FMI 2.0 splits a variable in two: name, causality and variability sit on ScalarVariable,
        // while unit and start sit on its Real child. FMI 3.0 has them all on one element, so f is
        // compared with both.
        const Element& real = sv->child("Real");
        EXPECT_EQ(f["name"], (*sv)["name"]);
        EXPECT_EQ(f["description"], (*sv)["description"]);
        // Read with operator[], so both archives have to spell out causality and variability;
        // relying on a default throws here.
        EXPECT_EQ(f["causality"], (*sv)["causality"]);
        EXPECT_EQ(f["variability"], (*sv)["variability"]);
        // An absent attribute reads as empty on both sides, so it has to be absent from both
        // archives or have the same text in both. The optional attributes below are compared in
        // the same way.
        EXPECT_EQ(attributeOr(f, "initial", ""), attributeOr(*sv, "initial", ""));
        EXPECT_EQ(f["unit"], real["unit"]);
        EXPECT_EQ(attributeOr(f, "start", ""), attributeOr(real, "start", ""));
        EXPECT_EQ(attributeOr(f, "relativeQuantity", ""),
                  attributeOr(real, "relativeQuantity", ""));
        EXPECT_EQ(attributeOr(f, "displayUnit", ""), attributeOr(real, "displayUnit", ""));
    }
    // FMI 2.0 names the state by its index, FMI 3.0 by its value reference.
    EXPECT_EQ((*byReference.at(26)->element)["derivative"], "25");
}

TEST(Fmi3ModelDescription, DeclaresTheLogCategoriesAndTheDefaultExperiment) {
    const Element& md = fmi3Package().modelDescription;
    std::vector<std::string> names;
    for (const Element* c : md.child("LogCategories").all("Category")) {
        names.push_back((*c)["name"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"logStatusWarning", "logStatusError"}));
    // Compares the attributes as text, so 0.1 and 0.10 would count as different.
    EXPECT_EQ(md.child("DefaultExperiment").attributes,
              fmi2Description().child("DefaultExperiment").attributes);
}

// The path is a function and not a string, so that filling the table at program start neither
// unpacks nor compiles anything. That happens when a test asks for the path.
struct Binary {
    const char* label;
    std::function<std::string()> path;
};

// The compile command of the documentation, run in sources/.
const std::string& libraryFromSources() {
    static const std::string library = [] {
        const Unpacked& p = fmi3Package();
        const std::string command =
            package::htmlTextById(p.folder + "/documentation/index.html", "compile-command");
        if (command.empty()) {
            return std::string();
        }
        // The && keeps the compiler from running in another folder when cd fails, and the quotes
        // hold a path with spaces together.
        const std::string line = "cd '" + p.folder + "/sources' && " + command;
        return std::system(line.c_str()) == 0 ? p.folder + "/sources/hallblock.so" : std::string();
    }();
    return library;
}

const Binary binaries[] = {
    {"archive", [] { return fmi3Package().folder + "/binaries/x86_64-linux/hallblock.so"; }},
    {"sources", [] { return libraryFromSources(); }},
};

class Fmi3Binary : public ::testing::TestWithParam<Binary> {};

TEST_P(Fmi3Binary, RunsTheReferenceTrajectoryAndLogsInDeclaredCategories) {
    const std::string path = GetParam().path();
    // An empty path stands for a failed build, so the test stops before it tries to load a
    // library.
    ASSERT_FALSE(path.empty()) << "the sources did not build";
    importer3::Library fmu(path);
    const std::string token = fmi3Package().modelDescription["instantiationToken"];
    EXPECT_EQ(trajectory3::run(fmu, token.c_str()),
              trajectory3::referenceRows(HALLBLOCK_REFERENCE_TRAJECTORY));

    // The log is shared and the reference run may have written to it; cleared here, it holds only
    // what the next call reports.
    importer3::messages().clear();
    // A wrong token has to give a null instance, so there is nothing to free afterwards. The only
    // true in the call is loggingOn, as the test expects the refusal to be logged.
    EXPECT_EQ(fmu.fmi3InstantiateCoSimulation("room", "{wrong}", nullptr, false, true, false, false,
                                              nullptr, 0, nullptr, importer3::logMessage, nullptr),
              nullptr);
    std::set<std::string> categories;
    for (const Element* c : fmi3Package().modelDescription.child("LogCategories").all("Category")) {
        categories.insert((*c)["name"]);
    }
    // Exactly one message is expected, and the next line reads messages()[0], so a different count
    // ends the test.
    ASSERT_EQ(importer3::messages().size(), 1u);
    EXPECT_EQ(categories.count(importer3::messages()[0].category), 1u);
}

TEST_P(Fmi3Binary, ExportsThe75FunctionsAndNeedsTheCLibraryAlone) {
    // Only the archive's binary is skipped; the one from the sources is made by the documented
    // command and still checked. Making one side a std::string compares the text of the labels and
    // not their addresses.
    if (HALLBLOCK_SANITIZED && GetParam().label == std::string("archive")) {
        GTEST_SKIP() << "a sanitized library needs the sanitizer's runtime";
    }
    // The macro is joined with the neighbouring literals by the compiler, so it has to be defined
    // as a string literal.
    const std::string command = "bash '" HALLBLOCK_CHECK_BINARY "' '" + GetParam().path() + "' 3";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Package, Fmi3Binary, ::testing::ValuesIn(binaries),
                         [](const ::testing::TestParamInfo<Binary>& param) {
                             // The label becomes part of the test name, so googletest needs it to
                             // be unique and made of letters, digits and underscores only.
                             return std::string(param.param.label);
                         });

TEST(Fmi3Documentation, TabulatesEveryVariableAndTheDifferencesToFmi2) {
    const Unpacked& p = fmi3Package();
    const std::string html = p.folder + "/documentation/index.html";
    const std::vector<std::string> names = package::htmlTableColumn(html, "variables", 2);
    for (const Variable& v : variablesOf(p.modelDescription)) {
        // The clock is left out of the check, so the table may omit it.
        if (v.causality != "independent") {
            EXPECT_NE(std::find(names.begin(), names.end(), v.name), names.end()) << v.name;
        }
    }
    // The table of differences names both archives.
    const std::vector<std::string> fmi3Column =
        package::htmlTableColumn(html, "fmi3-differences", 3);
    // A table that is missing, or has no third column, gives an empty list here and not an
    // exception.
    EXPECT_FALSE(fmi3Column.empty());
    // Without this text libraryFromSources has nothing to run; checked here, its absence shows up
    // as a fault of the documentation and not just as a failed build.
    EXPECT_FALSE(package::htmlTextById(html, "compile-command").empty());
}

} // namespace
