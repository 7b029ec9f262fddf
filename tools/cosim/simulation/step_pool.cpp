#include "simulation/step_pool.h"

#include <chrono>

namespace cosim {

namespace {

// How long a thread spins for the next hand-off before it sleeps: a step of
// a few tens of microseconds follows the last well within it, and waking a
// sleeping thread costs about as much again.
constexpr auto spinning = std::chrono::microseconds(200);

} // namespace

// The sleeper says it is asleep, then looks once more; the waker stores what
// the sleeper waits for, then looks whether it is asleep. All four in one
// order (the atomics' default, sequentially consistent), so that either the
// sleeper sees what it waits for or the waker sees it asleep, and then the
// mutex makes the signal come after the sleeper is waiting.
template <class Ready> void StepPool::await(Ready ready, Bed& bed) {
    const auto until = std::chrono::steady_clock::now() + spinning;
    for (unsigned spins = 0; !ready(); ++spins) {
        if ((spins & 63u) == 63u && std::chrono::steady_clock::now() > until) {
            std::unique_lock<std::mutex> lock(bed.mutex);
            bed.asleep.store(true);
            bed.signal.wait(lock, ready);
            bed.asleep.store(false);
            return;
        }
        std::this_thread::yield();
    }
}

void StepPool::wake(Bed& bed) {
    if (bed.asleep.load()) {
        std::lock_guard<std::mutex> lock(bed.mutex);
        bed.signal.notify_one();
    }
}

StepPool::StepPool(unsigned workers)
    : workers_(workers == 0 ? 1 : workers), mailboxes_(std::make_unique<Mailbox[]>(workers_)) {
    threads_.reserve(workers_ - 1);
    try {
        for (unsigned worker = 1; worker < workers_; ++worker) {
            threads_.emplace_back([this, worker] { serve(worker); });
        }
    } catch (...) {
        // The system refused a thread: those started end before the
        // refusal goes on, rather than be destroyed running.
        stop();
        throw;
    }
}

StepPool::~StepPool() {
    stop();
}

void StepPool::stop() {
    stopping_.store(true);
    // Worker k runs on threads_[k - 1].
    for (std::size_t k = 0; k < threads_.size(); ++k) {
        hand(static_cast<unsigned>(k + 1), nullptr, nullptr);
    }
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void StepPool::serve(unsigned worker) {
    Mailbox& box = mailboxes_[worker];
    std::uint64_t seen = 0;
    for (;;) {
        await([&] { return box.handed.load() != seen; }, box.bed);
        // The caller hands this worker nothing more until it has finished
        // this task: the mailbox stays as it is meanwhile.
        seen = box.handed.load();
        if (stopping_.load()) {
            return;
        }
        box.task(box.context, worker);
        finished_.fetch_add(1);
        wake(done_);
    }
}

void StepPool::hand(unsigned worker, Task task, void* context) {
    Mailbox& box = mailboxes_[worker];
    box.task = task;
    box.context = context;
    box.handed.fetch_add(1);
    wake(box.bed);
}

void StepPool::waitForDone(unsigned expected) {
    await([&] { return finished_.load() == expected; }, done_);
}

void StepPool::runAll(Task task, void* context) {
    if (workers_ == 1) {
        task(context, 0);
        return;
    }
    finished_.store(0);
    for (unsigned worker = 1; worker < workers_; ++worker) {
        hand(worker, task, context);
    }
    task(context, 0);
    waitForDone(workers_ - 1);
}

void StepPool::runOn(unsigned worker, Task task, void* context) {
    if (worker == 0) {
        task(context, 0);
        return;
    }
    finished_.store(0);
    hand(worker, task, context);
    waitForDone(1);
}

} // namespace cosim
