// Instances share nothing: 64 of them, each with parameters and inputs of its
// own, give the same bits whether one thread drives them one after another or
// 16 threads drive them at once. The ThreadSanitizer build runs this too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "importer.h"
#include "model/variables.h"
#include "shared/model_identity.h"
#include "shared/model_instance.h"

namespace {

using namespace hallblock;

constexpr std::size_t instanceCount = 64;
constexpr std::size_t threadCount = 16;
constexpr int points = 10;        // communication points after initialization
constexpr double interval = 30.0; // seconds, 3000 integration steps

// The importer's callbacks, safe to call from many threads at once: a
// counting allocator and a logger that keeps every message.
struct SharedCallbacks {
    std::mutex mutex;
    std::set<void*> liveBlocks;
    std::size_t foreignFrees = 0;
    std::multiset<std::string> messages;
};

SharedCallbacks& shared() {
    static SharedCallbacks instance;
    return instance;
}

void logger(fmi2ComponentEnvironment, fmi2String instanceName, fmi2Status status,
            fmi2String category, fmi2String message, ...) {
    va_list args;
    va_start(args, message);
    const std::string text = importer::formattedList(message, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(shared().mutex);
    shared().messages.insert(std::string(instanceName) + ' ' + std::to_string(status) + ' ' +
                             category + ' ' + text);
}

void* allocateMemory(std::size_t nobj, std::size_t size) {
    void* block = std::calloc(nobj, size);
    std::lock_guard<std::mutex> lock(shared().mutex);
    shared().liveBlocks.insert(block);
    return block;
}

void freeMemory(void* obj) {
    std::lock_guard<std::mutex> lock(shared().mutex);
    if (shared().liveBlocks.erase(obj) == 0) {
        ++shared().foreignFrees;
        return;
    }
    std::free(obj);
}

const fmi2CallbackFunctions callbacks = {logger, allocateMemory, freeMemory, nullptr, nullptr};

// One instance's experiment. Its parameters, its heating and its outdoor
// temperature all depend on its number; every fourth instance has a stop time
// inside its last interval, so that call is refused with a message.
class Run {
  public:
    explicit Run(std::size_t number) : number_(static_cast<int>(number)) {}

    void start(importer::Library& fmu) {
        const std::string name = "room" + std::to_string(number_);
        c_ = fmu.fmi2Instantiate(name.c_str(), fmi2CoSimulation, modelGuid, nullptr, &callbacks,
                                 fmi2False, fmi2False);
        ASSERT_NE(c_, nullptr);
        const bool stops = number_ % 4 == 3;
        status(fmu.fmi2SetupExperiment(c_, fmi2False, 0.0, 0.0, stops ? fmi2True : fmi2False,
                                       interval * (points - 1) + number_ * 0.25));
        status(fmu.fmi2EnterInitializationMode(c_));
        const double k = number_;
        const fmi2ValueReference refs[] = {floorArea,
                                           roomHeight,
                                           wallFactorR,
                                           heaterFactorA,
                                           initialRoomTemperature,
                                           outdoorTemperatureDefault};
        const double values[] = {40.0 + 3.0 * k, 2.2 + 0.05 * k,   0.2 + 0.01 * k,
                                 0.5 + k / 64.0, 280.0 + 0.25 * k, 260.0 + 0.5 * k};
        status(fmu.fmi2SetReal(c_, refs, 6, values));
        // The state too, so that rooms start at different temperatures.
        const fmi2ValueReference state = storedHeat;
        const double heat = 1210.0 * (40.0 + 3.0 * k) * (2.2 + 0.05 * k) * (280.0 + 0.25 * k);
        status(fmu.fmi2SetReal(c_, &state, 1, &heat));
        status(fmu.fmi2ExitInitializationMode(c_));
        record(fmu);
    }

    // Sets the inputs of communication point `point` and steps over it.
    void advance(importer::Library& fmu, int point) {
        const fmi2ValueReference refs[] = {controlSignal, outdoorTemperature};
        const double values[] = {((number_ + point) % 5) / 4.0,
                                 265.0 + (number_ % 7) + 0.3 * point};
        status(fmu.fmi2SetReal(c_, refs, 2, values));
        status(fmu.fmi2DoStep(c_, point * interval, interval, fmi2True));
        record(fmu);
    }

    void finish(importer::Library& fmu) {
        status(fmu.fmi2Terminate(c_));
        fmu.fmi2FreeInstance(c_);
        c_ = nullptr;
    }

    // The statuses and, at every point, the clock and all 28 entries.
    const std::vector<std::string>& rows() const { return rows_; }

  private:
    void status(fmi2Status s) { rows_.push_back("status " + std::to_string(s)); }

    void record(importer::Library& fmu) {
        fmi2ValueReference refs[valueCount];
        double values[valueCount];
        for (fmi2ValueReference i = 0; i < valueCount; ++i) {
            refs[i] = i;
        }
        status(fmu.fmi2GetReal(c_, refs, valueCount, values));
        std::string line = importer::hex(static_cast<const ModelInstance*>(c_)->time);
        for (double value : values) {
            line += ' ' + importer::hex(value);
        }
        rows_.push_back(line);
    }

    int number_;
    fmi2Component c_ = nullptr;
    std::vector<std::string> rows_;
};

struct Outcome {
    std::vector<std::vector<std::string>> rows; // per instance
    std::multiset<std::string> messages;
};

Outcome collect(const std::vector<Run>& runs) {
    Outcome outcome;
    for (const Run& run : runs) {
        outcome.rows.push_back(run.rows());
    }
    std::lock_guard<std::mutex> lock(shared().mutex);
    outcome.messages.swap(shared().messages);
    EXPECT_TRUE(shared().liveBlocks.empty());
    EXPECT_EQ(shared().foreignFrees, 0u);
    return outcome;
}

// Each instance from start to finish, one after another.
Outcome oneAfterAnother(importer::Library& fmu) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < instanceCount; ++i) {
        runs.emplace_back(i);
        runs.back().start(fmu);
        for (int point = 0; point < points; ++point) {
            runs.back().advance(fmu, point);
        }
        runs.back().finish(fmu);
    }
    return collect(runs);
}

