// The threads a system's components are called on: worker 0 is the calling
// thread, the others are started once and kept for the whole run. A task
// runs either on one worker, the caller waiting for it, or on every worker
// at once, each with its own number, the caller taking worker 0's part and
// waiting at the end for all (a barrier). Nothing is allocated per task, so
// that a communication step costs two hand-offs and no more.
#ifndef COSIM_SIMULATION_STEP_POOL_H
#define COSIM_SIMULATION_STEP_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
    void serve(unsigned worker);
    void dispatch(Task task, void* context, unsigned only, unsigned expected);
    void waitForDone(unsigned expected);

    const unsigned workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<unsigned> finished_{0};
    Task task_ = nullptr;
    void* context_ = nullptr;
    // The one worker that runs the task, or every one: `everyone`.
    unsigned only_ = 0;
    bool stopping_ = false;
    static constexpr unsigned everyone = ~0u;
};

} // namespace cosim

#endif // COSIM_SIMULATION_STEP_POOL_H
