// cosim on ramp3, the ramp of ramp_model.h as an FMI 3.0 Model Exchange FMU:
// the events of the closed form, the same rows as the FMI 2.0 ramp (whose
// closed-form tests are in fmi2_model_exchange_test.cpp) for every way of
// running it, the calls in the order FMI 3.0 gives, and the ways a run fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

namespace fs = std::filesystem;
using cosim_test::Outcome;

bool cvodeBuilt() {
    return COSIM_WITH_CVODE;
}

std::vector<std::string> solvers() {
    if (cvodeBuilt()) {
        return {"euler", "cvode"};
    }
    return {"euler"};
}

std::vector<std::string> with(std::vector<std::string> arguments, const std::string& fmu) {
    arguments.push_back(fmu);
    return arguments;
}

class Fmi3ModelExchangeTest : public cosim_test::FixtureTest {};

// The state events at 1.25 and 2.625 and the time event at 2, each as
// --record-events writes it (two rows of one time, the rate before and
// after), CVODE's within 100 x its tolerance and the time event exactly.
TEST_F(Fmi3ModelExchangeTest, FindsTheEventsOfTheClosedForm) {
    if (!cvodeBuilt()) {
        GTEST_SKIP() << "cosim is built without SUNDIALS";
    }
    const Outcome run = cosim({"--record-events", "--tolerance", "1e-8", COSIM_RAMP3_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto cells = cosim_test::csvCells(run.out);
    ASSERT_GT(cells.size(), 1u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"\"time\"", "\"x\"", "\"rate\"", "\"bounces\""}));
    struct Event {
        double time, rateBefore, rateAfter;
    };
    std::vector<Event> events;
    for (std::size_t r = 2; r < cells.size(); ++r) {
        if (cells[r][0] == cells[r - 1][0] && cells[r][2] != cells[r - 1][2]) {
            events.push_back({std::strtod(cells[r][0].c_str(), nullptr),
                              std::strtod(cells[r - 1][2].c_str(), nullptr),
                              std::strtod(cells[r][2].c_str(), nullptr)});
        }
    }
    const Event expected[] = {{1.25, 1, -1}, {2, -1, 2}, {2.625, 2, -2}};
    ASSERT_EQ(events.size(), std::size(expected)) << run.out;
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_NEAR(events[i].time, expected[i].time, 100 * 1e-8 * expected[i].time);
        EXPECT_EQ(events[i].rateBefore, expected[i].rateBefore);
        EXPECT_EQ(events[i].rateAfter, expected[i].rateAfter);
    }
    EXPECT_EQ(events[1].time, 2.0) << "a time event is a stop time of the solver";
    EXPECT_EQ(cells.back()[0], "3");
    EXPECT_NEAR(std::strtod(cells.back()[1].c_str(), nullptr), 0.5, 100 * 1e-8);
    EXPECT_EQ(cells.back()[3], "2") << "bounces";
}

// The FMI 3.0 component drives the same model as the FMI 2.0 one through
// the same solver steps, so every run gives the FMI 2.0 ramp's rows to the
// bit and the same messages: state, time and step events, the end by the
// FMU (also in its first event iteration), an interpolated input with a
// step change, and an event one rounding unit before an output point.
TEST_F(Fmi3ModelExchangeTest, GivesTheRowsOfTheFmi2Ramp) {
    const std::string push = file("push.csv", "time,push\n0,0\n0.5,1\n0.5,0\n1,0\n");
    const std::vector<std::vector<std::string>> runs = {
        {"--record-events"},
        {"--record-events", "--start-value", "stepEventTime", "0.45", "--stop-time", "1"},
        {"--start-value", "endTime", "0.45", "--stop-time", "1", "--output-interval", "0.25"},
        {"--start-value", "endTime", "0"},
        {"--input-file", push, "--start-value", "level", "100", "--stop-time", "1",
         "--record-events"},
        {"--output-interval", "0.1", "--stop-time", "0.5", "--start-value", "switchTime", "0.3"},
        {"--step-size", "0.03", "--tolerance", "1e-4"},
    };
    for (const std::string& solver : solvers()) {
        for (const std::vector<std::string>& arguments : runs) {
            std::vector<std::string> run = {"--solver", solver};
            run.insert(run.end(), arguments.begin(), arguments.end());
            SCOPED_TRACE(::testing::PrintToString(run));
            const Outcome fmi2 = cosim(with(run, COSIM_RAMP_FMU));
            const Outcome fmi3 = cosim(with(run, COSIM_RAMP3_FMU));
            ASSERT_EQ(fmi2.exitCode, 0) << fmi2.err;
            EXPECT_EQ(fmi3.exitCode, 0);
            EXPECT_EQ(fmi3.out, fmi2.out);
            EXPECT_EQ(fmi3.err, fmi2.err);
        }
    }
}

