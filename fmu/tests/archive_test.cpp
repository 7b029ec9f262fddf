// The archive and its model description as an importer reads them, held
// against the FMI 2.0 standard's rules and against the variable table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "fmi/messages.h"
#include "importer.h"
#include "model/variables.h"
#include "package_fixture.h"
#include "shared/model_identity.h"
#include "trajectory.h"

namespace {

using package::declared;
using package::declaredVariables;
using package::Element;
using package::Unpacked;
using package::unpacked;

// The size check comes first because text.size() - end.size() is unsigned and would wrap around
// for a text shorter than the ending. An empty ending matches any text.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Splits a space-separated list of variable indices, as the dependencies attributes hold it, into
// its items in their order. For "19 20 3", find stops at 2, 5 and then nowhere. The last npos is
// capped to the list's size, so the final item is taken whole and the loop ends. An empty list
// gives no items, and a single trailing space adds none.
std::vector<std::string> indices(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = std::min(list.find(' ', start), list.size());
        items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

TEST(Archive, EntriesAreSortedFilesWithRelativeForwardSlashNames) {
    const std::vector<std::string>& entries = unpacked().entries;
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    // is_sorted accepts equal neighbours, so a name stored twice is caught only by the set coming
    // out smaller than the list.
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), entries.size());
    for (const std::string& name : entries) {
        // rfind with position 0 can match at the very start only, which makes it a test for the
        // prefix.
        EXPECT_NE(name.rfind("./", 0), 0u) << name;
        EXPECT_NE(name.front(), '/') << name;
        EXPECT_EQ(name.find('\\'), std::string::npos) << name;
        EXPECT_NE(name.back(), '/') << "folder entry " << name;
    }
}

// Builds the full set of names the archive should have and compares it with the entries at the
// end. The set starts with the fixed files and grows by one binary for each platform built, by the
// source files the model description lists and by the headers beside them.
TEST(Archive, HoldsTheModelDescriptionBinariesDocumentationLicenceAndSources) {
    const Unpacked& p = unpacked();
    std::set<std::string> expected = {"modelDescription.xml", "documentation/index.html",
                                      "documentation/trajectory.svg",
                                      "documentation/licenses/LICENSE.txt"};
    // Every platform the build can make, and the binary each has in the archive.
    const std::map<std::string, std::string> binaryOf = {
        {"linux64", "binaries/linux64/hallblock.so"},
        {"aarch64-linux", "binaries/aarch64-linux/hallblock.so"},
        {"win64", "binaries/win64/hallblock.dll"},
        {"win32", "binaries/win32/hallblock.dll"},
    };
    // The documentation names the platform folders the archive carries.
    const std::string html = package::fileText(p.documentation);
    const auto binaries = package::platformBinaries(HALLBLOCK_FMU_PLATFORMS, binaryOf);
    // An assertion rather than an expectation, because the next line reads the first element.
    ASSERT_FALSE(binaries.empty());
    // The picture test below and the archive case in binary_test.cpp load the linux64 binary by
    // its fixed path, so this platform has to be in every package.
    EXPECT_EQ(binaries[0].first, "linux64");
    bool arm = false;
    for (const auto& [platform, binary] : binaries) {
        expected.insert(binary);
        EXPECT_NE(html.find("<code>binaries/" + platform + "</code>"), std::string::npos)
            << platform;
        arm = arm || platform == "aarch64-linux";
    }
    // Importers that look for linux64 on every 64-bit Linux miss the ARM binary.
    EXPECT_EQ(package::htmlTextById(p.documentation, "arm-importers").empty(), !arm);
    const Element& sourceFiles = p.modelDescription.child("CoSimulation").child("SourceFiles");
    ASSERT_FALSE(sourceFiles.children.empty());
    for (const Element* file : sourceFiles.all("File")) {
        // File names in the model description are relative to sources/, while archive entries
        // start at the root, hence the prefix.
        expected.insert("sources/" + (*file)["name"]);
    }
    // Beside the listed files, sources/ holds only the headers they include.
    for (const std::string& name : p.entries) {
        // Headers are not listed as File elements, so they are picked up from the entries
        // themselves. A .c file that no File element lists stays out of the expected set and makes
        // the comparison below fail.
        if (name.rfind("sources/", 0) == 0 && endsWith(name, ".h")) {
            expected.insert(name);
        }
    }
    // Equality of the sets reports a file too many as well as a missing one. A new file in the
    // package therefore needs its place in the expected names above.
    EXPECT_EQ(std::set<std::string>(p.entries.begin(), p.entries.end()), expected);
}

