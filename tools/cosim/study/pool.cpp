/*
 * Worker threads draw indices from one shared counter while the calling thread polls `watch`. A
 * separate thread joins the workers and then sets `finished` under the mutex, which ends the
 * polling.
 */
#include "study/pool.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace cosim {

std::size_t usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

void runOnThreads(std::size_t count, std::size_t threads,
                  const std::function<void(std::size_t)>& work, const std::atomic<int>& stop,
                  const std::function<void(bool last)>& watch) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        while (stop.load() == 0) {
            const std::size_t k = next.fetch_add(1);
            if (k >= count) {
                return;
            }
            // An exception leaving `work` would end the process through std::terminate, so `work`
            // has to handle its own.
            work(k);
        }
    };
    std::vector<std::thread> workers;
    // For 3 items and 8 threads, 3 start; for no items one starts, draws 0 and returns.
    threads = std::max<std::size_t>(1, std::min(threads, count));
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(worker);
    }
    // A thread of its own joins the workers, so that this one can watch
    // until they are done.
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    std::thread joiner([&] {
        for (std::thread& thread : workers) {
            thread.join();
        }
        std::lock_guard<std::mutex> hold(lock);
        finished = true;
        wake.notify_one();
    });
    {
        std::unique_lock<std::mutex> hold(lock);
        // `watch` runs with the mutex held, which can delay the joiner but not the workers.
        while (!wake.wait_for(hold, std::chrono::milliseconds(100), [&] { return finished; })) {
            watch(false);
        }
    }
    joiner.join();
    watch(true);
}

} // namespace cosim