// The counts of states and event indicators are asked of the FMU once it
// has left initialization (they may follow its structural parameters); an
// event goes through event mode and back. The fixture refuses any call out
// of its state, so a run that ends well also shows the order.
TEST_F(Fmi3ModelExchangeTest, CallsInTheOrderOfTheStandard) {
    const Outcome run = cosim({"--log-fmi-calls", "--solver", "euler", "--stop-time", "1.5",
                               "--tolerance", "1e-5", COSIM_RAMP3_FMU});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    cosim_test::expectInOrder(
        run.err,
        {"fmi3InstantiateModelExchange(instanceName=\"ramp3\", instantiationToken="
         "\"{3c9e27d4-8a51-4f06-b1e3-5d7a0c4f9b28}\", resourcePath=NULL, visible=false, "
         "loggingOn=true",
         "fmi3EnterInitializationMode(toleranceDefined=true, tolerance=1e-05, startTime=0, "
         "stopTimeDefined=true, stopTime=1.5) -> fmi3OK",
         "fmi3ExitInitializationMode() -> fmi3OK",
         "fmi3GetNumberOfContinuousStates() nContinuousStates=1 -> fmi3OK",
         "fmi3GetNumberOfEventIndicators() nEventIndicators=1 -> fmi3OK",
         "fmi3UpdateDiscreteStates() discreteStatesNeedUpdate=false, terminateSimulation=false, "
         "nominalsOfContinuousStatesChanged=false, valuesOfContinuousStatesChanged=false, "
         "nextEventTimeDefined=true, nextEventTime=2 -> fmi3OK",
         "fmi3EnterContinuousTimeMode() -> fmi3OK",
         "fmi3GetContinuousStates(nContinuousStates=1) continuousStates={0} -> fmi3OK",
         "fmi3GetNominalsOfContinuousStates(nContinuousStates=1) nominals={1} -> fmi3OK",
         "fmi3SetTime(time=0.1) -> fmi3OK",
         "fmi3SetContinuousStates(continuousStates={0.1}, nContinuousStates=1) -> fmi3OK",
         "fmi3GetEventIndicators(nEventIndicators=1) eventIndicators={-1.15} -> fmi3OK",
         "fmi3CompletedIntegratorStep(noSetFMUStatePriorToCurrentPoint=true) "
         "enterEventMode=false, terminateSimulation=false -> fmi3OK",
         "fmi3GetContinuousStateDerivatives(nContinuousStates=1) derivatives={1} -> fmi3OK",
         "fmi3EnterEventMode() -> fmi3OK", "fmi3UpdateDiscreteStates()",
         "fmi3EnterContinuousTimeMode() -> fmi3OK", "fmi3Terminate() -> fmi3OK",
         "fmi3FreeInstance()"});
}