TEST(ModelDescription, NamesTheModelItsGuidAndItsGenerator) {
    const Element& md = unpacked().modelDescription;
    EXPECT_EQ(md.name, "fmiModelDescription");
    const std::map<std::string, std::string> expected = {
        {"fmiVersion", "2.0"},
        {"modelName", "hallblock"},
        {"guid", hallblock::modelGuid},
        {"generationTool", "hallblock " HALLBLOCK_PROJECT_VERSION},
        {"variableNamingConvention", "flat"},
    };
    for (const auto& [attribute, value] : expected) {
        EXPECT_EQ(md[attribute], value) << attribute;
    }
    EXPECT_FALSE(md["description"].empty());
    // A time stamp would make every build's description different.
    EXPECT_FALSE(md.has("generationDateAndTime"));
    // The package offers co-simulation alone, so an importer must find no ModelExchange element to
    // choose instead.
    EXPECT_TRUE(md.all("ModelExchange").empty());
}

TEST(ModelDescription, DeclaresWhatTheLibraryDoesForCoSimulation) {
    const Element& cs = unpacked().modelDescription.child("CoSimulation");
    // The spelling of canRunAsynchronuously is the FMI 2.0 standard's own. Correcting it here or
    // in the model description would give an attribute that importers do not know.
    const std::map<std::string, std::string> expected = {
        {"modelIdentifier", "hallblock"},
        {"needsExecutionTool", "false"},
        {"canHandleVariableCommunicationStepSize", "true"},
        {"canInterpolateInputs", "false"},
        {"maxOutputDerivativeOrder", "0"},
        {"canRunAsynchronuously", "false"},
        {"canBeInstantiatedOnlyOncePerProcess", "false"},
        {"canNotUseMemoryManagementFunctions", "false"},
        {"canGetAndSetFMUstate", "false"},
        {"canSerializeFMUstate", "false"},
        {"providesDirectionalDerivative", "false"},
    };
    // The whole attribute map is compared, so an attribute added to CoSimulation fails the test
    // until it is entered above, even if it only states a default.
    EXPECT_EQ(cs.attributes, expected);
}

TEST(ModelDescription, DeclaresEveryUnitUsedWithItsSiBaseUnits) {
    const Element& md = unpacked().modelDescription;
    // Exponents of kg, m, s and K.
    const std::map<std::string, std::map<std::string, std::string>> expected = {
        {"1", {}},
        {"J", {{"kg", "1"}, {"m", "2"}, {"s", "-2"}}},
        {"J/(m3.K)", {{"kg", "1"}, {"m", "-1"}, {"s", "-2"}, {"K", "-1"}}},
        {"K", {{"K", "1"}}},
        {"W", {{"kg", "1"}, {"m", "2"}, {"s", "-3"}}},
        {"W/K", {{"kg", "1"}, {"m", "2"}, {"s", "-3"}, {"K", "-1"}}},
        {"m", {{"m", "1"}}},
        {"m2", {{"m", "2"}}},
        {"m2.K/W", {{"kg", "-1"}, {"s", "3"}, {"K", "1"}}},
    };
    std::map<std::string, std::map<std::string, std::string>> units;
    for (const Element* unit : md.child("UnitDefinitions").all("Unit")) {
        // The attributes are taken as they stand, so an exponent of zero has to be left out and
        // not written as "0"; the unit "1" has none at all. The expected exponents follow from the
        // definitions: W is J/s, so s goes from -2 to -3, and m2.K/W divides m2 by kg.m2.s-3,
        // which cancels the metres and leaves kg-1.s3.K.
        units[(*unit)["name"]] = unit->child("BaseUnit").attributes;
    }
    EXPECT_EQ(units, expected);
    std::set<std::string> used;
    for (const package::Declared& v : declaredVariables(md)) {
        used.insert((*v.real)["unit"]);
    }
    std::set<std::string> declaredUnits;
    for (const auto& unit : units) {
        declaredUnits.insert(unit.first);
    }
    // Checks both directions: a variable may not use an undeclared unit, and a declared unit that
    // no variable uses fails as well.
    EXPECT_EQ(used, declaredUnits);
}

