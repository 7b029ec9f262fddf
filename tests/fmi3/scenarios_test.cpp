// The scenarios of the FMI 2.0 importer-style suite, each mapped to the
// FMI 3.0 calls that carry it. Where FMI 3.0 forbids what the scenario does,
// it maps to the fmi3Error the standard asks for. Expected figures are those
// of the FMI 2.0 suite, worked out from the equations by hand. The scenarios
// both libraries run alike are held once, through both, in tests/both.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "fixture3.h"
#include "model/variables.h"

namespace {

using namespace hallblock;

// One row of a scenario table. The two texts serve only as the trace of a failure; the check
// itself is the closure in run, which captures the fixture and the locals of its test by
// reference, so a table must not outlive the test body that builds it.
struct Scenario {
    const char* fmi2; // the scenario of the FMI 2.0 suite
    const char* fmi3; // what it is through FMI 3.0
    std::function<void()> run;
};

// Runs the rows in table order within one test. A failed ASSERT inside run returns from that
// closure only, so the rows after it still run. The messages are emptied before each row, because
// checks such as expectOneError and log.empty() would otherwise see what an earlier row left
// behind.
void runAll(const Scenario* begin, const Scenario* end) {
    for (const Scenario* s = begin; s != end; ++s) {
        SCOPED_TRACE(std::string(s->fmi2) + " -> " + s->fmi3);
        importer3::messages().clear();
        s->run();
    }
}

// The bounds come from the array itself, so a row can be added without updating a count. The
// argument has to be a real array: std::begin does not accept a pointer.
#define RUN_SCENARIOS(table) runAll(std::begin(table), std::end(table))

// The clock is read through this reference but kept in model.time, which is why the tests look at
// both. Its neighbours 27 and 29 are refused as unknown references.
constexpr fmi3ValueReference timeVr = 28;
// Held as a std::string so that the tests can cut it, change its case and join it into expected
// messages.
const std::string token = importer3::token;

using Fmi3Scenarios = Fmi3Test;

TEST_F(Fmi3Scenarios, Instantiation) {
    // Checks a failed instantiation: the result must be null, and with a text exactly that error
    // must be logged. A null text asks for silence instead, for the cases where logging is off or
    // no logger was given.
    const auto refused = [&](fmi3Instance c, const char* text) {
        EXPECT_EQ(c, nullptr);
        if (text == nullptr) {
            EXPECT_TRUE(log.empty());
        } else {
            expectOneError(text);
        }
    };
    // The defaults make a call that differs from an accepted one in nothing but what the row
    // passes, so a refusal can be put down to that argument.
    const auto cs = [&](const char* name, const char* tok, bool eventMode = false,
                        size_t required = 0, bool loggingOn = true,
                        fmi3LogMessageCallback logger = importer3::logMessage) {
        // The array holds one reference, so required may be 0 or 1; a larger count would announce
        // more elements than there are. With 0 a null array is passed. controlSignal is a real
        // variable of the model, so its refusal is not a matter of an unknown reference.
        const fmi3ValueReference vr[] = {hallblock::controlSignal};
        return keep(fmu.fmi3InstantiateCoSimulation(name, tok, nullptr, false, loggingOn, eventMode,
                                                    false, required != 0 ? vr : nullptr, required,
                                                    &importer3::environment, logger, nullptr));
    };
    // A true prefix of the token. It has to be refused, so the comparison must cover the full
    // length and not stop at the end of the shorter text.
    const std::string half = token.substr(0, 19);
    std::string upper = token;
    for (char& ch : upper) {
        // std::toupper is undefined for a negative char, hence the detour through unsigned char.
        // The upper-case token must be refused too, which makes the comparison sensitive to case.
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    const std::string wrong = "fmi3InstantiateCoSimulation: Wrong instantiation token ";
    const char* missingToken = "fmi3InstantiateCoSimulation: Missing instantiation token.";
    const char* exchange = "FMU can only be used for Co-Simulation, not for Model Exchange";
    const Scenario scenarios[] = {
        {"creates a zeroed co-simulation instance", "instantiated, defaults applied",
         [&] {
             fmi3Instance c = instantiate("/tmp/x y/resources/");
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(log.empty());
             // The record behind the instance is inspected directly, since fmi3GetFloat64 is
             // refused until initialization has begun.
             const fmi3::Instance& m = recordOf(c);
             EXPECT_STREQ(m.session.instanceName, "room");
             EXPECT_EQ(m.session.state, fmi3::State::instantiated);
             EXPECT_EQ(m.model.stepSize, 0.01);
             EXPECT_EQ(m.model.time, 0.0);
             EXPECT_EQ(m.model.stopTimeDefined, 0);
             // The defaults are in place before initialization.
             EXPECT_EQ(m.model.values[floorArea], 100.0);
             // The stored heat is a start value and is there at once, while the room temperature
             // is computed from it and stays 0 until initialization.
             EXPECT_EQ(m.model.values[storedHeat], 87725000.0);
             EXPECT_EQ(m.model.values[roomTemperature], 0.0);
         }},
        {"resource location to path", "the native path kept as given, null accepted",
         [&] {
             // Spaces, backslashes, percent escapes and a file URI have to come back character for
             // character: nothing is decoded, converted or trimmed on the way into the session.
             for (const char* path : {"/tmp/x y/resources/", "C:\\Temp\\My%20Model\\resources\\",
                                      "file:///C:/res", ""}) {
                 fmi3Instance c = instantiate(path);
                 ASSERT_NE(c, nullptr);
                 EXPECT_STREQ(recordOf(c).session.resourcePath, path);
             }
             fmi3Instance c = instantiate(nullptr);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(recordOf(c).session.resourcePath, nullptr);
         }},
        {"the name is copied", "the name is copied",
         [&] {
             // A writable buffer, so that it can be changed after the call. Had the instance kept
             // the caller's pointer, the name would read "xirst" below.
             char name[] = "first";
             fmi3Instance c = keep(fmu.fmi3InstantiateCoSimulation(
                 name, importer3::token, nullptr, false, false, false, false, nullptr, 0, nullptr,
                 nullptr, nullptr));
             ASSERT_NE(c, nullptr);
             name[0] = 'x';
             EXPECT_STREQ(recordOf(c).session.instanceName, "first");
         }},
        {"null name", "null name",
         [&] { refused(cs(nullptr, importer3::token), "Missing instance name."); }},
        {"empty name", "empty name",
         [&] { refused(cs("", importer3::token), "Missing instance name."); }},
        {"empty name", "blank name",
         [&] { refused(cs(" \t", importer3::token), "Missing instance name."); }},
        {"null GUID", "null token", [&] { refused(cs("room", nullptr), missingToken); }},
        {"empty GUID", "empty token", [&] { refused(cs("room", ""), missingToken); }},
        {"half the GUID", "half the token",
         [&] {
             // The message quotes both the token received and the token expected, so a user can
             // see the mismatch from the log alone.
             refused(cs("room", half.c_str()),
                     (wrong + half + ". Expected " + token + ".").c_str());
         }},
        {"GUID in upper case", "token in upper case",
         [&] {
             refused(cs("room", upper.c_str()),
                     (wrong + upper + ". Expected " + token + ".").c_str());
         }},
        {"half the GUID", "a token with '#', written as '##'",
         [&] {
             // A '#' in text supplied by the caller is doubled in the message: {7c6b#1} goes in
             // and {7c6b##1} is logged. The unknown log category in the debug logging scenario
             // gets the same treatment.
             refused(cs("room", "{7c6b#1}"),
                     (wrong + "{7c6b##1}. Expected " + token + ".").c_str());
         }},
        {"model exchange", "fmi3InstantiateModelExchange",
         [&] {
             // The token is the right one here, so only the interface type can be the reason for
             // the refusal.
             refused(keep(fmu.fmi3InstantiateModelExchange("room", importer3::token, nullptr, false,
                                                           true, &importer3::environment,
                                                           importer3::logMessage)),
                     exchange);
         }},
        {"wrong GUID for model exchange", "the token is tested before the interface",
         [&] {
             // Both the token and the interface are unacceptable in this call. The single message
             // expected is the one about the token, which fixes the order of the two tests.
             refused(keep(fmu.fmi3InstantiateModelExchange("room", half.c_str(), nullptr, false,
                                                           true, &importer3::environment,
                                                           importer3::logMessage)),
                     (wrong + half + ". Expected " + token + ".").c_str());
         }},
        {"unknown type", "fmi3InstantiateScheduledExecution",
         [&] {
             refused(keep(fmu.fmi3InstantiateScheduledExecution(
                         "room", importer3::token, nullptr, false, true, &importer3::environment,
                         importer3::logMessage, nullptr, nullptr, nullptr)),
                     "FMU can only be used for Co-Simulation, not for Scheduled Execution");
         }},
        {"(none)", "eventModeUsed",
         [&] {
             refused(cs("room", importer3::token, true),
                     "fmi3InstantiateCoSimulation: The FMU has no event mode; eventModeUsed "
                     "must be false.");
         }},
        {"(none)", "required intermediate variables",
         [&] {
             refused(cs("room", importer3::token, false, 1),
                     "fmi3InstantiateCoSimulation: No variable can be accessed during an "
                     "intermediate update.");
         }},
        {"visible and loggingOn change nothing", "loggingOn false: refused in silence",
         [&] {
             // Two ways to have no message: logging switched off while a logger exists, and
             // logging switched on with a null logger. The second call also has an empty name and
             // asks for event mode, and still must return null without calling through the null
             // pointer.
             refused(cs("room", half.c_str(), false, 0, false), nullptr);
             refused(cs("", importer3::token, true, 0, true, nullptr), nullptr);
         }},
        {"free gives every block back and accepts null", "fmi3FreeInstance(NULL)",
         [&] { fmu.fmi3FreeInstance(nullptr); }},
    };
    RUN_SCENARIOS(scenarios);
}

TEST_F(Fmi3Scenarios, ExperimentAndModes) {
    const Scenario scenarios[] = {
        {"version and platform", "fmi3GetVersion",
         [&] { EXPECT_STREQ(fmu.fmi3GetVersion(), "3.0"); }},
        {"parameters written before setup are overwritten",
         "parameters written before initialization are kept",
         [&] {
             fmi3Instance c = instantiate();
             // The write comes while the instance is only instantiated. The defaults are already
             // in place by then, so initialization must compute from the table as it finds it and
             // not load them again.
             ASSERT_EQ(set(c, floorArea, 50.0), fmi3OK);
             ASSERT_EQ(fmu.fmi3EnterInitializationMode(c, false, 0.0, 0.0, false, 0.0), fmi3OK);
             ASSERT_EQ(fmu.fmi3ExitInitializationMode(c), fmi3OK);
             EXPECT_EQ(get(c, floorArea), 50.0);
             // The stored heat stays at its default of 87725000 while the area is halved from 100
             // to 50, so the temperature doubles: 580 against the 290 that the default area gives.
             // Checking it shows that the written area was used, not merely kept.
             EXPECT_EQ(get(c, roomTemperature), 580.0);
         }},
        {"only a true stopTimeDefined records the stop time", "stopTimeDefined",
         [&] {
             // A stop time of 9 is passed along with a false flag, and the flag must win. The next
             // instance passes the flag as true and has its 5 recorded.
             EXPECT_EQ(recordOf(initializing(0.0, false, 9.0)).model.stopTimeDefined, 0);
             const fmi3::Instance& m = recordOf(initializing(0.0, true, 5.0));
             EXPECT_EQ(m.model.stopTimeDefined, 1);
             EXPECT_EQ(m.model.stopTime, 5.0);
         }},
        {"the start time does not move the clock", "the clock starts at the start time",
         [&] {
             fmi3Instance c = initializing(5.0);
             EXPECT_EQ(get(c, timeVr), 5.0);
             ASSERT_EQ(fmu.fmi3ExitInitializationMode(c), fmi3OK);
             // The request ends at 6, but the clock moves in steps of 0.01 and stops at the first
             // value that is not below the end. The clock after the call can therefore lie beyond
             // the point asked for, here by about one step.
             const StepResult r = step(c, 5.0, 1.0);
             ASSERT_EQ(r.status, fmi3OK);
             // From 5, where FMI 2.0 takes 601 steps from 0. A hundred additions
             // of 0.01 to 5 fall just short of 6, so the clock takes one more.
             EXPECT_LT(clockAfter(100, 5.0), 6.0);
             EXPECT_EQ(importer::hex(get(c, timeVr)), importer::hex(clockAfter(101, 5.0)));
             // The time reported back is the clock actually reached, about 6.01, and not the
             // requested end of 6. An importer that ignored it would lose track of the model time.
             EXPECT_EQ(importer::hex(r.lastSuccessfulTime), importer::hex(clockAfter(101, 5.0)));
         }},
        {"reset recomputes from the state and keeps the clock",
         "reset returns to a new instance's state",
         [&] {
             // The stop time, the two writes and the step each leave a trace in the record, so
             // that the reset below has something to undo in the clock, the stop time flag and the
             // value table.
             fmi3Instance c = initialized(0.0, true, 50.0);
             ASSERT_EQ(set(c, controlSignal, 1.0), fmi3OK);
             ASSERT_EQ(set(c, floorArea, 200.0), fmi3OK);
             ASSERT_EQ(step(c, 0.0, 1.0).status, fmi3OK);
             ASSERT_EQ(fmu.fmi3Reset(c), fmi3OK);
             const fmi3::Instance& m = recordOf(c);
             EXPECT_EQ(m.session.state, fmi3::State::instantiated);
             EXPECT_EQ(m.model.time, 0.0);
             EXPECT_EQ(m.model.stopTimeDefined, 0);
             // A second, untouched instance serves as the yardstick for the table, so this check
             // needs no list of defaults and covers entries added later.
             const fmi3Instance fresh = instantiate();
             for (fmi3ValueReference vr = 0; vr < valueCount; ++vr) {
                 EXPECT_EQ(importer::hex(m.model.values[vr]),
                           importer::hex(recordOf(fresh).model.values[vr]))
                     << vr;
             }
             // The name and the resource path were given at instantiation, not by the experiment,
             // so they survive the reset.
             EXPECT_STREQ(m.session.instanceName, "room");
             EXPECT_STREQ(m.session.resourcePath, "/tmp/hallblock/resources/");
             // And it runs again like a new one.
             ASSERT_EQ(fmu.fmi3EnterInitializationMode(c, false, 0.0, 0.0, false, 0.0), fmi3OK);
             ASSERT_EQ(fmu.fmi3ExitInitializationMode(c), fmi3OK);
             ASSERT_EQ(step(c, 0.0, 1.0).status, fmi3OK);
             // This figure belongs to the default area and control signal. Had the 200 or the 1
             // written before the reset survived anywhere, the temperature after the same step
             // would differ.
             EXPECT_EQ(importer::digits(get(c, roomTemperature)), "289.9965623812274");
         }},
        {"terminate changes nothing and stepping goes on",
         "terminate changes nothing; a step after it is refused",
         [&] {
             fmi3Instance c = initialized();
             ASSERT_EQ(fmu.fmi3Terminate(c), fmi3OK);
             EXPECT_EQ(recordOf(c).session.state, fmi3::State::terminated);
             // Reading is still allowed after fmi3Terminate; only the step that follows is
             // refused.
             EXPECT_EQ(get(c, roomTemperatureOutput), 17.0);
             EXPECT_EQ(step(c, 0.0, 0.01).status, fmi3Error);
             expectOneError("fmi3DoStep is not allowed in the state Terminated.");
             // The refused step has put the instance in the error state, where reading remains
             // possible. The clock has not moved.
             EXPECT_EQ(get(c, timeVr), 0.0);
         }},
        {"fixed answers write nothing and touch nothing",
         "capabilities the model lacks: fmi3Error with the reason",
         [&] {
             // Each entry pairs the expected message with a call. Where a call has an output
             // argument to check, it is preset to a value the function would hardly produce, such
             // as 99 or -1, so that a write in spite of the refusal shows.
             const std::pair<const char*, std::function<fmi3Status(fmi3Instance)>> calls[] = {
                 {"fmi3GetFMUState: The FMU cannot get or set its state.",
                  [&](fmi3Instance c) {
                      fmi3FMUState state = nullptr;
                      const fmi3Status s = fmu.fmi3GetFMUState(c, &state);
                      EXPECT_EQ(state, nullptr);
                      return s;
                  }},
                 {"fmi3SerializedFMUStateSize: The FMU cannot get or set its state.",
                  [&](fmi3Instance c) {
                      size_t size = 99;
                      const fmi3Status s = fmu.fmi3SerializedFMUStateSize(c, nullptr, &size);
                      EXPECT_EQ(size, 99u);
                      return s;
                  }},
                 {"fmi3GetDirectionalDerivative: The FMU provides no derivatives.",
                  [&](fmi3Instance c) {
                      const fmi3ValueReference vr[] = {roomTemperatureOutput};
                      const fmi3ValueReference known[] = {controlSignal};
                      const double seed[] = {1.0};
                      double sensitivity[] = {-1.0};
                      const fmi3Status s = fmu.fmi3GetDirectionalDerivative(
                          c, vr, 1, known, 1, seed, 1, sensitivity, 1);
                      EXPECT_EQ(sensitivity[0], -1.0);
                      return s;
                  }},
                 {"fmi3GetOutputDerivatives: The FMU provides no derivatives.",
                  [&](fmi3Instance c) {
                      const fmi3ValueReference vr[] = {roomTemperatureOutput};
                      const fmi3Int32 order[] = {1};
                      double value[] = {-1.0};
                      return fmu.fmi3GetOutputDerivatives(c, vr, 1, order, value, 1);
                  }},
                 {"fmi3EnterEventMode: The FMU has no event mode.",
                  [&](fmi3Instance c) { return fmu.fmi3EnterEventMode(c); }},
                 {"fmi3EnterStepMode: The FMU has no event mode.",
                  [&](fmi3Instance c) { return fmu.fmi3EnterStepMode(c); }},
                 {"fmi3EnterConfigurationMode: The FMU has no structural parameters.",
                  [&](fmi3Instance c) { return fmu.fmi3EnterConfigurationMode(c); }},
                 {"fmi3GetContinuousStates: The FMU can only be used for Co-Simulation.",
                  [&](fmi3Instance c) {
                      double x[] = {-1.0};
                      const fmi3Status s = fmu.fmi3GetContinuousStates(c, x, 1);
                      EXPECT_EQ(x[0], -1.0);
                      return s;
                  }},
                 {"fmi3GetClock: The FMU has no clocks.",
                  [&](fmi3Instance c) {
                      const fmi3ValueReference vr[] = {0};
                      fmi3Clock clock[] = {true};
                      return fmu.fmi3GetClock(c, vr, 1, clock);
                  }},
                 {"fmi3GetNumberOfVariableDependencies: The FMU provides no variable "
                  "dependencies.",
                  [&](fmi3Instance c) {
                      size_t n = 7;
                      return fmu.fmi3GetNumberOfVariableDependencies(c, 24, &n);
                  }},
             };
             for (const auto& [message, call] : calls) {
                 SCOPED_TRACE(message);
                 log.clear();
                 // A new instance for every call: a refused call leaves its instance in the error
                 // state, and the next one could then be refused for the state instead of for the
                 // missing capability.
                 fmi3Instance c = initialized();
                 // A copy of the whole table, taken before the call, so that a change to any entry
                 // is caught and not only one to the variables named in the call.
                 const std::vector<double> before(std::begin(recordOf(c).model.values),
                                                  std::end(recordOf(c).model.values));
                 EXPECT_EQ(call(c), fmi3Error);
                 expectOneError(message);
                 EXPECT_EQ(std::vector<double>(std::begin(recordOf(c).model.values),
                                               std::end(recordOf(c).model.values)),
                           before);
                 EXPECT_EQ(recordOf(c).session.state, fmi3::State::error);
             }
         }},
        {"set debug logging changes nothing", "debug logging switches the categories",
         [&] {
             fmi3Instance c = instantiate();
             const fmi3String warnings[] = {"logStatusWarning"};
             ASSERT_EQ(fmu.fmi3SetDebugLogging(c, false, 0, nullptr), fmi3OK);
             // The step is still refused with fmi3Error; switching the categories off silences the
             // message, not the status.
             EXPECT_EQ(step(c, 0.0, 1.0).status, fmi3Error);
             EXPECT_TRUE(log.empty()) << "no category is on";
             // The refused step left the instance in the error state. The reset brings it back to
             // Instantiated, which the state check further down relies on.
             ASSERT_EQ(fmu.fmi3Reset(c), fmi3OK);
             // The warning category has to be on before the next call, because the complaint about
             // an unknown category is itself a warning and would otherwise not reach the log.
             ASSERT_EQ(fmu.fmi3SetDebugLogging(c, true, 1, warnings), fmi3OK);
             const fmi3String unknown[] = {"logStatusError", "chatter#"};
             // An unknown category is only a warning: the call returns fmi3Warning and the
             // instance stays in its state, unlike the fmi3Error cases, which end in the error
             // state.
             EXPECT_EQ(fmu.fmi3SetDebugLogging(c, true, 2, unknown), fmi3Warning);
             ASSERT_EQ(log.size(), 1u);
             EXPECT_EQ(log[0].status, fmi3Warning);
             EXPECT_EQ(log[0].category, "logStatusWarning");
             EXPECT_EQ(log[0].text, "fmi3SetDebugLogging: Unknown log category chatter##.");
             EXPECT_EQ(recordOf(c).session.state, fmi3::State::instantiated);
             log.clear();
             EXPECT_EQ(step(c, 0.0, 1.0).status, fmi3Error);
             // logStatusError was named beside the unknown category, and the error of this step is
             // expected in the log. One bad name must not spoil the others in the same call.
             expectOneError("fmi3DoStep is not allowed in the state Instantiated.");
         }},
    };
    RUN_SCENARIOS(scenarios);
}

// Every function that takes an instance, called with a null one: fmi3Error,
// and no message, since no instance says where messages go.
template <typename... Arguments>
fmi3Status callWithNull(fmi3Status (*function)(fmi3Instance, Arguments...)) {
    // The argument types are deduced from the function pointer, and each argument is
    // value-initialized: null for pointers, 0 for numbers, false for booleans. No call has to be
    // written out by hand, and a changed signature is followed by itself.
    return function(nullptr, Arguments{}...);
}

TEST_F(Fmi3Scenarios, ANullInstanceIsRefusedEverywhere) {
    int calls = 0;
    // Sorts the functions by type at compile time. The branches must be if constexpr: callWithNull
    // fits only functions that take an instance first and return fmi3Status, and it would not
    // compile for fmi3GetVersion, the instantiate functions or fmi3FreeInstance.
    const auto callNull = [&](const char* name, auto* function, int& count) {
        using Function = std::remove_pointer_t<decltype(function)>;
        if constexpr (std::is_same_v<Function, fmi3GetVersionTYPE> ||
                      std::is_same_v<Function, fmi3InstantiateModelExchangeTYPE> ||
                      std::is_same_v<Function, fmi3InstantiateCoSimulationTYPE> ||
                      std::is_same_v<Function, fmi3InstantiateScheduledExecutionTYPE>) {
            (void)name;
        } else if constexpr (std::is_same_v<Function, fmi3FreeInstanceTYPE>) {
            // It returns nothing, so there is no status to compare; the call only has to come
            // back. It is left out of the count, which is the last 1 subtracted from the 75 below.
            function(nullptr);
        } else {
            // The total is compared at the end, 75 - 4 - 1 = 70, so a function dropped from the
            // list or sorted into the wrong branch fails the test.
            ++count;
            EXPECT_EQ(callWithNull(function), fmi3Error) << name;
        }
    };
// Applied to each name in the function list: #name gives the text for a failure message, and
// fmu.name the pointer of the same name.
#define HALLBLOCK_CALL_WITH_NULL(name) callNull(#name, fmu.name, calls);
    HALLBLOCK_FMI3_FUNCTIONS(HALLBLOCK_CALL_WITH_NULL)
#undef HALLBLOCK_CALL_WITH_NULL
    // All but the version and the three instantiate functions.
    EXPECT_EQ(calls, 75 - 4 - 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(Fmi3Scenarios, VariableAccess) {
    // Copies the value table of the record. The copy is needed as a snapshot, and it bypasses
    // fmi3GetFloat64, which would refuse to read after a write in StepMode.
    const auto table = [&](fmi3Instance c) {
        return std::vector<double>(std::begin(recordOf(c).model.values),
                                   std::end(recordOf(c).model.values));
    };
    const Scenario scenarios[] = {
        {"every type addresses the same entries", "Float64 alone: the other types take no value",
         [&] {
             fmi3Instance c = initialized();
             const fmi3ValueReference vr[] = {floorArea};
             fmi3Int32 i32[] = {7};
             fmi3Boolean b[] = {true};
             fmi3UInt64 u64[] = {7};
             fmi3Float32 f32[] = {7.0f};
             // A request for no variables succeeds for these types, with null arrays, although the
             // model has none of them. Strings differ: the next scenario has them refused even
             // with a count of 0.
             EXPECT_EQ(fmu.fmi3GetInt32(c, nullptr, 0, nullptr, 0), fmi3OK);
             EXPECT_EQ(fmu.fmi3SetBoolean(c, nullptr, 0, nullptr, 0), fmi3OK);
             EXPECT_EQ(fmu.fmi3GetFloat32(c, nullptr, 0, nullptr, 0), fmi3OK);
             EXPECT_TRUE(log.empty());
             const std::pair<const char*, std::function<fmi3Status()>> calls[] = {
                 {"fmi3GetInt32", [&] { return fmu.fmi3GetInt32(c, vr, 1, i32, 1); }},
                 {"fmi3SetInt32", [&] { return fmu.fmi3SetInt32(c, vr, 1, i32, 1); }},
                 {"fmi3GetBoolean", [&] { return fmu.fmi3GetBoolean(c, vr, 1, b, 1); }},
                 {"fmi3SetUInt64", [&] { return fmu.fmi3SetUInt64(c, vr, 1, u64, 1); }},
                 {"fmi3GetFloat32", [&] { return fmu.fmi3GetFloat32(c, vr, 1, f32, 1); }},
             };
             for (const auto& [name, call] : calls) {
                 log.clear();
                 ASSERT_EQ(fmu.fmi3Reset(c), fmi3OK);
                 // The reset clears the error state left by the previous call. Initialization mode
                 // is then entered because both reading and writing are allowed there, so the type
                 // is the only thing left to refuse.
                 ASSERT_EQ(fmu.fmi3EnterInitializationMode(c, false, 0, 0, false, 0), fmi3OK);
                 EXPECT_EQ(call(), fmi3Error) << name;
                 expectOneError(std::string(name) + ": The model has no variable of this type.");
             }
             // The get calls were refused, so the arrays still hold what they were filled with.
             EXPECT_EQ(i32[0], 7);
             EXPECT_EQ(b[0], true);
             EXPECT_EQ(f32[0], 7.0f);
         }},
        {"strings are refused", "strings and binaries are refused",
         [&] {
             fmi3Instance c = initialized();
             fmi3String s[] = {"unchanged"};
             // Both counts are 0, yet the call is an error: for strings the refusal does not
             // depend on anything being asked for.
             EXPECT_EQ(fmu.fmi3GetString(c, nullptr, 0, s, 0), fmi3Error);
             EXPECT_STREQ(s[0], "unchanged");
             expectOneError("fmi3GetString: The model has no variable of this type.");
             size_t sizes[] = {0};
             fmi3Binary bin[] = {nullptr};
             EXPECT_EQ(fmu.fmi3SetBinary(c, nullptr, 0, sizes, bin, 0), fmi3Error);
         }},
        {"reads after setup", "reading before initialization is refused; during it, the defaults",
         [&] {
             fmi3Instance c = instantiate();
             double value = -1.0;
             const fmi3ValueReference vr = floorArea;
             EXPECT_EQ(fmu.fmi3GetFloat64(c, &vr, 1, &value, 1), fmi3Error);
             EXPECT_EQ(value, -1.0);
             expectOneError("fmi3GetFloat64 is not allowed in the state Instantiated.");
             // A second instance is needed, since the refused read has put the first in the error
             // state.
             fmi3Instance d = initializing();
             EXPECT_EQ(get(d, floorArea), 100.0);
             EXPECT_EQ(get(d, storedHeat), 87725000.0);
             EXPECT_EQ(get(d, timeVr), 0.0);
         }},
        {"a write changes only the entry written and the later element wins",
         "the same; a read before the next step is refused",
         [&] {
             fmi3Instance c = initialized();
             // The same reference twice: the elements are applied in order, 0.5 and then 1.0, so
             // 1.0 remains. The comparison of the whole table also shows that no neighbouring
             // entry was touched.
             const fmi3ValueReference vr[] = {controlSignal, controlSignal};
             const double values[] = {0.5, 1.0};
             std::vector<double> expected = table(c);
             expected[controlSignal] = 1.0;
             ASSERT_EQ(fmu.fmi3SetFloat64(c, vr, 2, values, 2), fmi3OK);
             EXPECT_EQ(table(c), expected);
             double out = -1.0;
             const fmi3ValueReference output = roomTemperatureOutput;
             // Outputs are brought up to date by a step, so a read at this point would mix the new
             // input with old results. It is refused, and the caller's variable keeps its -1.
             EXPECT_EQ(fmu.fmi3GetFloat64(c, &output, 1, &out, 1), fmi3Error);
             EXPECT_EQ(out, -1.0);
             expectOneError("fmi3GetFloat64: Values cannot be read after a value was set and "
                            "before the next fmi3DoStep.");
         }},
        {"empty requests succeed without arrays", "the same",
         [&] {
             fmi3Instance c = initialized();
             EXPECT_EQ(fmu.fmi3GetFloat64(c, nullptr, 0, nullptr, 0), fmi3OK);
             EXPECT_EQ(fmu.fmi3SetFloat64(c, nullptr, 0, nullptr, 0), fmi3OK);
             // An empty write does not count as setting a value; otherwise this read would be
             // refused until the next step.
             EXPECT_EQ(get(c, roomTemperatureOutput), 17.0);
             EXPECT_TRUE(log.empty());
         }},
        {"bad requests touch nothing", "the same, and the instance is in the error state",
         [&] {
             // In these three lists a good reference comes before the bad one. If elements were
             // handled one by one until the first failure, floorArea would already have been read
             // or written; the whole request must be checked before anything is moved.
             const fmi3ValueReference spare[] = {floorArea, 27};
             const fmi3ValueReference past[] = {floorArea, 29};
             // The largest 32-bit reference, for a bounds test that would go wrong if the
             // reference were made signed or increased before it is compared.
             const fmi3ValueReference huge[] = {floorArea, 0xFFFFFFFFu};
             const fmi3ValueReference good[] = {floorArea, roomHeight};
             // One row serves reading and writing. With values set to false a null array is
             // passed, and nValues may differ from the two references to test the count.
             const struct {
                 const fmi3ValueReference* vr;
                 size_t nValues;
                 bool values;
                 const char* get;
                 const char* set;
             } cases[] = {
                 {spare, 2, true, "fmi3GetFloat64: Unknown value reference 27.",
                  "fmi3SetFloat64: Unknown value reference 27."},
                 {past, 2, true, "fmi3GetFloat64: Unknown value reference 29.",
                  "fmi3SetFloat64: Unknown value reference 29."},
                 {huge, 2, true, "fmi3GetFloat64: Unknown value reference 4294967295.",
                  "fmi3SetFloat64: Unknown value reference 4294967295."},
                 {nullptr, 2, true, "fmi3GetFloat64: A required array is null.",
                  "fmi3SetFloat64: A required array is null."},
                 {good, 2, false, "fmi3GetFloat64: A required array is null.",
                  "fmi3SetFloat64: A required array is null."},
                 {good, 1, true, "fmi3GetFloat64: 1 values for 2 value references.",
                  "fmi3SetFloat64: 1 values for 2 value references."},
             };
             for (const auto& k : cases) {
                 SCOPED_TRACE(k.get);
                 for (bool write : {false, true}) {
                     log.clear();
                     fmi3Instance c = initialized();
                     const std::vector<double> before = table(c);
                     // For a read these are the outputs, which must stay -1. For a write they are
                     // the data, and a -1 that got through would show in the table, where
                     // floorArea is 100.
                     double values[2] = {-1.0, -1.0};
                     double* array = k.values ? values : nullptr;
                     EXPECT_EQ(write ? fmu.fmi3SetFloat64(c, k.vr, 2, array, k.nValues)
                                     : fmu.fmi3GetFloat64(c, k.vr, 2, array, k.nValues),
                               fmi3Error);
                     expectOneError(write ? k.set : k.get);
                     EXPECT_EQ(values[0], -1.0);
                     EXPECT_EQ(table(c), before);
                     EXPECT_EQ(recordOf(c).session.state, fmi3::State::error);
                 }
             }
         }},
        {"(time is implicit)", "time is value reference 28: read, never written",
         [&] {
             fmi3Instance c = initializing(2.5);
             EXPECT_EQ(get(c, timeVr), 2.5);
             // The message differs from that for 27 or 29: time is a known variable that may not
             // be written, not an unknown reference.
             EXPECT_EQ(set(c, timeVr, 3.0), fmi3Error);
             expectOneError("fmi3SetFloat64: time cannot be set in the state InitializationMode.");
             EXPECT_EQ(recordOf(c).model.time, 2.5);
         }},
        {"any entry may be written", "what may be written in each state",
         [&] {
             // By hand from the causalities and variabilities: start values
             // (parameters, inputs, the state) before and during
             // initialization; inputs and tunable parameters in StepMode.
             const std::vector<fmi3ValueReference> beforeStep = {0, 1, 2, 3,  4,  5,  6,
                                                                 7, 8, 9, 10, 21, 23, 25};
             // The shorter list lacks 0, 7, 8 and 25: they can be given up to the end of
             // initialization and are fixed from the first step on.
             const std::vector<fmi3ValueReference> inStep = {1, 2, 3, 4, 5, 6, 9, 10, 21, 23};
             for (int state = 0; state < 3; ++state) {
                 // States 0 and 1, before and during initialization, share one list; state 2 is
                 // StepMode.
                 const std::vector<fmi3ValueReference>& allowed = state < 2 ? beforeStep : inStep;
                 for (fmi3ValueReference vr = 0; vr <= timeVr; ++vr) {
                     // The spare entry is no variable and is refused as an unknown reference,
                     // which the scenario of bad requests covers.
                     if (vr == spareEntry) {
                         continue;
                     }
                     // A new instance for each reference, because the first refused write would
                     // leave the error state behind and make every later write fail.
                     fmi3Instance c = state == 0   ? instantiate()
                                      : state == 1 ? initializing()
                                                   : initialized();
                     const bool settable =
                         std::find(allowed.begin(), allowed.end(), vr) != allowed.end();
                     EXPECT_EQ(set(c, vr, 1.5), settable ? fmi3OK : fmi3Error)
                         << "state " << state << ", reference " << vr;
                 }
             }
             // The refusals were judged by their status alone. Their messages are dropped so that
             // they do not remain after the scenario.
             log.clear();
         }},
    };
    RUN_SCENARIOS(scenarios);
}

// Copies the value table of a record, for comparing it before and after a refused step.
std::vector<double> tableOf(const fmi3::Instance& m) {
    return std::vector<double>(std::begin(m.model.values), std::end(m.model.values));
}

TEST_F(Fmi3Scenarios, CommunicationStep) {
    const Scenario scenarios[] = {
        {"zero, negative and NaN step sizes do nothing",
         "a step size that is not positive is an fmi3Error",
         [&] {
             // The points 50 and 10 do not match the clock at 0, yet the message names the size,
             // so the size is judged first. NaN must fail the same test, though a comparison such
             // as size <= 0 is false for it. In the last row the size is good, but NaN + 1 gives
             // an end that no clock reaches.
             const struct {
                 double point, size;
                 const char* message;
             } cases[] = {
                 {0.0, 0.0, "fmi3DoStep: The communication step size 0 is not positive."},
                 {50.0, 0.0, "fmi3DoStep: The communication step size 0 is not positive."},
                 {0.0, -1.0, "fmi3DoStep: The communication step size -1 is not positive."},
                 {10.0, -1.0, "fmi3DoStep: The communication step size -1 is not positive."},
                 {0.0, -INFINITY, "fmi3DoStep: The communication step size -inf is not positive."},
                 {0.0, NAN, "fmi3DoStep: The communication step size nan is not positive."},
                 {NAN, 1.0, "Unreachable communication interval end: nan from model time 0"},
             };
             for (const auto& k : cases) {
                 SCOPED_TRACE(k.message);
                 log.clear();
                 fmi3Instance c = initialized();
                 const std::vector<double> before = tableOf(recordOf(c));
                 const StepResult r = step(c, k.point, k.size);
                 EXPECT_EQ(r.status, fmi3Error);
                 // Even a refused step reports the time reached, which here is the start time.
                 EXPECT_EQ(r.lastSuccessfulTime, 0.0);
                 expectOneError(k.message);
                 EXPECT_EQ(tableOf(recordOf(c)), before);
                 EXPECT_EQ(recordOf(c).model.time, 0.0);
             }
         }},
        {"a clock that no step moves refuses the step rather than run for ever",
         "an interval end the clock never reaches is refused before any step",
         [&] {
             // From a start far below zero, adding the step of 0.01 leaves
             // the clock where it is; a stop time at the start bounds nothing.
             const struct {
                 // Near -1e20 neighbouring doubles are 16384 apart, and near -DBL_MAX far more, so
                 // adding 0.01 rounds back to the same number. A loop that waited for the clock to
                 // reach the end would not finish, so the refusal has to come before the first
                 // step.
                 double start;
                 bool stopTimeDefined;
                 const char* message;
             } cases[] = {
                 {-DBL_MAX, false,
                  "Unreachable communication interval end: 15.5625 from model time "
                  "-1.79769e+308"},
                 {-DBL_MAX, true,
                  "Unreachable communication interval end: 15.5625 from model time "
                  "-1.79769e+308"},
                 {-1e20, false,
                  "Unreachable communication interval end: 15.5625 from model time -1e+20"},
             };
             for (const auto& k : cases) {
                 SCOPED_TRACE(k.message);
                 fmi3Instance c = initialized(k.start, k.stopTimeDefined, k.start);
                 log.clear();
                 const std::vector<double> before = tableOf(recordOf(c));
                 // The end is the given point plus the size, 0 + 15.5625, not the clock plus the
                 // size; this is the figure the messages show.
                 const StepResult r = step(c, 0.0, 15.5625);
                 EXPECT_EQ(r.status, fmi3Error);
                 expectOneError(k.message);
                 EXPECT_EQ(tableOf(recordOf(c)), before);
                 EXPECT_EQ(recordOf(c).model.time, k.start);
             }
             // Where the clock still moves, a far start steps as any other.
             fmi3Instance c = initialized(-1e6);
             // Near -1e6 doubles are about 1e-10 apart, so steps of 0.01 still move the clock and
             // the request is carried out.
             ASSERT_EQ(step(c, -1e6, 0.05).status, fmi3OK);
             EXPECT_GT(recordOf(c).model.time, -1e6);
         }},
        {"refuses once the clock is past the stop time",
         "the same, as fmi3Error; then the error state refuses any step",
         [&] {
             fmi3Instance c = initialized(0.0, true, 0.05);
             // Five additions of 0.01 bring the clock to 0.05, which is not past the stop time, so
             // a sixth is taken. At 0.06 the clock is beyond it and the step fails short of the
             // requested 0.1.
             ASSERT_EQ(step(c, 0.0, 0.1).status, fmi3Error);
             expectOneError("Exceeded model finish time: 0.06 > 0.05");
             // Steps already taken stay taken, readable for diagnosis.
             EXPECT_EQ(get(c, timeVr), 0.060000000000000005);
             log.clear();
             EXPECT_EQ(step(c, 0.0, 0.05).status, fmi3Error);
             expectOneError("fmi3DoStep is not allowed in the state Terminated after an error.");
         }},
        {"a written state starts the next step",
         "the state is written during initialization; in StepMode it is refused",
         [&] {
             fmi3Instance c = initialized();
             // The stored heat is the state of the model. In StepMode the steps alone advance it,
             // so a new value has to be given before or during initialization.
             EXPECT_EQ(set(c, storedHeat, 80000000.0), fmi3Error);
             expectOneError("fmi3SetFloat64: storedHeat cannot be set in the state StepMode.");
         }},
    };
    RUN_SCENARIOS(scenarios);
}

TEST_F(Fmi3Scenarios, RoomModel) {
    const Scenario scenarios[] = {
        {"base and outdoor defaults act only through initialization",
         "fixed and calculated parameters cannot be set after it",
         [&] {
             for (fmi3ValueReference vr :
                  {baseTemperature, outdoorTemperatureDefault, referenceTemperature}) {
                 log.clear();
                 // Each of the three writes is refused and ends in the error state, so the loop
                 // takes a new instance and an empty log every time round.
                 fmi3Instance c = initialized();
                 EXPECT_EQ(set(c, vr, 200.0), fmi3Error);
                 expectOneError(std::string("fmi3SetFloat64: ") + variables[vr].name +
                                " cannot be set in the state StepMode.");
             }
         }},
        {"the output changes only by initialization, steps or a direct write",
         "only by initialization and steps: it cannot be written",
         [&] {
             fmi3Instance c = initialized();
             // These are the ten references that may be written in StepMode, the same as inStep in
             // VariableAccess; the two lists have to be changed together. One instance is enough,
             // as no write is refused.
             for (fmi3ValueReference vr : {1u, 2u, 3u, 4u, 5u, 6u, 9u, 10u, 21u, 23u}) {
                 ASSERT_EQ(set(c, vr, 1234.5), fmi3OK) << vr;
             }
             // Read from the record, because fmi3GetFloat64 refuses to read between a write and
             // the next step. The output still shows 17, although its inputs were all overwritten.
             EXPECT_EQ(recordOf(c).model.values[roomTemperatureOutput], 17.0);
             EXPECT_EQ(set(c, roomTemperatureOutput, -1.0), fmi3Error);
             EXPECT_EQ(recordOf(c).model.values[roomTemperatureOutput], 17.0);
         }},
    };
    RUN_SCENARIOS(scenarios);
}

// What each state allows, beside what the scenarios above already call: a
// call out of order is an fmi3Error with its message, and leaves the
// instance in the error state, where reading, reset and free remain.
TEST_F(Fmi3Scenarios, CallsOutOfOrder) {
    const auto enterInit = [&](fmi3Instance c) {
        return fmu.fmi3EnterInitializationMode(c, false, 0.0, 0.0, false, 0.0);
    };
    const auto exitInit = [&](fmi3Instance c) { return fmu.fmi3ExitInitializationMode(c); };
    const auto terminate = [&](fmi3Instance c) { return fmu.fmi3Terminate(c); };
    const auto doStep = [&](fmi3Instance c) { return step(c, 0.0, 1.0).status; };
    // Makes an instance in the Terminated state. EXPECT_EQ is used because ASSERT_EQ returns
    // without a value and cannot stand in a lambda that returns an instance.
    const auto terminated = [&] {
        fmi3Instance c = initialized();
        EXPECT_EQ(fmu.fmi3Terminate(c), fmi3OK);
        return c;
    };
    // Makes an instance in the error state by writing to the unknown reference 27. This logs a
    // message of its own.
    const auto failed = [&] {
        fmi3Instance c = initialized();
        EXPECT_EQ(set(c, 27, 0.0), fmi3Error);
        return c;
    };
    // make brings an instance into the state under test, and call does what that state forbids.
    // The rows that set a value use reference 23, which may be written in StepMode, so only the
    // state can be the reason for the refusal.
    const struct {
        const char* label;
        std::function<fmi3Instance()> make;
        std::function<fmi3Status(fmi3Instance)> call;
        const char* message;
    } cases[] = {
        {"exit before entering", [&] { return instantiate(); }, exitInit,
         "fmi3ExitInitializationMode is not allowed in the state Instantiated."},
        {"terminate before initialization", [&] { return instantiate(); }, terminate,
         "fmi3Terminate is not allowed in the state Instantiated."},
        {"enter twice", [&] { return initializing(); }, enterInit,
         "fmi3EnterInitializationMode is not allowed in the state InitializationMode."},
        {"step during initialization", [&] { return initializing(); }, doStep,
         "fmi3DoStep is not allowed in the state InitializationMode."},
        {"enter after initialization", [&] { return initialized(); }, enterInit,
         "fmi3EnterInitializationMode is not allowed in the state StepMode."},
        {"exit twice", [&] { return initialized(); }, exitInit,
         "fmi3ExitInitializationMode is not allowed in the state StepMode."},
        {"terminate twice", terminated, terminate,
         "fmi3Terminate is not allowed in the state Terminated."},
        {"set after terminate", terminated, [&](fmi3Instance c) { return set(c, 23, 1.0); },
         "fmi3SetFloat64 is not allowed in the state Terminated."},
        {"terminate after an error", failed, terminate,
         "fmi3Terminate is not allowed in the state Terminated after an error."},
        {"set after an error", failed, [&](fmi3Instance c) { return set(c, 23, 1.0); },
         "fmi3SetFloat64 is not allowed in the state Terminated after an error."},
        {"start time infinite", [&] { return instantiate(); },
         [&](fmi3Instance c) {
             // This call is in order; it is the infinite start time that is refused. The outcome
             // is the same error state, so the row shares the checks below.
             return fmu.fmi3EnterInitializationMode(c, false, 0.0, INFINITY, false, 0.0);
         },
         "fmi3EnterInitializationMode: The start time inf is not finite."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        fmi3Instance c = k.make();
        // Cleared after make and before the call, since preparing a failed instance already logs
        // an error and expectOneError must see only the one from the call.
        log.clear();
        EXPECT_EQ(k.call(c), fmi3Error);
        expectOneError(k.message);
        EXPECT_EQ(recordOf(c).session.state, fmi3::State::error);
        // Reading, logging settings and reset remain; reset starts afresh.
        EXPECT_EQ(fmu.fmi3SetDebugLogging(c, true, 0, nullptr), fmi3OK);
        // Some of these instances were not initialized, and reading was refused to them before the
        // error; in the error state it is allowed. The default of 100 is there from instantiation,
        // and no row changes it.
        EXPECT_EQ(get(c, floorArea), 100.0);
        EXPECT_EQ(fmu.fmi3Reset(c), fmi3OK);
        EXPECT_EQ(recordOf(c).session.state, fmi3::State::instantiated);
    }
}

} // namespace