// The FMU's counts rule, not the description's: without its EventIndicator
// element ramp3 still reports one indicator, and the state events are
// found as before.
TEST_F(Fmi3ModelExchangeTest, TheNumbersOfStatesAndIndicatorsAreTheFmus) {
    const std::string uncounted = copyOf(COSIM_RAMP3_STAGE, "uncounted", [](const fs::path& f) {
        std::string text = cosim_test::readText(f / "modelDescription.xml");
        const std::string indicator = "<EventIndicator valueReference=\"12\"/>";
        text.erase(text.find(indicator), indicator.size());
        cosim_test::writeText(f / "modelDescription.xml", text);
    });
    for (const std::string& solver : solvers()) {
        SCOPED_TRACE(solver);
        const Outcome run = cosim({"--solver", solver, "--record-events", uncounted});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, cosim({"--solver", solver, "--record-events", COSIM_RAMP3_FMU}).out);
        EXPECT_NE(run.out.find(",-1,1\n"), std::string::npos) << "the first bounce:\n" << run.out;
    }
}

// Structural parameters and arrays as in co-simulation: the vector fixture,
// offering Model Exchange too, has n states v' = w from v = 0, n set in
// Configuration Mode; its count is asked afterwards, so the solver
// integrates three of them.
TEST_F(Fmi3ModelExchangeTest, ConfigurationModeSetsTheNumberOfStates) {
    const std::string both = copyOf(COSIM_VECTOR_STAGE, "vector-me", [](const fs::path& f) {
        std::string text = cosim_test::readText(f / "modelDescription.xml");
        const auto insert = [&](const std::string& before, const std::string& added) {
            text.insert(text.find(before), added);
        };
        insert("<CoSimulation", "<ModelExchange modelIdentifier=\"vector\"/>");
        insert("<Float64 name=\"v\"", "<Float64 name=\"der(v)\" valueReference=\"4\" "
                                      "derivative=\"3\"><Dimension valueReference=\"1\"/>"
                                      "</Float64>");
        insert("<InitialUnknown", "<ContinuousStateDerivative valueReference=\"4\"/>");
        insert("</ModelStructure>", "<InitialUnknown valueReference=\"4\"/>");
        cosim_test::writeText(f / "modelDescription.xml", text);
    });
    for (const std::string& solver : solvers()) {
        SCOPED_TRACE(solver);
        const Outcome run =
            cosim({"--interface-type", "me", "--solver", solver, "--log-fmi-calls", "--start-value",
                   "n", "3", "--start-value", "w", "1 2 3", "--output-interval", "0.5", both});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        cosim_test::expectInOrder(run.err, {"fmi3EnterConfigurationMode() -> fmi3OK",
                                            "fmi3ExitConfigurationMode() -> fmi3OK",
                                            "fmi3ExitInitializationMode() -> fmi3OK",
                                            "fmi3GetNumberOfContinuousStates() "
                                            "nContinuousStates=3 -> fmi3OK"});
        const auto cells = cosim_test::csvCells(run.out);
        ASSERT_EQ(cells.size(), 6u) << run.out;
        EXPECT_EQ(cells[0],
                  (std::vector<std::string>{"\"time\"", "\"v[1]\"", "\"v[2]\"", "\"v[3]\""}));
        for (std::size_t r = 1; r < cells.size(); ++r) {
            const double t = std::strtod(cells[r][0].c_str(), nullptr);
            for (std::size_t i = 1; i <= 3; ++i) {
                EXPECT_NEAR(std::strtod(cells[r][i].c_str(), nullptr), static_cast<double>(i) * t,
                            1e-9)
                    << "v[" << i << "] at " << t;
            }
        }
    }
}