// Tools may show the absolute temperatures in degrees Celsius; differences
// of temperature keep their kelvin.
TEST(ModelDescription, DeclaresDegreesCelsiusForTheAbsoluteTemperatures) {
    const Element& md = unpacked().modelDescription;
    for (const Element* unit : md.child("UnitDefinitions").all("Unit")) {
        SCOPED_TRACE((*unit)["name"]);
        const std::vector<const Element*> display = unit->all("DisplayUnit");
        if ((*unit)["name"] != "K") {
            EXPECT_TRUE(display.empty());
            continue;
        }
        // Stops here unless there is exactly one display unit, since the lines below read
        // display[0].
        ASSERT_EQ(display.size(), 1u);
        EXPECT_EQ((*display[0])["name"], "degC");
        // A display value is the value in the unit times the factor plus the offset, so 293.15 K
        // shows as 20 degC. Exact equality is fair because the attribute's text and the literal
        // are both converted to the nearest double.
        EXPECT_EQ(std::strtod((*display[0])["offset"].c_str(), nullptr), -273.15);
        // The standard's default factor is 1.
        EXPECT_TRUE(!display[0]->has("factor") || (*display[0])["factor"] == "1");
    }
    std::set<std::string> inCelsius;
    for (const package::Declared& v : declaredVariables(md)) {
        if (v.real->has("displayUnit")) {
            EXPECT_EQ((*v.real)["displayUnit"], "degC") << v.name;
            inCelsius.insert(v.name);
        }
    }
    const std::set<std::string> expected = {"baseTemperature",           "initialRoomTemperature",
                                            "outdoorTemperatureDefault", "referenceTemperature",
                                            "supplyTemperature",         "roomTemperature",
                                            "outdoorTemperature"};
    // Comparing complete sets also catches a difference of temperature that carries a displayUnit:
    // the offset would turn a difference of 5 K into -268.15 degC.
    EXPECT_EQ(inCelsius, expected);
}

TEST(ModelDescription, DeclaresTheOneLogCategory) {
    const Element& categories = unpacked().modelDescription.child("LogCategories");
    // Counts all children, not just Category elements. A further category must be added here, and
    // binary_test.cpp checks that the category of a logged refusal is among the declared ones.
    ASSERT_EQ(categories.children.size(), 1u);
    EXPECT_EQ(categories.child("Category")["name"], "error");
}

// What each entry is, by value reference: parameters 0 to 10, of which 0, 7
// and 8 act only through initialization; two calculated parameters; the two
// inputs and the output; the rest computed by the model, the state among them
// initialized exactly.
struct Kind {
    const char* causality;
    const char* variability;
    // Empty for the two inputs, because the standard allows no initial attribute on an input.
    const char* initial;
};

