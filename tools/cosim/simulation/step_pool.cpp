#include "simulation/step_pool.h"

#include <chrono>

namespace cosim {

namespace {

// How long a thread spins for the next hand-off before it sleeps: a step of
// a few tens of microseconds follows the last well within it, and waking a
// sleeping thread costs about as much again.
constexpr auto spinning = std::chrono::microseconds(200);

// Spins, then sleeps, until `ready()`.
template <class Ready> void await(Ready ready, std::mutex& mutex, std::condition_variable& signal) {
    const auto until = std::chrono::steady_clock::now() + spinning;
    for (unsigned spins = 0; !ready(); ++spins) {
        if ((spins & 63u) == 63u && std::chrono::steady_clock::now() > until) {
            std::unique_lock<std::mutex> lock(mutex);
            signal.wait(lock, ready);
            return;
        }
        std::this_thread::yield();
    }
}

} // namespace

StepPool::StepPool(unsigned workers) : workers_(workers == 0 ? 1 : workers) {
    threads_.reserve(workers_ - 1);
    for (unsigned worker = 1; worker < workers_; ++worker) {
        threads_.emplace_back([this, worker] { serve(worker); });
    }
}

StepPool::~StepPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void StepPool::serve(unsigned worker) {
    std::uint64_t seen = 0;
    for (;;) {
        await([&] { return generation_.load(std::memory_order_acquire) != seen; }, mutex_, wake_);
        Task task = nullptr;
        void* context = nullptr;
        unsigned only = 0;
        {
            // The task and its generation together: a later hand-off may
            // have replaced the one that woke this thread.
            std::lock_guard<std::mutex> lock(mutex_);
            seen = generation_.load(std::memory_order_relaxed);
            if (stopping_) {
                return;
            }
            task = task_;
            context = context_;
            only = only_;
        }
        if (only == everyone || only == worker) {
            task(context, worker);
            // Under the lock, so that the caller cannot miss the signal
            // between its check and its sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            finished_.fetch_add(1, std::memory_order_release);
            done_.notify_one();
        }
    }
}

void StepPool::dispatch(Task task, void* context, unsigned only, unsigned expected) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = task;
        context_ = context;
        only_ = only;
        finished_.store(0, std::memory_order_relaxed);
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    if (only == everyone) {
        task(context, 0);
    }
    waitForDone(expected);
}

void StepPool::waitForDone(unsigned expected) {
    await([&] { return finished_.load(std::memory_order_acquire) == expected; }, mutex_, done_);
}

void StepPool::runAll(Task task, void* context) {
    if (workers_ == 1) {
        task(context, 0);
        return;
    }
    dispatch(task, context, everyone, workers_ - 1);
}

void StepPool::runOn(unsigned worker, Task task, void* context) {
    if (worker == 0) {
        task(context, 0);
        return;
    }
    dispatch(task, context, worker, 1);
}

} // namespace cosim
