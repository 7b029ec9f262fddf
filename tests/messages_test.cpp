// The refusal messages are part of the interface: importers and their users
// match on them. Each entry of the library's table is held against its text
// here, once; every other test takes the texts from the table.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "fmi/messages.h"

namespace {

using hallblock::Refusal;

// Each row gives a refusal, the function that reports it, the environment and name the logger
// receives, and the exact format, including the line feed that only the two fmi2DoStep texts end
// in.
TEST(MessagesTest, EveryRefusalHasItsText) {
    using Environment = hallblock::LoggedEnvironment;
    using Name = hallblock::LoggedName;
    // Short names for the two choices, to keep the rows below readable.
    constexpr Environment null = Environment::null;
    constexpr Environment importers = Environment::componentEnvironment;
    const struct {
        Refusal refusal;
        const char* function;
        Environment environment;
        Name name;
        const char* format;
    } expected[] = {
        {Refusal::missingInstanceName, "fmi2Instantiate", null, Name::questionMark,
         "Missing instance name."},
        {Refusal::missingMemoryCallback, "fmi2Instantiate", importers, Name::instanceName,
         "fmi2Instantiate: Missing memory callback function."},
        {Refusal::missingGuid, "fmi2Instantiate", importers, Name::instanceName,
         "fmi2Instantiate: Missing GUID."},
        {Refusal::wrongGuid, "fmi2Instantiate", null, Name::instanceName,
         "fmi2Instantiate: Wrong GUID %s. Expected %s."},
        {Refusal::outOfMemoryForInstance, "fmi2Instantiate", importers, Name::instanceName,
         "fmi2Instantiate: Out of memory while allocating model instance"},
        {Refusal::outOfMemoryForName, "fmi2Instantiate", importers, Name::instanceName,
         "fmi2Instantiate: Out of memory while allocating instance name"},
        {Refusal::notCoSimulation, "fmi2Instantiate", null, Name::instanceName,
         "FMU can only be used for Co-Simulation, not for Model Exchange"},
        {Refusal::stopTimeExceeded, "fmi2DoStep", null, Name::modelName,
         "Exceeded model finish time: %g > %g\n"},
        {Refusal::unreachableIntervalEnd, "fmi2DoStep", null, Name::modelName,
         "Unreachable communication interval end: %g from model time %g\n"},
    };
    // Makes a new entry in the library's table fail here until it gets a row of its own. The loop
    // alone would pass, as it visits only the refusals listed above.
    ASSERT_EQ(std::size(expected), std::size(hallblock::refusalMessages));
    for (const auto& k : expected) {
        const hallblock::RefusalMessage& entry = hallblock::refusalMessage(k.refusal);
        SCOPED_TRACE(k.format);
        // The entry was looked up by this refusal, so a mismatch means that the lookup and the
        // table disagree, for example after entries were reordered.
        EXPECT_EQ(entry.refusal, k.refusal);
        // Wrapping the text in std::string compares characters; two plain char pointers would be
        // compared as addresses.
        EXPECT_EQ(std::string(entry.function), k.function);
        // What the documentation tells importers the logger receives.
        EXPECT_EQ(entry.environment, k.environment);
        EXPECT_EQ(entry.name, k.name);
        EXPECT_EQ(std::string(entry.format), k.format);
        // The shortcut used by the other tests must return the same text as the full entry.
        EXPECT_EQ(std::string(hallblock::messageFormat(k.refusal)), k.format);
        // The wording of the condition is left free; it just may not be empty.
        EXPECT_NE(std::string(entry.condition), "");
    }
}

} // namespace