// Gives the kind of a variable from its value reference. The switch names the exceptions and
// leaves the two large groups, the tunable parameters and the computed locals, to the comparison
// at the end. A new variable that fits neither group needs a case of its own.
Kind expectedKind(fmi2ValueReference vr) {
    switch (vr) {
    case hallblock::baseTemperature:
    case hallblock::initialRoomTemperature:
    case hallblock::outdoorTemperatureDefault:
        return {"parameter", "fixed", "exact"};
    case hallblock::initialHeat:
    case hallblock::referenceTemperature:
        return {"calculatedParameter", "fixed", "calculated"};
    case hallblock::outdoorTemperature:
    case hallblock::controlSignal:
        return {"input", "continuous", ""};
    case hallblock::roomTemperatureOutput:
        return {"output", "continuous", "calculated"};
    case hallblock::storedHeat:
        return {"local", "continuous", "exact"};
    default:
        break;
    }
    // The fixed parameters have returned already, so what remains up to wallFactorR is tunable.
    // This relies on the parameters having the lowest value references, with wallFactorR the last
    // of them; a parameter placed after it would be taken for a computed local.
    return vr <= hallblock::wallFactorR ? Kind{"parameter", "tunable", "exact"}
                                        : Kind{"local", "continuous", "calculated"};
}

TEST(ModelDescription, DeclaresEntriesZeroTo26AsTheTableDescribesThem) {
    const std::vector<package::Declared> variables = declaredVariables(unpacked().modelDescription);
    ASSERT_EQ(variables.size(), std::size_t{hallblock::variableCount});
    std::set<std::string> names;
    for (const package::Declared& v : variables) {
        SCOPED_TRACE(v.name);
        // Listed by value reference, entry 27 left out.
        ASSERT_EQ(v.valueReference + 1, v.index);
        const hallblock::Variable& entry = hallblock::variables[v.valueReference];
        EXPECT_EQ(v.name, entry.name);
        names.insert(v.name);
        const Kind kind = expectedKind(v.valueReference);
        EXPECT_EQ(v.causality, kind.causality);
        EXPECT_EQ(v.variability, kind.variability);
        EXPECT_EQ(v.initial, kind.initial);
        const Element& sv =
            *unpacked().modelDescription.child("ModelVariables").all("ScalarVariable")[v.index - 1];
        EXPECT_EQ(sv["description"], entry.description);
        EXPECT_EQ((*v.real)["unit"], entry.unit);
        // An absent attribute counts as false, the standard's default, so the table's flag matches
        // either a missing relativeQuantity or an explicit "false".
        EXPECT_EQ(v.real->has("relativeQuantity") && (*v.real)["relativeQuantity"] == "true",
                  entry.relativeQuantity);
        // The standard wants a start value exactly for the parameters, the
        // inputs and what is initialized exactly.
        const bool wantsStart =
            v.causality == "parameter" || v.causality == "input" || v.initial == "exact";
        // This gives 14 start values: 11 parameters, two inputs and storedHeat, which is a local
        // but initialized exactly. binary_test.cpp counts the same 14. The assertion keeps the
        // conversion below from running on an attribute that is not there.
        ASSERT_EQ(v.real->has("start"), wantsStart);
        if (wantsStart) {
            // The text is converted to a double before it is compared, so the notation is free:
            // "20" and "20.0" are the same start, but digits that round to another double are not.
            EXPECT_EQ(importer::hex(std::strtod((*v.real)["start"].c_str(), nullptr)),
                      importer::hex(entry.start));
        }
    }
    // Other tests find variables by name through declared(), which needs each name to stand for
    // one variable.
    EXPECT_EQ(names.size(), variables.size()) << "names are unique";
}

