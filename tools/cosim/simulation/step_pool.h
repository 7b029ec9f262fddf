// The threads a system's components are called on: worker 0 is the calling
// thread, the others are started once and kept for the whole run. A task
// runs either on one worker, the caller waiting for it, or on every worker
// at once, each with its own number, the caller taking worker 0's part and
// waiting at the end for all (a barrier). Nothing is allocated and no lock
// is taken per task while the threads are busy, so that a communication
// step costs two hand-offs through memory and no more: each worker has a
// mailbox of its own, and a thread that waited long enough to sleep is
// woken by the one that hands it work.
#ifndef COSIM_SIMULATION_STEP_POOL_H
#define COSIM_SIMULATION_STEP_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace cosim {

class StepPool {
  public:
    // A task: called as task(context, worker). It must not throw.
    using Task = void (*)(void* context, unsigned worker);

    explicit StepPool(unsigned workers);
    ~StepPool();
    StepPool(const StepPool&) = delete;
    StepPool& operator=(const StepPool&) = delete;

    unsigned workers() const { return workers_; }

    // Runs the task on every worker and returns when all are done.
    void runAll(Task task, void* context);
    // Runs the task on the one worker and returns when it is done.
    void runOn(unsigned worker, Task task, void* context);

  private:
    // Where a sleeping thread waits: a flag that says it may be asleep, read
    // by the thread that wakes it after it published what it waits for.
    struct Bed {
        std::mutex mutex;
        std::condition_variable signal;
        std::atomic<bool> asleep{false};
    };
    // A worker's task. The caller writes `task` and `context` only while
    // the worker is idle, then publishes them with a new `handed`; the
    // worker reads them after it saw that.
    struct alignas(64) Mailbox {
        std::atomic<std::uint64_t> handed{0};
        Task task = nullptr;
        void* context = nullptr;
        Bed bed;
    };

    // Spins, then sleeps in `bed`, until `ready()`.
    template <class Ready> static void await(Ready ready, Bed& bed);
    // Wakes the thread asleep in `bed`, if it is, after what it waits for
    // has been stored.
    static void wake(Bed& bed);

    // Ends every worker thread and waits for it.
    void stop();
    void serve(unsigned worker);
    void hand(unsigned worker, Task task, void* context);
    void waitForDone(unsigned expected);

    const unsigned workers_;
    std::unique_ptr<Mailbox[]> mailboxes_;
    std::vector<std::thread> threads_;
    // Tasks finished since the last hand-off, and where the caller sleeps.
    alignas(64) std::atomic<unsigned> finished_{0};
    Bed done_;
    std::atomic<bool> stopping_{false};
};

} // namespace cosim

#endif // COSIM_SIMULATION_STEP_POOL_H
