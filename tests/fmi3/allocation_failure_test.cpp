// Every allocation of a whole FMI 3.0 session, made to fail in turn through
// the library's allocation routine: each failure ends in a null instance and
// the message it should, leaves no block behind, and a session that gets all
// its memory runs as one whose allocations never fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_allocation.h"
#include "fmi3/fmi3_functions.h"
#include "importer.h"
#include "shared/model_identity.h"

namespace {

struct Message {
    fmi3Status status;
    std::string category;
    std::string text;
};

std::vector<Message> messages;

void logMessage(fmi3InstanceEnvironment, fmi3Status status, fmi3String category,
                fmi3String message) {
    messages.push_back({status, category, message});
}

// An hour of the reference experiment's heating, the clock and the output at
// every communication point; empty when instantiation failed.
std::vector<std::string> session(const char* resourcePath) {
    fmi3Instance c =
        fmi3InstantiateCoSimulation("room", hallblock::modelGuid, resourcePath, false, true, false,
                                    false, nullptr, 0, nullptr, logMessage, nullptr);
    std::vector<std::string> rows;
    if (c == nullptr) {
        return rows;
    }
    EXPECT_EQ(fmi3EnterInitializationMode(c, false, 0.0, 0.0, true, 28800.0), fmi3OK);
    EXPECT_EQ(fmi3ExitInitializationMode(c), fmi3OK);
    const fmi3ValueReference control = 23;
    const fmi3ValueReference read[] = {28, 24, 25};
    for (double t = 0.0; t < 3600.0; t += 300.0) {
        double values[3];
        EXPECT_EQ(fmi3GetFloat64(c, read, 3, values, 3), fmi3OK);
        rows.push_back(importer::hex(values[0]) + ' ' + importer::hex(values[1]) + ' ' +
                       importer::hex(values[2]));
        const double u = t < 1800.0 ? 1.0 : 0.5;
        EXPECT_EQ(fmi3SetFloat64(c, &control, 1, &u, 1), fmi3OK);
        fmi3Boolean flags[3];
        fmi3Float64 last = 0.0;
        EXPECT_EQ(fmi3DoStep(c, t, 300.0, true, &flags[0], &flags[1], &flags[2], &last), fmi3OK);
    }
    EXPECT_EQ(fmi3Reset(c), fmi3OK);
    EXPECT_EQ(fmi3Terminate(c), fmi3Error) << "reset leaves it instantiated";
    fmi3FreeInstance(c);
    return rows;
}

TEST(Fmi3AllocationFailure, EveryAllocationFailsInTurn) {
    const struct {
        const char* resourcePath;
        std::vector<const char*> failures; // the message of allocation n failing
    } cases[] = {
        {"/tmp/room/resources/",
         {"fmi3InstantiateCoSimulation: Out of memory while allocating model instance",
          "fmi3InstantiateCoSimulation: Out of memory while allocating instance name",
          "fmi3InstantiateCoSimulation: Out of memory while allocating resource path"}},
        // Without a resource path there is nothing to copy.
        {nullptr,
         {"fmi3InstantiateCoSimulation: Out of memory while allocating model instance",
          "fmi3InstantiateCoSimulation: Out of memory while allocating instance name"}},
    };
    failing_allocation::Record& record = failing_allocation::record();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.resourcePath != nullptr ? k.resourcePath : "no resource path");
        record = {};
        messages.clear();
        const std::vector<std::string> intact = session(k.resourcePath);
        ASSERT_EQ(intact.size(), 12u);
        EXPECT_TRUE(record.liveBlocks.empty());
        ASSERT_EQ(record.allocations, k.failures.size());
        ASSERT_EQ(messages.size(), 1u) << "the terminate after reset";
        for (std::size_t n = 1; n <= k.failures.size() + 1; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
            record = {};
            record.failAt = n;
            messages.clear();
            const std::vector<std::string> rows = session(k.resourcePath);
            EXPECT_TRUE(record.liveBlocks.empty()) << record.liveBlocks.size() << " blocks left";
            EXPECT_EQ(record.foreignFrees, 0u);
            if (n > k.failures.size()) {
                EXPECT_EQ(rows, intact);
                continue;
            }
            EXPECT_TRUE(rows.empty());
            // Nothing is allocated again after a failure, nor retried.
            EXPECT_EQ(record.allocations, n);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].status, fmi3Error);
            EXPECT_EQ(messages[0].category, "logStatusError");
            EXPECT_EQ(messages[0].text, k.failures[n - 1]);
        }
    }
}

// Stepping and variable access allocate nothing.
TEST(Fmi3AllocationFailure, OnlyInstantiationAllocates) {
    failing_allocation::Record& record = failing_allocation::record();
    record = {};
    messages.clear();
    session("/tmp/room/resources/");
    EXPECT_EQ(record.allocations, 3u);
}

} // namespace