TEST(ModelDescription, DeclaresTheOutputAndTheDerivativeOfTheState) {
    const Element& md = unpacked().modelDescription;
    const std::vector<package::Declared> variables = declaredVariables(md);
    // ModelStructure refers to variables by index and not by value reference. The lambda looks the
    // index up by name and returns it as text, the form the attributes have, so the expectations
    // survive a renumbering.
    const auto index = [&](const char* name) {
        return std::to_string(declared(variables, name).index);
    };
    const Element& structure = md.child("ModelStructure");

    const Element& output = structure.child("Outputs").child("Unknown");
    EXPECT_EQ(output["index"], index("roomTemperatureOutput"));
    // The output depends on the state and on neither input, so there is no direct feedthrough.
    // binary_test.cpp holds the library to this by writing the inputs and seeing the output stay
    // put until the next step.
    EXPECT_EQ(indices(output["dependencies"]), std::vector<std::string>{index("storedHeat")});

    const Element& derivative = structure.child("Derivatives").child("Unknown");
    EXPECT_EQ(derivative["index"], index("storedHeatRate"));
    // Vectors are compared, so the order of the dependencies counts as well as their number.
    EXPECT_EQ(indices(derivative["dependencies"]),
              (std::vector<std::string>{index("outdoorTemperature"), index("controlSignal"),
                                        index("storedHeat")}));
    for (const package::Declared& v : variables) {
        EXPECT_EQ(v.real->has("derivative"), v.name == "storedHeatRate") << v.name;
    }
    // The attribute names the state by its index, one more than its value reference. The
    // derivative test in binary_test.cpp follows this same link to find the state.
    EXPECT_EQ((*declared(variables, "storedHeatRate").real)["derivative"], index("storedHeat"));
}

TEST(ModelDescription, ListsExactlyTheInitialUnknownsTheStandardRequires) {
    const Element& md = unpacked().modelDescription;
    const std::vector<package::Declared> variables = declaredVariables(md);
    std::vector<std::string> listed;
    for (const Element* unknown :
         md.child("ModelStructure").child("InitialUnknowns").all("Unknown")) {
        listed.push_back((*unknown)["index"]);
    }
    // The outputs and the derivative, calculated at initialization, and the
    // calculated parameters, in the order of their indices; the state is
    // initialized exactly and is none of them.
    std::vector<std::string> expected;
    // The names must stand in ascending order of their indices, because listed keeps the order of
    // the XML and the vectors are compared element by element.
    for (const char* name :
         {"initialHeat", "referenceTemperature", "roomTemperatureOutput", "storedHeatRate"}) {
        expected.push_back(std::to_string(declared(variables, name).index));
    }
    EXPECT_EQ(listed, expected);
}

TEST(ModelDescription, ProposesTheExperimentOfTheReferenceRun) {
    const Element& experiment = unpacked().modelDescription.child("DefaultExperiment");
    // The constants are those trajectory.h supplies for the reference run, so changing that run
    // means changing the declared experiment too. Equality is exact and leaves no room for rounded
    // figures.
    EXPECT_EQ(std::strtod(experiment["startTime"].c_str(), nullptr), trajectory::startTime);
    EXPECT_EQ(std::strtod(experiment["stopTime"].c_str(), nullptr), trajectory::stopTime);
    EXPECT_EQ(std::strtod(experiment["stepSize"].c_str(), nullptr), trajectory::interval);
    // Several time constants of about 4321 s: the room settles.
    EXPECT_GE(trajectory::stopTime - trajectory::startTime, 5 * 4321.0);
}

