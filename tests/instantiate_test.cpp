/*
 * These tests call fmi2Instantiate and fmi2FreeInstance through the function table `fmu` and
 * compare the outcome with what the importer's callbacks noted in `record`: allocations made,
 * blocks still live and messages logged. Successful calls are checked through the instance record
 * behind the returned component. Refused calls must return null, log exactly one error when there
 * is a logger, and leave no block live. Tests that loop over several cases clear `record` at the
 * start of a round when they count its log or blocks, so that the numbers belong to that round
 * alone.
 */
#include <cstring>
#include <string>

#include "c_importer.h"
#include "fixture.h"
#include "fmi/messages.h"

namespace {

using hallblock::messageFormat;
using hallblock::Refusal;
using InstantiateTest = ImporterTest;

// Of these seven texts only `wrongGuid` holds conversions, two %s. For the others the format and
// the finished message are the same string.
const char* const missingName = messageFormat(Refusal::missingInstanceName);
const char* const missingMemory = messageFormat(Refusal::missingMemoryCallback);
const char* const missingGuid = messageFormat(Refusal::missingGuid);
const char* const wrongGuid = messageFormat(Refusal::wrongGuid);
const char* const noMemoryForRecord = messageFormat(Refusal::outOfMemoryForInstance);
const char* const noMemoryForName = messageFormat(Refusal::outOfMemoryForName);
const char* const notCoSimulation = messageFormat(Refusal::notCoSimulation);

const fmi2CallbackFunctions noLogger = {nullptr, importer::allocateMemory, importer::freeMemory,
                                        nullptr, nullptr};
// The environment points at the struct itself, which makes it non-null and unique, so a test can
// tell whether the logger was handed this environment or null. The cast drops const because the
// field is a plain void pointer.
const fmi2CallbackFunctions noAllocate = {importer::logger, nullptr, importer::freeMemory, nullptr,
                                          const_cast<fmi2CallbackFunctions*>(&noAllocate)};
const fmi2CallbackFunctions noFree = {importer::logger, importer::allocateMemory, nullptr, nullptr,
                                      const_cast<fmi2CallbackFunctions*>(&noFree)};

TEST_F(InstantiateTest, CreatesAZeroedCoSimulationInstance) {
    fmi2Component c = instantiate();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(record.log.empty());
    const hallblock::ModelInstance& m = recordOf(c);
    EXPECT_STREQ(m.instanceName, "room");
    // The stored path uses backslashes and ends in one.
    EXPECT_STREQ(m.resourcePath, "\\tmp\\hallblock\\resources\\");
    EXPECT_EQ(m.functions, &importer::callbacks);
    EXPECT_EQ(m.stepSize, 0.01);
    EXPECT_EQ(m.time, 0.0);
    EXPECT_EQ(m.stopTime, 0.0);
    EXPECT_EQ(m.stopTimeDefined, 0);
    // Before setup every entry reads 0, through every reference.
    for (double value : table(c)) {
        EXPECT_EQ(importer::hex(value), importer::hex(0.0));
    }
    // The record, the name copy and the path.
    EXPECT_EQ(record.liveBlocks.size(), 3u);
}

TEST_F(InstantiateTest, VisibleAndLoggingOnChangeNothing) {
    // 7 is neither fmi2False nor fmi2True, yet it must be accepted like them, for fmi2Boolean is a
    // plain int.
    for (fmi2Boolean flag : {fmi2False, fmi2True, 7}) {
        fmi2Component c = fmu.fmi2Instantiate("room", fmi2CoSimulation, hallblock::modelGuid,
                                              nullptr, &importer::callbacks, flag, flag);
        ASSERT_NE(c, nullptr) << flag;
        // A null location is no error: the instance exists and merely has no path.
        EXPECT_EQ(recordOf(c).resourcePath, nullptr);
        fmu.fmi2FreeInstance(c);
    }
    EXPECT_TRUE(record.log.empty());
}

TEST_F(InstantiateTest, InstancesAreIndependent) {
    fmi2Component a = instantiate();
    fmi2Component b = instantiate();
    ASSERT_NE(a, b);
    set(a, hallblock::floorArea, 55.0);
    // Had the two instances shared their variable table, this would read 55.
    EXPECT_EQ(get(b, hallblock::floorArea), 0.0);
}

// With no logger there is nobody to report to, so null is the only sign of the refusal. The second
// call does offer working memory callbacks, and the count of 0 shows that the refusal comes before
// the first allocation.
TEST_F(InstantiateTest, WithoutCallbacksOrLoggerNothingIsCalled) {
    EXPECT_EQ(fmu.fmi2Instantiate("room", fmi2CoSimulation, hallblock::modelGuid, "", nullptr,
                                  fmi2False, fmi2False),
              nullptr);
    EXPECT_EQ(fmu.fmi2Instantiate("room", fmi2CoSimulation, hallblock::modelGuid, "", &noLogger,
                                  fmi2False, fmi2False),
              nullptr);
    EXPECT_EQ(record.allocations, 0u);
    EXPECT_TRUE(record.log.empty());
}

// One refused call and its expected log entry: the fields up to `functions` are arguments, the
// rest describe what the logger must receive.
struct RefusalCase {
    const char* label;
    const char* instanceName;
    // An int rather than fmi2Type, so that a row can hold a value that is no enumerator.
    int type; // the fmuType argument, passed as a C importer passes it
    const char* guid;
    const fmi2CallbackFunctions* functions;
    // True when the logger must get the environment from `functions`, false when it must get null.
    bool componentEnvironment; // or null
    const char* loggedName;
    // The text before its arguments are filled in; `message` is the text afterwards. They differ
    // only in the wrong GUID rows.
    const char* format;
    const char* message;
};

// A type value past both of the standard's, as a careless importer might pass.
constexpr int unknownType = 2;

// A braced GUID has 38 characters; the first 19 are the opening brace and the first three groups.
// It is a true prefix, so a comparison that stopped at the end of the shorter string would wrongly
// accept it.
const std::string halfGuid = std::string(hallblock::modelGuid).substr(0, 19);
const std::string upperGuid = [] {
    std::string guid = hallblock::modelGuid;
    for (char& ch : guid) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return guid;
}();
// Built from `halfGuid`, so it must stay below it: objects in one source file are initialised in
// the order they are written.
const std::string wrongHalf =
    importer::formatted(wrongGuid, halfGuid.c_str(), hallblock::modelGuid);
const std::string wrongUpper =
    importer::formatted(wrongGuid, upperGuid.c_str(), hallblock::modelGuid);

// Rows with two faults at once pin the order of the tests inside fmi2Instantiate, because only the
// fault found first may be logged.
TEST_F(InstantiateTest, EveryRefusalIsLoggedAsTheTableGivesIt) {
    const char* guid = hallblock::modelGuid;
    const auto* ok = &importer::callbacks;
    const RefusalCase refusals[] = {
        {"null name", nullptr, fmi2CoSimulation, guid, ok, false, "?", missingName, missingName},
        {"empty name", "", fmi2CoSimulation, guid, ok, false, "?", missingName, missingName},
        // The name is tested before the memory callbacks.
        {"empty name, no allocator", "", fmi2CoSimulation, guid, &noAllocate, false, "?",
         missingName, missingName},
        {"no allocateMemory", "room", fmi2CoSimulation, guid, &noAllocate, true, "room",
         missingMemory, missingMemory},
        {"no freeMemory", "room", fmi2CoSimulation, guid, &noFree, true, "room", missingMemory,
         missingMemory},
        {"null GUID", "room", fmi2CoSimulation, nullptr, ok, true, "room", missingGuid,
         missingGuid},
        {"empty GUID", "room", fmi2CoSimulation, "", ok, true, "room", missingGuid, missingGuid},
        {"half the GUID", "room", fmi2CoSimulation, halfGuid.c_str(), ok, false, "room", wrongGuid,
         wrongHalf.c_str()},
        {"GUID in upper case", "room", fmi2CoSimulation, upperGuid.c_str(), ok, false, "room",
         wrongGuid, wrongUpper.c_str()},
        // The GUID is tested before the type.
        {"wrong GUID for model exchange", "room", fmi2ModelExchange, halfGuid.c_str(), ok, false,
         "room", wrongGuid, wrongHalf.c_str()},
        {"model exchange", "room", fmi2ModelExchange, guid, ok, false, "room", notCoSimulation,
         notCoSimulation},
        {"unknown type", "room", unknownType, guid, ok, false, "room", notCoSimulation,
         notCoSimulation},
    };
    for (const RefusalCase& r : refusals) {
        SCOPED_TRACE(r.label);
        record.clear();
        EXPECT_EQ(instantiateWithTypeValue(fmu.fmi2Instantiate, r.instanceName, r.type, r.guid,
                                           "file:///C:/res", r.functions),
                  nullptr);
        // An assertion that stops the test, since the next line reads entry 0.
        ASSERT_EQ(record.log.size(), 1u);
        const importer::LogEntry& entry = record.log[0];
        // For "no allocateMemory" this is the address of `noAllocate`. For "empty name, no
        // allocator" the same callbacks are passed but null is expected, as the missing name is
        // reported without an environment.
        const void* environment =
            r.componentEnvironment ? r.functions->componentEnvironment : nullptr;
        EXPECT_EQ(entry.environment, environment);
        EXPECT_EQ(entry.instanceName, r.loggedName);
        EXPECT_EQ(entry.status, fmi2Error);
        EXPECT_EQ(entry.category, "error");
        EXPECT_EQ(entry.format, r.format);
        EXPECT_EQ(entry.message, r.message);
        EXPECT_TRUE(record.liveBlocks.empty());
    }
}

// The type is tested last, after the record, the name copy and the path have been allocated. The
// refusal therefore has three blocks to free, and moving the test earlier would change the count
// checked here.
TEST_F(InstantiateTest, ModelExchangeBuildsTheRecordThenGivesItAllBack) {
    EXPECT_EQ(fmu.fmi2Instantiate("room", fmi2ModelExchange, hallblock::modelGuid, "file:///C:/res",
                                  &importer::callbacks, fmi2False, fmi2False),
              nullptr);
    EXPECT_EQ(record.allocations, 3u);
    EXPECT_TRUE(record.liveBlocks.empty());
}

// Allocation 1 is the record, 2 the name copy, 3 the resource path.
TEST_F(InstantiateTest, FailedAllocationsAreReportedAndLeaveNothingBehind) {
    // Failing the second allocation leaves the record to be given back. Failing the third is
    // tolerated: the caller gets an instance whose path is null, and nothing is logged.
    const struct {
        std::size_t failAt;
        const char* message; // null: the instance is created without a path
    } cases[] = {
        {1, noMemoryForRecord},
        {2, noMemoryForName},
        {3, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.failAt);
        // Clearing restarts the allocation count, so `failAt` can name an allocation by its place
        // within this one call.
        record.clear();
        record.failAt = k.failAt;
        fmi2Component c =
            fmu.fmi2Instantiate("room", fmi2CoSimulation, hallblock::modelGuid, "file:///C:/res",
                                &importer::callbacks, fmi2False, fmi2False);
        if (k.message == nullptr) {
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(record.log.empty());
            EXPECT_EQ(recordOf(c).resourcePath, nullptr);
            fmu.fmi2FreeInstance(c);
        } else {
            EXPECT_EQ(c, nullptr);
            ASSERT_EQ(record.log.size(), 1u);
            EXPECT_EQ(record.log[0].environment, importer::callbacks.componentEnvironment);
            EXPECT_EQ(record.log[0].instanceName, "room");
            EXPECT_EQ(record.log[0].status, fmi2Error);
            EXPECT_EQ(record.log[0].category, "error");
            EXPECT_EQ(record.log[0].message, k.message);
        }
        // Holds for both branches: the created instance was freed just above, and a refused one
        // must have cleaned up after itself.
        EXPECT_TRUE(record.liveBlocks.empty());
    }
}

TEST_F(InstantiateTest, TheNameIsCopied) {
    char name[] = "first";
    fmi2Component c = fmu.fmi2Instantiate(name, fmi2CoSimulation, hallblock::modelGuid, nullptr,
                                          &importer::callbacks, fmi2False, fmi2False);
    ASSERT_NE(c, nullptr);
    // Both words have five letters, so the new one fits the array with its terminator. If the
    // instance kept the caller's pointer, it would now read "other".
    std::strcpy(name, "other");
    EXPECT_STREQ(recordOf(c).instanceName, "first");
    fmu.fmi2FreeInstance(c);
}

TEST_F(InstantiateTest, FreeGivesEveryBlockBackAndAcceptsNull) {
    fmu.fmi2FreeInstance(nullptr);
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not compile.
    for (const char* location : {"file:///C:/res", "", static_cast<const char*>(nullptr)}) {
        record.clear();
        fmi2Component c = fmu.fmi2Instantiate("room", fmi2CoSimulation, hallblock::modelGuid,
                                              location, &importer::callbacks, fmi2False, fmi2False);
        ASSERT_NE(c, nullptr);
        fmu.fmi2FreeInstance(c);
        EXPECT_TRUE(record.liveBlocks.empty());
    }
    // Read after the loop, this counts the last round only, the one with the null location: the
    // record and the name copy.
    EXPECT_EQ(record.allocations, 2u); // no path for a null location
}

} // namespace
