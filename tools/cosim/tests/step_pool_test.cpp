// The threads a system's components step on: each worker's tasks on one
// thread of its own, the caller's part on the caller's, every worker done
// when a hand-off returns, threads that slept between hand-offs, or a
// caller that slept waiting, woken, and a refused thread reported.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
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

// The threads that processes of the user `uid` run now.
unsigned threadsOf(uid_t uid) {
    unsigned count = 0;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return 0;
    }
    while (const dirent* entry = readdir(proc)) {
        std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
        std::string line;
        bool mine = false;
        while (std::getline(status, line)) {
            if (line.rfind("Uid:", 0) == 0) {
                mine = std::stoul(line.substr(4)) == uid;
            } else if (mine && line.rfind("Threads:", 0) == 0) {
                count += static_cast<unsigned>(std::stoul(line.substr(8)));
            }
        }
    }
    closedir(proc);
    return count;
}

// In a child held to a few more threads than its user runs: the pool starts
// some of its workers, the system refuses the next, and the refusal comes
// back as an exception with the started threads ended, not as a crash.
TEST(StepPool, aRefusedThreadIsReportedAfterTheStartedOnesEnd) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The limit does not hold for root: the child runs as nobody then.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        const rlim_t limit = threadsOf(getuid()) + 3;
        const rlimit held{limit, limit};
        if (setrlimit(RLIMIT_NPROC, &held) != 0) {
            _exit(3);
        }
        try {
            StepPool pool(16);
        } catch (const std::system_error&) {
            _exit(0);
        }
        _exit(2); // the limit did not hold here
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3) {
        GTEST_SKIP() << "the thread limit cannot be set or does not hold here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