TEST(Documentation, TabulatesEveryVariableAndGivesTheCompileCommand) {
    const Unpacked& p = unpacked();
    const std::vector<package::Declared> variables = declaredVariables(p.modelDescription);
    const std::vector<std::string> names =
        package::htmlTableColumn(p.documentation, "variables", 2);
    const std::vector<std::string> units =
        package::htmlTableColumn(p.documentation, "variables", 4);
    const std::vector<std::string> starts =
        package::htmlTableColumn(p.documentation, "variables", 5);
    // The three columns are read by the same row number as the variables, so their lengths must
    // agree before the loop.
    ASSERT_EQ(names.size(), variables.size());
    ASSERT_EQ(units.size(), variables.size());
    ASSERT_EQ(starts.size(), variables.size());
    for (std::size_t i = 0; i < variables.size(); ++i) {
        EXPECT_EQ(names[i], variables[i].name);
        EXPECT_EQ(units[i], (*variables[i].real)["unit"]);
        if (variables[i].real->has("start")) {
            // Compared as text, unlike in the table test: the documentation must show the very
            // digits of the model description, not just an equal number.
            EXPECT_EQ(starts[i], (*variables[i].real)["start"]) << names[i];
        }
    }
    const std::string command = package::htmlTextById(p.documentation, "compile-command");
    for (const Element* file :
         p.modelDescription.child("CoSimulation").child("SourceFiles").all("File")) {
        // The leading space makes the match begin at the start of an argument, so "room.c" is not
        // found inside "bedroom.c". It also means the command must give the names without a folder
        // in front.
        EXPECT_NE(command.find(" " + (*file)["name"]), std::string::npos) << (*file)["name"];
    }
}

TEST(Documentation, NamesEveryRefusalWithItsMessage) {
    const std::string& html = unpacked().documentation;
    const std::vector<std::string> calls = package::htmlTableColumn(html, "refusals", 1);
    const std::vector<std::string> messages = package::htmlTableColumn(html, "refusals", 5);
    // Rows and table entries are paired by position, so the documentation must keep the order of
    // refusalMessages, and a new message needs a row in the same place.
    ASSERT_EQ(messages.size(), std::size(hallblock::refusalMessages));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const hallblock::RefusalMessage& entry = hallblock::refusalMessages[i];
        // A line feed shown as in a C string.
        std::string format = entry.format;
        if (endsWith(format, "\n")) {
            // The real line feed at the end becomes the two characters backslash and n, so a
            // format of 10 characters is expected as 11 in the page. Only one at the very end is
            // converted.
            format = format.substr(0, format.size() - 1) + "\\n";
        }
        EXPECT_EQ(messages[i], format);
        EXPECT_EQ(calls[i], entry.function);
    }
}

TEST(Documentation, TabulatesWhatAnImporterMustKnow) {
    const std::string& html = unpacked().documentation;
    const std::vector<std::string> calls = package::htmlTableColumn(html, "contract", 1);
    const std::vector<std::string> advice = package::htmlTableColumn(html, "contract", 3);
    ASSERT_EQ(calls.size(), advice.size());
    std::string all;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_FALSE(advice[i].empty()) << calls[i];
        // The line feed keeps the text of neighbouring cells apart, so a function name cannot
        // arise from the end of one cell and the start of the next.
        all += calls[i] + "\n";
    }
    for (const char* call :
         {"fmi2SetupExperiment", "fmi2ExitInitializationMode", "fmi2Reset", "fmi2DoStep",
          "fmi2SetReal", "fmi2GetStatus", "fmi2GetStringStatus", "fmi2SetDebugLogging"}) {
        EXPECT_NE(all.find(call), std::string::npos) << call;
    }
}

