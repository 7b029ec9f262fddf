// The room through both libraries: one adapter per FMI version, each driving
// its library as an importer does, and a typed fixture that runs a test once
// with each. A test written against the adapter's calls holds a behaviour the
// two libraries share; what only one of them does stays in its own suite.
#ifndef HALLBLOCK_TESTS_BOTH_LIBRARIES_H
#define HALLBLOCK_TESTS_BOTH_LIBRARIES_H

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "importer.h"
#include "importer3.h"
#include "model/variables.h"
#include "shared/model_identity.h"
#include "shared/model_instance.h"

namespace both {

// What a call answered, in terms both versions share.
enum class Outcome { ok, error, other };

template <typename Status> Outcome outcomeOf(Status status, Status ok, Status error) {
    return status == ok ? Outcome::ok : status == error ? Outcome::error : Outcome::other;
}

class Fmi2 {
  public:
    using Handle = fmi2Component;
    // Every entry of the table, 27 included, can be read.
    static constexpr bool readsEveryEntry = true;

    Fmi2() { record_.clear(); }

    // Set up with the defaults and in initialization mode.
    Handle initializing(bool stopTimeDefined = false, double stopTime = 0.0) {
        fmi2Component c = fmu_.fmi2Instantiate("room", fmi2CoSimulation, hallblock::modelGuid,
                                               nullptr, &importer::callbacks, fmi2False, fmi2False);
        EXPECT_NE(c, nullptr);
        instances_.push_back(c);
        EXPECT_EQ(fmu_.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, stopTimeDefined, stopTime),
                  fmi2OK);
        EXPECT_EQ(fmu_.fmi2EnterInitializationMode(c), fmi2OK);
        return c;
    }
    void finishInitialization(Handle c) { EXPECT_EQ(fmu_.fmi2ExitInitializationMode(c), fmi2OK); }

    Outcome set(Handle c, fmi2ValueReference vr, double value) {
        return outcome(fmu_.fmi2SetReal(c, &vr, 1, &value));
    }
    double get(Handle c, fmi2ValueReference vr) {
        double value = 0.0;
        EXPECT_EQ(fmu_.fmi2GetReal(c, &vr, 1, &value), fmi2OK);
        return value;
    }
    Outcome step(Handle c, double point, double size) {
        return outcome(fmu_.fmi2DoStep(c, point, size, fmi2True));
    }
    // No FMI 2.0 function reports the clock: it is read from the record the
    // handle points to.
    double clock(Handle c) { return static_cast<const hallblock::ModelInstance*>(c)->time; }

    // The messages since the last call, each logged as the library logs the
    // refusal of a step: with the model's name and a null environment, the
    // format of its table and a line end, which the text returned leaves out.
    std::vector<std::string> stepRefusals() {
        std::vector<std::string> texts;
        for (const importer::LogEntry& entry : record_.log) {
            EXPECT_EQ(entry.environment, nullptr);
            EXPECT_EQ(entry.instanceName, hallblock::modelIdentifier);
            EXPECT_EQ(entry.status, fmi2Error);
            EXPECT_EQ(entry.category, "error");
            EXPECT_TRUE(!entry.message.empty() && entry.message.back() == '\n') << entry.message;
            texts.push_back(entry.message.substr(0, entry.message.size() - 1));
        }
        record_.log.clear();
        return texts;
    }

    // A step past the stop time leaves the instance as it was, so the next
    // one is refused for the stop time again.
    static std::string refusalAfterTheStopTime(double clock, double stopTime) {
        return importer::formatted("Exceeded model finish time: %g > %g", clock, stopTime);
    }

    // Frees the instances and holds the allocator to account.
    void release() {
        for (fmi2Component c : instances_) {
            fmu_.fmi2FreeInstance(c);
        }
        instances_.clear();
        EXPECT_TRUE(record_.liveBlocks.empty()) << record_.liveBlocks.size() << " blocks leaked";
        EXPECT_EQ(record_.foreignFrees, 0u);
        record_.liveBlocks.clear();
    }

  private:
    static Outcome outcome(fmi2Status status) { return outcomeOf(status, fmi2OK, fmi2Error); }

    importer::Library& fmu_ = importer::builtLibrary();
    importer::Recorder& record_ = importer::recorder();
    std::vector<fmi2Component> instances_;
};

class Fmi3 {
  public:
    using Handle = fmi3Instance;
    // Entry 27 belongs to no variable and is refused.
    static constexpr bool readsEveryEntry = false;
    // The model clock's value reference.
    static constexpr fmi3ValueReference time = 28;

    Fmi3() { log_.clear(); }