// Thread t drives instances t, t + 16, t + 32 and t + 48, interval by
// interval in turn, so that its instances' calls interleave with each other
// and with those of every other thread. All threads start together.
Outcome sixteenThreads(importer::Library& fmu) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < instanceCount; ++i) {
        runs.emplace_back(i);
    }
    std::atomic<std::size_t> waiting{threadCount};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
                std::this_thread::yield();
            }
            for (std::size_t i = t; i < instanceCount; i += threadCount) {
                runs[i].start(fmu);
            }
            for (int point = 0; point < points; ++point) {
                for (std::size_t i = t; i < instanceCount; i += threadCount) {
                    runs[i].advance(fmu, point);
                }
            }
            for (std::size_t i = t; i < instanceCount; i += threadCount) {
                runs[i].finish(fmu);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return collect(runs);
}

TEST(IndependenceTest, SixteenThreadsGiveTheBitsOfOneAfterAnother) {
    importer::Library& fmu = importer::builtLibrary();
    const Outcome alone = oneAfterAnother(fmu);
    const Outcome together = sixteenThreads(fmu);

    ASSERT_EQ(alone.rows.size(), instanceCount);
    ASSERT_EQ(together.rows.size(), alone.rows.size());
    for (std::size_t i = 0; i < instanceCount; ++i) {
        EXPECT_EQ(together.rows[i], alone.rows[i]) << "instance " << i;
    }
    EXPECT_EQ(together.messages, alone.messages);

    // The runs differ from each other, so equal results say something, and
    // the stop time refused the last steps of every fourth instance.
    const std::set<std::vector<std::string>> distinct(alone.rows.begin(), alone.rows.end());
    EXPECT_EQ(distinct.size(), alone.rows.size());
    EXPECT_EQ(alone.messages.size(), static_cast<std::size_t>(instanceCount / 4));
}

} // namespace
