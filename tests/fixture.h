// The fixture most tests share: an importer session on the built library
// that frees what it instantiated and then holds the allocator to account.
#ifndef HALLBLOCK_TESTS_FIXTURE_H
#define HALLBLOCK_TESTS_FIXTURE_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "importer.h"
#include "model/variables.h"
#include "shared/model_identity.h"
#include "shared/model_instance.h"

class ImporterTest : public ::testing::Test {
  protected:
    importer::Library& fmu = importer::builtLibrary();
    importer::Recorder& record = importer::recorder();

    void SetUp() override { record.clear(); }

    void TearDown() override {
        for (fmi2Component c : instances_) {
            fmu.fmi2FreeInstance(c);
        }
        EXPECT_TRUE(record.liveBlocks.empty()) << record.liveBlocks.size() << " blocks leaked";
        EXPECT_EQ(record.foreignFrees, 0u);
        record.liveBlocks.clear();
    }

    // A co-simulation instance with the right GUID, freed after the test.
    fmi2Component instantiate(const char* location = "file:///tmp/hallblock/resources") {
        fmi2Component c = fmu.fmi2Instantiate("room", fmi2CoSimulation, hallblock::modelGuid,
                                              location, &importer::callbacks, fmi2False, fmi2False);
        if (c != nullptr) {
            instances_.push_back(c);
        }
        return c;
    }

    // An instance set up and initialized with the defaults, control 0.
    fmi2Component initialized(bool stopTimeDefined = false, double stopTime = 0.0) {
        fmi2Component c = instantiate();
        EXPECT_EQ(fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, stopTimeDefined, stopTime),
                  fmi2OK);
        EXPECT_EQ(fmu.fmi2EnterInitializationMode(c), fmi2OK);
        EXPECT_EQ(fmu.fmi2ExitInitializationMode(c), fmi2OK);
        return c;
    }

    double get(fmi2Component c, fmi2ValueReference vr) {
        double value = 0.0;
        EXPECT_EQ(fmu.fmi2GetReal(c, &vr, 1, &value), fmi2OK);
        return value;
    }

    void set(fmi2Component c, fmi2ValueReference vr, double value) {
        EXPECT_EQ(fmu.fmi2SetReal(c, &vr, 1, &value), fmi2OK);
    }

    std::vector<double> table(fmi2Component c) {
        std::vector<double> values;
        EXPECT_TRUE(importer::readTable(fmu, c, hallblock::valueCount, values));
        return values;
    }

    // The handle is the address of the record: the tests read the clock and
    // the integrator's scratch from it, which no FMI function reports.
    static const hallblock::ModelInstance& recordOf(fmi2Component c) {
        return *static_cast<const hallblock::ModelInstance*>(c);
    }

    static double clockAfter(int steps, double start = 0.0) {
        return importer::clockAfter(steps, start);
    }

  private:
    std::vector<fmi2Component> instances_;
};

#endif // HALLBLOCK_TESTS_FIXTURE_H
