// The binaries an importer gets from the package, driven the way an importer
// drives them with what it reads from the model description: the Linux
// binary of the archive, and the library built from the archive's sources
// with the documented command. Both must agree with every declaration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "importer.h"
#include "package_fixture.h"
#include "trajectory.h"

namespace {

using package::declared;
using package::Declared;
using package::unpacked;

TEST(Sources, BuildWithTheDocumentedCommand) {
    EXPECT_FALSE(package::htmlTextById(unpacked().documentation, "compile-command").empty());
    EXPECT_FALSE(package::libraryFromSources().empty());
}

struct Binary {
    const char* label;
    std::function<std::string()> path;
};

const Binary binaries[] = {
    {"archive", [] { return unpacked().folder + "/binaries/linux64/hallblock.so"; }},
    {"sources", [] { return package::libraryFromSources(); }},
};

class PackagedBinary : public ::testing::TestWithParam<Binary> {
  protected:
    const package::Element& md = unpacked().modelDescription;
    const std::vector<Declared> variables = package::declaredVariables(md);
    const std::string guid = md["guid"];
    importer::Recorder& record = importer::recorder();
    std::unique_ptr<importer::Library> fmu;

    void SetUp() override {
        const std::string path = GetParam().path();
        ASSERT_FALSE(path.empty()) << "the sources did not build";
        fmu = std::make_unique<importer::Library>(path);
        record.clear();
    }

    void TearDown() override {
        if (fmu) {
            EXPECT_TRUE(record.liveBlocks.empty()) << record.liveBlocks.size() << " blocks leaked";
            EXPECT_EQ(record.foreignFrees, 0u);
        }
        record.liveBlocks.clear();
    }

    fmi2Component instantiate(const char* guidToUse) {
        const std::string resources = "file://" + unpacked().folder + "/resources";
        return fmu->fmi2Instantiate("room", fmi2CoSimulation, guidToUse, resources.c_str(),
                                    &importer::callbacks, fmi2False, fmi2False);
    }

    double get(fmi2Component c, fmi2ValueReference vr) {
        double value = 0.0;
        EXPECT_EQ(fmu->fmi2GetReal(c, &vr, 1, &value), fmi2OK);
        return value;
    }

    void set(fmi2Component c, fmi2ValueReference vr, double value) {
        EXPECT_EQ(fmu->fmi2SetReal(c, &vr, 1, &value), fmi2OK);
    }

    std::vector<double> table(fmi2Component c) {
        std::vector<double> values;
        for (const Declared& v : variables) {
            values.push_back(get(c, v.valueReference));
        }
        return values;
    }

    fmi2ValueReference reference(const char* name) const {
        return declared(variables, name).valueReference;
    }

    // An instance set up and initialized with the control at 0.5, so that
    // both the wall and the heater carry heat.
    fmi2Component initialized() {
        fmi2Component c = instantiate(guid.c_str());
        EXPECT_NE(c, nullptr);
        EXPECT_EQ(fmu->fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0), fmi2OK);
        EXPECT_EQ(fmu->fmi2EnterInitializationMode(c), fmi2OK);
        set(c, reference("controlSignal"), 0.5);
        EXPECT_EQ(fmu->fmi2ExitInitializationMode(c), fmi2OK);
        return c;
    }
};

std::string hexOf(const std::string& decimal) {
    return importer::hex(std::strtod(decimal.c_str(), nullptr));
}

TEST_P(PackagedBinary, InstantiatesWithTheGuidOfTheModelDescriptionAlone) {
    fmi2Component c = instantiate(guid.c_str());
    ASSERT_NE(c, nullptr);
    fmu->fmi2FreeInstance(c);

    std::string other = guid;
    other[1] = other[1] == '0' ? '1' : '0';
    EXPECT_EQ(instantiate(other.c_str()), nullptr);
    // The refusal is logged in a category the model description declares.
    ASSERT_EQ(record.log.size(), 1u);
    std::set<std::string> categories;
    for (const package::Element* category : md.child("LogCategories").all("Category")) {
        categories.insert((*category)["name"]);
    }
    EXPECT_EQ(categories.count(record.log[0].category), 1u) << record.log[0].category;
}

// The standard has the library hold the declared start values once the
// experiment is set up. The library holds them all then, save one:
// fmi2ExitInitializationMode copies outdoorTemperatureDefault into
// outdoorTemperature, over whatever that entry held (0 in a new instance), so
// the declared start of that input is the value the model uses from
// initialization on and the one an importer reads from then. It is held
// against the value after initialization.
TEST_P(PackagedBinary, HoldsTheDeclaredStartValues) {
    fmi2Component c = instantiate(guid.c_str());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(fmu->fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0), fmi2OK);
    const std::vector<double> afterSetup = table(c);
    ASSERT_EQ(fmu->fmi2EnterInitializationMode(c), fmi2OK);
    ASSERT_EQ(fmu->fmi2ExitInitializationMode(c), fmi2OK);
    const std::vector<double> afterInitialization = table(c);
    fmu->fmi2FreeInstance(c);

    int starts = 0;
    for (const Declared& v : variables) {
        if (!v.real->has("start")) {
            continue;
        }
        ++starts;
        const bool setAtInitialization = v.name == "outdoorTemperature";
        const double held = (setAtInitialization ? afterInitialization : afterSetup)[v.index - 1];
        EXPECT_EQ(importer::hex(held), hexOf((*v.real)["start"])) << v.name;
    }
    EXPECT_EQ(starts, 14);
}