// The picture of the documentation, read back through its axes, gives the
// room temperature that the archive's binary computes over the default
// experiment, at every communication point.
TEST(Documentation, ShowsTheRoomTemperatureOfTheDefaultExperiment) {
    const Unpacked& p = unpacked();
    EXPECT_EQ(package::htmlAttributes(p.documentation, "img", "src"),
              std::vector<std::string>{"trajectory.svg"});
    const Element svg = package::readXml(p.folder + "/documentation/trajectory.svg");
    // The grid: 275, 280, 285 and 290 K from the bottom up, a line each hour.
    std::vector<double> levels, hours;
    // The grid lines are told from other lines by their colour, and the level lines from the hour
    // lines by equal y1 and y2. Restyling the grid in the picture means changing the colour here
    // too.
    for (const Element* line : svg.all("line")) {
        if ((*line)["stroke"] != "#ddd") {
            continue;
        }
        if ((*line)["y1"] == (*line)["y2"]) {
            levels.push_back(std::strtod((*line)["y1"].c_str(), nullptr));
        } else {
            hours.push_back(std::strtod((*line)["x1"].c_str(), nullptr));
        }
    }
    ASSERT_EQ(levels.size(), 4u);
    ASSERT_EQ(hours.size(), 9u);
    // Heights in an SVG grow downwards, so the 275 K line has the largest y and the difference is
    // positive. With the lines at y 250 and 100 the scale would be 0.1 K per pixel, and a point at
    // y 200 would read 280 K. This needs the level lines in the file from the bottom up and the
    // hour lines from left to right.
    const double kelvinPerPixel = 15.0 / (levels[0] - levels[3]);
    const double secondsPerPixel = 3600.0 / (hours[1] - hours[0]);

    std::vector<std::pair<double, double>> drawn;
    std::istringstream points(svg.child("polyline")["points"]);
    // Points are separated by white space and each is "x,y", so the stream yields one pair at a
    // time and the comma splits it.
    for (std::string point; points >> point;) {
        const std::size_t comma = point.find(',');
        const double x = std::strtod(point.substr(0, comma).c_str(), nullptr);
        const double y = std::strtod(point.substr(comma + 1).c_str(), nullptr);
        drawn.emplace_back((x - hours[0]) * secondsPerPixel,
                           275.0 + (levels[0] - y) * kelvinPerPixel);
    }

    importer::Library fmu(p.folder + "/binaries/linux64/hallblock.so");
    const Element& experiment = p.modelDescription.child("DefaultExperiment");
    const double start = std::strtod(experiment["startTime"].c_str(), nullptr);
    const double stop = std::strtod(experiment["stopTime"].c_str(), nullptr);
    const double step = std::strtod(experiment["stepSize"].c_str(), nullptr);
    // The value reference is copied out within this statement, while the temporary vector of
    // variables still exists.
    const fmi2ValueReference room =
        package::declared(package::declaredVariables(p.modelDescription), "roomTemperature")
            .valueReference;
    fmi2Component c =
        fmu.fmi2Instantiate("picture", fmi2CoSimulation, p.modelDescription["guid"].c_str(),
                            nullptr, &importer::callbacks, fmi2False, fmi2False);
    ASSERT_NE(c, nullptr);
    // No parameter or input is set between here and the steps, so the run uses the library's own
    // defaults, which the picture is meant to show.
    fmu.fmi2SetupExperiment(c, fmi2False, 0.0, start, fmi2True, stop);
    fmu.fmi2EnterInitializationMode(c);
    fmu.fmi2ExitInitializationMode(c);
    const int intervals = static_cast<int>((stop - start) / step);
    // There is one point more than there are intervals, because the start is drawn too. The
    // assertion also keeps drawn[n] within range in the loop.
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(intervals + 1));
    for (int n = 0; n <= intervals; ++n) {
        // The first point is the state right after initialization, so it is read without a step.
        // Each later step starts at a time computed from n rather than summed up, which keeps
        // rounding errors from piling up.
        if (n > 0) {
            ASSERT_EQ(fmu.fmi2DoStep(c, start + (n - 1) * step, step, fmi2True), fmi2OK);
        }
        double temperature = 0.0;
        fmu.fmi2GetReal(c, &room, 1, &temperature);
        // A hundredth of a pixel in either direction.
        const std::pair<double, double>& point = drawn[static_cast<std::size_t>(n)];
        // The tolerance is set in pixels and scaled to seconds and kelvin, because the precision
        // of the coordinates in the file limits the comparison. At 0.1 K per pixel it would allow
        // 0.001 K.
        EXPECT_NEAR(point.first, start + n * step, 0.01 * secondsPerPixel) << n;
        EXPECT_NEAR(point.second, temperature, 0.01 * kelvinPerPixel) << n;
    }
    fmu.fmi2FreeInstance(c);
}

} // namespace
