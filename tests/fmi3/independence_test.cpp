// FMI 3.0 instances share nothing: sixteen of them, each with parameters and
// inputs of its own, give the same bits whether one thread drives them one
// after another or eight threads drive them at once. The ThreadSanitizer
// build runs this too.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "importer.h"
#include "importer3.h"

namespace {

constexpr std::size_t instanceCount = 16;
constexpr std::size_t threadCount = 8;
constexpr int points = 10;
constexpr double interval = 30.0;

// Instances 3, 7, 11 and 15 log from two threads, 3 and 7, so appends need the mutex. The test
// clears and reads the vector without it while no worker runs.
std::mutex logMutex;
std::vector<std::string> logged;

void logMessage(fmi3InstanceEnvironment environment, fmi3Status, fmi3String, fmi3String message) {
    std::lock_guard<std::mutex> lock(logMutex);
    // The environment is the address of the caller's name string, which must outlive the instance.
    // The prefix tells whose message it is once the log is sorted.
    logged.push_back(*static_cast<const std::string*>(environment) + ": " + message);
}

// One instance's experiment; every fourth has a stop time inside its last
// interval, so that step is refused with a message.
std::vector<std::string> runOne(importer3::Library& fmu, std::size_t number,
                                const std::string& name, bool interleave = false) {
    std::vector<std::string> rows;
    const double k = static_cast<double>(number);
    fmi3Instance c = fmu.fmi3InstantiateCoSimulation(
        name.c_str(), importer3::token, nullptr, false, true, false, false, nullptr, 0,
        const_cast<std::string*>(&name), logMessage, nullptr);
    if (c == nullptr) {
        return {"not instantiated"};
    }
    const fmi3ValueReference parameters[] = {4, 5, 10, 2, 25};
    // The fifth value is built from the first two and so grows with them: instance 0 gets 1210 *
    // 40 * 2.2 * 280 = 29814400.
    const double values[] = {40.0 + 3.0 * k, 2.2 + 0.05 * k, 0.2 + 0.01 * k, 0.5 + k / 16.0,
                             1210.0 * (40.0 + 3.0 * k) * (2.2 + 0.05 * k) * (280.0 + k)};
    // Statuses go into the rows as text instead of being asserted, so a refused call must match
    // between the two runs as well.
    rows.push_back(std::to_string(fmu.fmi3SetFloat64(c, parameters, 5, values, 5)));
    // Instances 3, 7, 11 and 15 stop inside the last step, which runs from 270 to 300. For
    // instance 3 the stop time is 30 * 9 + 3 * 0.25 = 270.75.
    const bool stops = number % 4 == 3;
    rows.push_back(std::to_string(fmu.fmi3EnterInitializationMode(
        c, false, 0.0, 0.0, stops, interval * (points - 1) + k * 0.25)));
    rows.push_back(std::to_string(fmu.fmi3ExitInitializationMode(c)));
    for (int point = 0; point < points; ++point) {
        if (interleave) {
            // Lets the other threads' calls in between.
            std::this_thread::yield();
        }
        const fmi3ValueReference inputs[] = {23, 21};
        const int n = static_cast<int>(number);
        // Inputs differ by instance and point: instance 3 at point 4 gets (7 % 5) / 4 = 0.5 and
        // 265 + 3 + 1.2 = 269.2.
        const double u[] = {((n + point) % 5) / 4.0, 265.0 + (n % 7) + 0.3 * point};
        rows.push_back(std::to_string(fmu.fmi3SetFloat64(c, inputs, 2, u, 2)));
        fmi3Boolean flags[3];
        fmi3Float64 last = 0.0;
        rows.push_back(std::to_string(fmu.fmi3DoStep(c, point * interval, interval, true, &flags[0],
                                                     &flags[1], &flags[2], &last)));
        fmi3ValueReference vr[28];
        double table[28];
        for (fmi3ValueReference i = 0; i < 27; ++i) {
            vr[i] = i;
        }
        // Reference 27 is left out because it names no variable and would fail the whole read; 28
        // is the clock.
        vr[27] = 28;
        rows.push_back(std::to_string(fmu.fmi3GetFloat64(c, vr, 28, table, 28)));
        std::string line;
        for (double x : table) {
            line += importer::hex(x) + ' ';
        }
        rows.push_back(line);
    }
    fmu.fmi3FreeInstance(c);
    return rows;
}

TEST(Fmi3Independence, EightThreadsGiveTheBitsOfOneAfterAnother) {
    importer3::Library& fmu = importer3::builtLibrary();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < instanceCount; ++i) {
        names.push_back("room" + std::to_string(i));
    }
    logged.clear();
    std::vector<std::vector<std::string>> alone;
    for (std::size_t i = 0; i < instanceCount; ++i) {
        alone.push_back(runOne(fmu, i, names[i]));
    }
    std::vector<std::string> aloneLog = logged;
    logged.clear();

    // Sized before the threads start, so each thread assigns its own elements and the vector never
    // reallocates under another.
    std::vector<std::vector<std::string>> together(instanceCount);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            // Thread 3, for example, drives instances 3 and 11; no instance is shared.
            for (std::size_t i = t; i < instanceCount; i += threadCount) {
                together[i] = runOne(fmu, i, names[i], true);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < instanceCount; ++i) {
        EXPECT_EQ(together[i], alone[i]) << "instance " << i;
    }
    // Threads log in no fixed order, so both logs are sorted before they are compared.
    std::sort(aloneLog.begin(), aloneLog.end());
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, aloneLog);
    // Every fourth instance was refused its last step, with a message.
    EXPECT_EQ(aloneLog.size(), instanceCount / 4);
}

} // namespace