    Handle initializing(bool stopTimeDefined = false, double stopTime = 0.0) {
        fmi3Instance c = fmu_.fmi3InstantiateCoSimulation(
            "room", importer3::token, nullptr, false, true, false, false, nullptr, 0,
            &importer3::environment, importer3::logMessage, nullptr);
        EXPECT_NE(c, nullptr);
        instances_.push_back(c);
        EXPECT_EQ(fmu_.fmi3EnterInitializationMode(c, false, 0.0, 0.0, stopTimeDefined, stopTime),
                  fmi3OK);
        return c;
    }
    void finishInitialization(Handle c) { EXPECT_EQ(fmu_.fmi3ExitInitializationMode(c), fmi3OK); }

    Outcome set(Handle c, fmi3ValueReference vr, double value) {
        return outcome(fmu_.fmi3SetFloat64(c, &vr, 1, &value, 1));
    }
    double get(Handle c, fmi3ValueReference vr) {
        double value = -12345.0;
        EXPECT_EQ(fmu_.fmi3GetFloat64(c, &vr, 1, &value, 1), fmi3OK);
        return value;
    }
    // Every step the state allows answers that the model needs no event, does
    // not end the simulation and covers the whole interval, and names the
    // clock it reached as the last successful time. One the state refuses
    // writes none of them.
    Outcome step(Handle c, double point, double size) {
        constexpr double unwritten = -1.0; // a time the clock never shows here
        fmi3Boolean eventHandlingNeeded = true;
        fmi3Boolean terminateSimulation = true;
        fmi3Boolean earlyReturn = true;
        double lastSuccessfulTime = unwritten;
        const fmi3Status status =
            fmu_.fmi3DoStep(c, point, size, true, &eventHandlingNeeded, &terminateSimulation,
                            &earlyReturn, &lastSuccessfulTime);
        if (lastSuccessfulTime == unwritten) {
            EXPECT_EQ(status, fmi3Error);
            EXPECT_TRUE(eventHandlingNeeded && terminateSimulation && earlyReturn);
            return outcome(status);
        }
        EXPECT_FALSE(eventHandlingNeeded);
        EXPECT_FALSE(terminateSimulation);
        EXPECT_FALSE(earlyReturn);
        EXPECT_EQ(importer::hex(lastSuccessfulTime), importer::hex(clock(c)));
        return outcome(status);
    }
    double clock(Handle c) { return get(c, time); }

    // The messages since the last call, each an error in logStatusError to
    // the environment the instance was given.
    std::vector<std::string> stepRefusals() {
        std::vector<std::string> texts;
        for (const importer3::Message& message : log_) {
            EXPECT_EQ(message.environment, &importer3::environment);
            EXPECT_EQ(message.status, fmi3Error);
            EXPECT_EQ(message.category, "logStatusError");
            texts.push_back(message.text);
        }
        log_.clear();
        return texts;
    }

    // A step past the stop time leaves the instance in the error state.
    static std::string refusalAfterTheStopTime(double, double) {
        return "fmi3DoStep is not allowed in the state Terminated after an error.";
    }

    void release() {
        for (fmi3Instance c : instances_) {
            fmu_.fmi3FreeInstance(c);
        }
        instances_.clear();
    }

  private:
    static Outcome outcome(fmi3Status status) { return outcomeOf(status, fmi3OK, fmi3Error); }

    importer3::Library& fmu_ = importer3::builtLibrary();
    std::vector<importer3::Message>& log_ = importer3::messages();
    std::vector<fmi3Instance> instances_;
};

// A test body runs once with each adapter as `fmu`.
template <typename Library> class BothLibraries : public ::testing::Test {
  protected:
    using Handle = typename Library::Handle;
    Library fmu;

    void TearDown() override { fmu.release(); }

    Handle initialized(bool stopTimeDefined = false, double stopTime = 0.0) {
        Handle c = fmu.initializing(stopTimeDefined, stopTime);
        fmu.finishInitialization(c);
        return c;
    }

    // Entries 0 to 26, which every version reads.
    std::vector<double> table(Handle c) {
        std::vector<double> values;
        for (unsigned vr = 0; vr < hallblock::spareEntry; ++vr) {
            values.push_back(fmu.get(c, vr));
        }
        return values;
    }
};

struct Names {
    template <typename Library> static std::string GetName(int) {
        return std::is_same_v<Library, Fmi2> ? "Fmi2" : "Fmi3";
    }
};

using Libraries = ::testing::Types<Fmi2, Fmi3>;

} // namespace both

#endif // HALLBLOCK_TESTS_BOTH_LIBRARIES_H
