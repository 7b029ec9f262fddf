// Every allocation a whole simulation makes, made to fail in turn: each
// failure ends in the result and the message it should, and none leaves a
// block behind.
#include <algorithm>
#include <string>
#include <vector>

#include "c_importer.h"
#include "fixture.h"
#include "fmi/messages.h"
#include "trajectory.h"

namespace {

using AllocationFailureTest = ImporterTest;

const char* const location = "file:///C:/Temp/room/resources";

// What one session saw: the handle fmi2Instantiate returned, whether the
// instance had a resource path, and the value table at every communication
// point of its first hour.
struct Session {
    bool created = false;
    bool hasPath = false;
    std::vector<std::string> rows;
};

std::string row(importer::Library& fmu, fmi2Component c) {
    std::vector<fmi2ValueReference> refs;
    for (fmi2ValueReference vr = 0; vr < hallblock::valueCount; ++vr) {
        refs.push_back(vr);
    }
    std::vector<double> values(refs.size());
    EXPECT_EQ(fmu.fmi2GetReal(c, refs.data(), refs.size(), values.data()), fmi2OK);
    std::string line = importer::hex(static_cast<const hallblock::ModelInstance*>(c)->time);
    for (double value : values) {
        line += ' ' + importer::hex(value);
    }
    return line;
}

// The whole life of one instance as an importer drives it: the reference
// experiment's heating schedule over its first hour, then terminate and free.
Session simulate(importer::Library& fmu, int type) {
    Session session;
    fmi2Component c = instantiateWithTypeValue(
        fmu.fmi2Instantiate, "room", type, hallblock::modelGuid, location, &importer::callbacks);
    if (c == nullptr) {
        return session;
    }
    session.created = true;
    session.hasPath = static_cast<const hallblock::ModelInstance*>(c)->resourcePath != nullptr;
    const fmi2ValueReference control = hallblock::controlSignal;
    EXPECT_EQ(fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2True, trajectory::stopTime),
              fmi2OK);
    EXPECT_EQ(fmu.fmi2EnterInitializationMode(c), fmi2OK);
    EXPECT_EQ(fmu.fmi2ExitInitializationMode(c), fmi2OK);
    session.rows.push_back(row(fmu, c));
    for (double time = 0.0; time < 3600.0; time += trajectory::interval) {
        const double u = trajectory::heatingSchedule(time);
        EXPECT_EQ(fmu.fmi2SetReal(c, &control, 1, &u), fmi2OK);
        EXPECT_EQ(fmu.fmi2DoStep(c, time, trajectory::interval, fmi2True), fmi2OK);
        session.rows.push_back(row(fmu, c));
    }
    EXPECT_EQ(fmu.fmi2Terminate(c), fmi2OK);
    fmu.fmi2FreeInstance(c);
    return session;
}

// How a session ends.
struct Expected {
    bool created;
    bool hasPath;
    const char* message;  // the one message logged; null: none
    bool withEnvironment; // logged with the importer's environment, else null
};

void expectSession(const importer::Recorder& record, const Session& session, const Expected& e,
                   const Session& intact) {
    EXPECT_TRUE(record.liveBlocks.empty()) << record.liveBlocks.size() << " blocks left";
    EXPECT_EQ(record.foreignFrees, 0u);
    EXPECT_EQ(session.created, e.created);
    EXPECT_EQ(session.hasPath, e.hasPath);
    // A session that goes on runs exactly as one whose allocations all
    // succeed: the path plays no part in the arithmetic.
    EXPECT_EQ(session.rows, e.created ? intact.rows : std::vector<std::string>{});
    if (e.message == nullptr) {
        EXPECT_TRUE(record.log.empty());
        return;
    }
    ASSERT_EQ(record.log.size(), 1u);
    const importer::LogEntry& entry = record.log[0];
    EXPECT_EQ(entry.environment,
              e.withEnvironment ? importer::callbacks.componentEnvironment : nullptr);
    EXPECT_EQ(entry.instanceName, "room");
    EXPECT_EQ(entry.status, fmi2Error);
    EXPECT_EQ(entry.category, "error");
    EXPECT_EQ(entry.message, e.message);
}

// Runs the session with every allocation intact, then with allocation N
// failing for N = 1, 2, ... up to one past the number it makes, and holds
// each run against whole (nothing fails) or failing[N - 1].
void walkEveryAllocation(importer::Library& fmu, importer::Recorder& record, int type,
                         const Expected& whole, const std::vector<Expected>& failing) {
    record.clear();
    const Session intact = simulate(fmu, type);
    const std::size_t total = record.allocations;
    ASSERT_EQ(total, failing.size());
    expectSession(record, intact, whole, intact);
    ASSERT_EQ(intact.created, whole.created);
    if (whole.created) {
        ASSERT_EQ(intact.rows.size(), 13u);
    }

    for (std::size_t n = 1; n <= total + 1; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        record.clear();
        record.failAt = n;
        const Session session = simulate(fmu, type);
        // Past the last allocation nothing fails.
        expectSession(record, session, n <= total ? failing[n - 1] : whole, intact);
        // Nothing is allocated again after a failure, nor retried.
        EXPECT_EQ(record.allocations, std::min(n, total));
    }
}

const char* const noRecord = hallblock::messageFormat(hallblock::Refusal::outOfMemoryForInstance);
const char* const noName = hallblock::messageFormat(hallblock::Refusal::outOfMemoryForName);

// Allocation 1 is the record, 2 the copy of the name, 3 the resource path.
TEST_F(AllocationFailureTest, CoSimulationSessionAtEveryAllocation) {
    walkEveryAllocation(fmu, record, fmi2CoSimulation, {true, true, nullptr, false},
                        {
                            {false, false, noRecord, true},
                            {false, false, noName, true},
                            // No path is no refusal: the instance works without one.
                            {true, false, nullptr, false},
                        });
}

// A Model Exchange request builds the whole record before it is refused, and
// gives back what it built when an allocation fails on the way.
TEST_F(AllocationFailureTest, ModelExchangeRequestAtEveryAllocation) {
    const char* refused = hallblock::messageFormat(hallblock::Refusal::notCoSimulation);
    walkEveryAllocation(fmu, record, fmi2ModelExchange, {false, false, refused, false},
                        {
                            {false, false, noRecord, true},
                            {false, false, noName, true},
                            {false, false, refused, false},
                        });
}

} // namespace