// Every way an FMI 3.0 Model Exchange run fails: a clear message, exit
// status 1 and nothing left behind.
TEST_F(Fmi3ModelExchangeTest, FailuresEndTheRunWithAMessage) {
    const auto changed = [&](const std::string& name, const std::string& from,
                             const std::string& to) {
        return copyOf(COSIM_RAMP3_STAGE, name, [&](const fs::path& folder) {
            std::string text = cosim_test::readText(folder / "modelDescription.xml");
            text.replace(text.find(from), from.size(), to);
            cosim_test::writeText(folder / "modelDescription.xml", text);
        });
    };
    const std::string missingLibrary =
        changed("missing-library", "modelIdentifier=\"ramp3\"", "modelIdentifier=\"absent\"");
    const std::string otherToken = changed("other-token", "{3c9e27d4", "{00000000");
    const std::string countless = copyOf(COSIM_RAMP3_STAGE, "countless", [](const fs::path& f) {
        fs::copy_file(COSIM_RAMP3_COUNTLESS, f / "binaries/x86_64-linux/ramp3.so",
                      fs::copy_options::overwrite_existing);
    });
    const std::string ramp = COSIM_RAMP3_FMU;
    const cosim_test::Refusal cases[] = {
        {"more states than a solver takes",
         {countless},
         "cosim: fmi3GetNumberOfContinuousStates gave 18446744073709551615, more than cosim's "
         "solvers take (2147483647)\n",
         1},
        {"event iteration without end",
         {"--start-value", "restless", "true", ramp},
         "cosim: the event iteration at time 0 does not settle: the FMU still needs new "
         "discrete states after 100 calls of fmi3UpdateDiscreteStates\n",
         1},
        {"the library missing",
         {missingLibrary},
         "no binary for this platform (binaries/x86_64-linux/absent.so)",
         1},
        {"the FMU refuses to be instantiated",
         {otherToken},
         "cosim: fmi3InstantiateModelExchange failed: it returned no instance\n",
         1},
        {"co-simulation asked of a Model Exchange FMU",
         {"--interface-type", "cs", ramp},
         "cosim: --interface-type cs: the FMU does not offer Co-Simulation",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        cosim_test::expectRefused(cosim(c.arguments), c);
    }
}

// An FMU that offers both interfaces runs as co-simulation unless Model
// Exchange is asked for, which loads the library its ModelExchange element
// names. ramp3's library has no co-simulation functions, which shows the
// choice.
TEST_F(Fmi3ModelExchangeTest, BothInterfacesOfferedRunsModelExchangeWhenAsked) {
    const std::string both = copyOf(COSIM_RAMP3_STAGE, "both", [](const fs::path& folder) {
        std::string text = cosim_test::readText(folder / "modelDescription.xml");
        const std::string me = "needsCompletedIntegratorStep=\"true\"/>";
        text.replace(text.find(me), me.size(),
                     me + "<CoSimulation modelIdentifier=\"ramp3\" "
                          "canHandleVariableCommunicationStepSize=\"true\"/>");
        cosim_test::writeText(folder / "modelDescription.xml", text);
    });
    const Outcome byDefault = cosim({both});
    EXPECT_EQ(byDefault.exitCode, 1);
    EXPECT_NE(byDefault.err.find("ramp3.so does not export fmi3InstantiateCoSimulation"),
              std::string::npos)
        << byDefault.err;
    const Outcome asked = cosim({"--interface-type", "me", "--solver", "euler", both});
    EXPECT_EQ(asked.exitCode, 0) << asked.err;
    EXPECT_EQ(asked.out, cosim({"--solver", "euler", COSIM_RAMP3_FMU}).out);
}

// A study runs it as a single run does: its summary is the FMI 2.0 ramp's
// (whose figures fmi2_model_exchange_test.cpp holds against the closed
// form). --validate finds nothing to say of it.
TEST_F(Fmi3ModelExchangeTest, AStudyAndValidationTakeIt) {
    const std::string runs = file("runs.csv", "run,level\nreached,1.25\nout-of-reach,100\n");
    std::vector<std::string> summaries;
    for (const char* fmu : {COSIM_RAMP_FMU, COSIM_RAMP3_FMU}) {
        const std::string folder = scratch / ("study-" + fs::path(fmu).stem().string());
        const Outcome run = cosim(
            {"--runs", runs, "--output-dir", folder, "--solver", "euler", "--jobs", "2", fmu});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        summaries.push_back(cosim_test::readText(fs::path(folder) / "summary.csv"));
    }
    EXPECT_NE(summaries[1].find("\"out-of-reach\""), std::string::npos) << summaries[1];
    EXPECT_EQ(summaries[1], summaries[0]);

    const Outcome validated = cosim({"--validate", COSIM_RAMP3_FMU});
    EXPECT_EQ(validated.exitCode, 0) << validated.out;
    EXPECT_EQ(validated.out, "");
}

} // namespace