// Tunable parameters and inputs written after initialization act at the next
// step; fixed parameters act only through initialization. Every parameter
// written during initialization acts.
TEST_P(PackagedBinary, ActsOnParametersAndInputsAsTheirVariabilitySays) {
    const auto run = [&](const Declared* changed, bool duringInitialization) {
        fmi2Component c = instantiate(guid.c_str());
        EXPECT_EQ(fmu->fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2False, 0.0), fmi2OK);
        EXPECT_EQ(fmu->fmi2EnterInitializationMode(c), fmi2OK);
        set(c, reference("controlSignal"), 0.5);
        const auto change = [&] {
            if (changed != nullptr) {
                set(c, changed->valueReference, 2.0 * get(c, changed->valueReference) + 1.0);
            }
        };
        if (duringInitialization) {
            change();
        }
        EXPECT_EQ(fmu->fmi2ExitInitializationMode(c), fmi2OK);
        if (!duringInitialization) {
            change();
        }
        EXPECT_EQ(fmu->fmi2DoStep(c, 0.0, 60.0, fmi2True), fmi2OK);
        std::vector<double> values = table(c);
        fmu->fmi2FreeInstance(c);
        return values;
    };
    const std::vector<double> baseline = run(nullptr, false);
    const std::size_t state = declared(variables, "storedHeat").index - 1;
    int settable = 0;
    for (const Declared& v : variables) {
        if (v.causality != "parameter" && v.causality != "input") {
            continue;
        }
        SCOPED_TRACE(v.name);
        ++settable;
        const bool acts = v.variability == "tunable" || v.causality == "input";
        const std::vector<double> after = run(&v, false);
        EXPECT_EQ(importer::hex(after[state]) != importer::hex(baseline[state]), acts);
        if (v.causality == "parameter") {
            std::vector<double> during = run(&v, true);
            std::vector<double> expected = baseline;
            during[v.index - 1] = expected[v.index - 1] = 0.0;
            EXPECT_NE(during, expected);
        }
    }
    EXPECT_EQ(settable, 13);
}

TEST_P(PackagedBinary, ComputesTheDeclaredDerivativeOfTheDeclaredState) {
    const Declared& derivative = declared(variables, "storedHeatRate");
    const unsigned stateIndex = static_cast<unsigned>(std::stoul((*derivative.real)["derivative"]));
    const Declared& state = variables.at(stateIndex - 1);
    fmi2Component c = initialized();
    // The state the model description names is the one the library reports.
    double x0 = 0.0;
    ASSERT_EQ(fmu->fmi2GetContinuousStates(c, &x0, 1), fmi2OK);
    EXPECT_EQ(importer::hex(x0), importer::hex(get(c, state.valueReference)));
    const double rate = get(c, derivative.valueReference);
    ASSERT_NE(rate, 0.0);
    // One integration step of 0.01 s, over which the rate hardly changes.
    ASSERT_EQ(fmu->fmi2DoStep(c, 0.0, 0.01, fmi2True), fmi2OK);
    const double x1 = get(c, state.valueReference);
    EXPECT_NEAR((x1 - x0) / 0.01, rate, 1e-5 * std::fabs(rate));
    fmu->fmi2FreeInstance(c);
}

// The output depends on the state alone: writing an input leaves it as it is
// until the next step.
TEST_P(PackagedBinary, MovesTheOutputOnlyThroughItsDependencies) {
    const Declared& output = declared(variables, "roomTemperatureOutput");
    ASSERT_EQ(output.causality, "output");
    fmi2Component c = initialized();
    const double before = get(c, output.valueReference);
    for (const Declared& v : variables) {
        if (v.causality == "input") {
            set(c, v.valueReference, 2.0 * get(c, v.valueReference) + 1.0);
            EXPECT_EQ(importer::hex(get(c, output.valueReference)), importer::hex(before))
                << v.name;
        }
    }
    ASSERT_EQ(fmu->fmi2DoStep(c, 0.0, 1.0, fmi2True), fmi2OK);
    EXPECT_NE(importer::hex(get(c, output.valueReference)), importer::hex(before));
    fmu->fmi2FreeInstance(c);
}

TEST_P(PackagedBinary, MatchesTheReferenceTrajectoryBitForBit) {
    std::ifstream file(HALLBLOCK_REFERENCE_TRAJECTORY);
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') {
            expected.push_back(line);
        }
    }
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string> actual = trajectory::run(*fmu, guid.c_str());
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "communication point " << i;
    }
}

TEST_P(PackagedBinary, ExportsTheFmiFunctionsAndNeedsTheCLibraryAlone) {
    if (HALLBLOCK_SANITIZED && GetParam().label == std::string("archive")) {
        GTEST_SKIP() << "a sanitized library needs the sanitizer's runtime";
    }
    const std::string command = "bash '" HALLBLOCK_CHECK_BINARY "' '" + GetParam().path() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Package, PackagedBinary, ::testing::ValuesIn(binaries),
                         [](const ::testing::TestParamInfo<Binary>& param) {
                             return std::string(param.param.label);
                         });

} // namespace
