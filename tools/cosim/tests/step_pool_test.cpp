// The threads a system's components step on: each worker's tasks on one
// thread of its own, the caller's part on the caller's, every worker done
// when a hand-off returns, and threads that slept between hand-offs, or a
// caller that slept waiting, woken.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "simulation/step_pool.h"

namespace {

using cosim::StepPool;

struct Seen {
    std::vector<std::thread::id> threads;
    std::vector<unsigned> counts;
    std::chrono::microseconds pause{0}; // inside each task
    bool sameThreads = true;
};

void record(void* context, unsigned worker) {
    Seen& seen = *static_cast<Seen*>(context);
    if (seen.pause.count() > 0) {
        std::this_thread::sleep_for(seen.pause);
    }
    if (seen.counts[worker] == 0) {
        seen.threads[worker] = std::this_thread::get_id();
    } else if (seen.threads[worker] != std::this_thread::get_id()) {
        seen.sameThreads = false;
    }
    ++seen.counts[worker];
}

Seen seenBy(unsigned workers) {
    Seen seen;
    seen.threads.resize(workers);
    seen.counts.assign(workers, 0);
    return seen;
}

TEST(StepPool, everyWorkerTakesEachHandOffOnItsOwnThreadAndIsDoneWhenItReturns) {
    constexpr unsigned workers = 4;
    StepPool pool(workers);
    Seen seen = seenBy(workers);
    for (unsigned n = 1; n <= 20000; ++n) {
        pool.runAll(record, &seen);
        // Every worker's count is up when runAll returns: the barrier.
        for (unsigned worker = 0; worker < workers; ++worker) {
            ASSERT_EQ(seen.counts[worker], n) << "worker " << worker;
        }
    }
    EXPECT_TRUE(seen.sameThreads);
    EXPECT_EQ(seen.threads[0], std::this_thread::get_id());
    for (unsigned a = 0; a < workers; ++a) {
        for (unsigned b = a + 1; b < workers; ++b) {
            EXPECT_NE(seen.threads[a], seen.threads[b]);
        }
    }
}

TEST(StepPool, aTaskOnOneWorkerRunsThereAlone) {
    constexpr unsigned workers = 3;
    StepPool pool(workers);
    Seen seen = seenBy(workers);
    pool.runAll(record, &seen);
    for (unsigned n = 0; n < 1000; ++n) {
        pool.runOn(2, record, &seen);
        pool.runOn(0, record, &seen);
    }
    pool.runAll(record, &seen);
    EXPECT_EQ(seen.counts, (std::vector<unsigned>{1002, 2, 1002}));
    EXPECT_TRUE(seen.sameThreads);
}

// Pauses longer than the spinning between hand-offs put the workers to
// sleep; a long task puts the waiting caller to sleep.
TEST(StepPool, sleepingThreadsAreWoken) {
    constexpr unsigned workers = 3;
    StepPool pool(workers);
    Seen seen = seenBy(workers);
    for (unsigned n = 1; n <= 20; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        seen.pause = std::chrono::microseconds(n % 2 == 0 ? 2000 : 0);
        pool.runAll(record, &seen);
        pool.runOn(1, record, &seen);
    }
    EXPECT_EQ(seen.counts, (std::vector<unsigned>{20, 40, 20}));
    EXPECT_TRUE(seen.sameThreads);
}

} // namespace
