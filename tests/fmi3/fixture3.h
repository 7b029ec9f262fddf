// An importer session on the built FMI 3.0 library: instances made here are
// freed after the test, and the logger's record starts empty.
#ifndef HALLBLOCK_TESTS_FMI3_FIXTURE3_H
#define HALLBLOCK_TESTS_FMI3_FIXTURE3_H

#include <gtest/gtest.h>

#include <vector>

#include "expect_error.h"
#include "fmi3/instance.h"
#include "importer.h"
#include "importer3.h"

class Fmi3Test : public ::testing::Test {
  protected:
    importer3::Library& fmu = importer3::builtLibrary();
    std::vector<importer3::Message>& log = importer3::messages();

    void SetUp() override { log.clear(); }

    void TearDown() override {
        for (fmi3Instance instance : instances_) {
            fmu.fmi3FreeInstance(instance);
        }
    }

    // A co-simulation instance with logging on, freed after the test.
    fmi3Instance instantiate(const char* resourcePath = "/tmp/hallblock/resources/") {
        return keep(fmu.fmi3InstantiateCoSimulation(
            "room", importer3::token, resourcePath, false, true, false, false, nullptr, 0,
            &importer3::environment, importer3::logMessage, nullptr));
    }

    fmi3Instance keep(fmi3Instance instance) {
        if (instance != nullptr) {
            instances_.push_back(instance);
        }
        return instance;
    }

    // An instance in InitializationMode, or in StepMode after initialization.
    fmi3Instance initializing(double startTime = 0.0, bool stopTimeDefined = false,
                              double stopTime = 0.0) {
        fmi3Instance c = instantiate();
        EXPECT_EQ(
            fmu.fmi3EnterInitializationMode(c, false, 0.0, startTime, stopTimeDefined, stopTime),
            fmi3OK);
        return c;
    }

    fmi3Instance initialized(double startTime = 0.0, bool stopTimeDefined = false,
                             double stopTime = 0.0) {
        fmi3Instance c = initializing(startTime, stopTimeDefined, stopTime);
        EXPECT_EQ(fmu.fmi3ExitInitializationMode(c), fmi3OK);
        return c;
    }

    double get(fmi3Instance c, fmi3ValueReference vr) {
        double value = -12345.0;
        EXPECT_EQ(fmu.fmi3GetFloat64(c, &vr, 1, &value, 1), fmi3OK);
        return value;
    }

    fmi3Status set(fmi3Instance c, fmi3ValueReference vr, double value) {
        return fmu.fmi3SetFloat64(c, &vr, 1, &value, 1);
    }

    struct StepResult {
        fmi3Status status;
        bool eventHandlingNeeded;
        bool terminateSimulation;
        bool earlyReturn;
        double lastSuccessfulTime;
    };

    StepResult step(fmi3Instance c, double point, double size) {
        StepResult r = {fmi3Fatal, true, true, true, -1.0};
        r.status = fmu.fmi3DoStep(c, point, size, true, &r.eventHandlingNeeded,
                                  &r.terminateSimulation, &r.earlyReturn, &r.lastSuccessfulTime);
        return r;
    }

    // The handle is the address of the instance record: the tests read the
    // state of the calling sequence and the integrator's scratch from it,
    // which no FMI function reports, and the table where reading is refused.
    static const hallblock::fmi3::Instance& recordOf(fmi3Instance c) {
        return *static_cast<const hallblock::fmi3::Instance*>(c);
    }

    static double clockAfter(int steps, double start = 0.0) {
        return importer::clockAfter(steps, start);
    }

    // The one message logged since the last clear, as an error.
    void expectOneError(const std::string& text) { importer3::expectOneError(log, text); }

  private:
    std::vector<fmi3Instance> instances_;
};

#endif // HALLBLOCK_TESTS_FMI3_FIXTURE3_H
