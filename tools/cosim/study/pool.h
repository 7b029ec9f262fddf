// The threads a study runs its rows on.
#ifndef COSIM_STUDY_POOL_H
#define COSIM_STUDY_POOL_H

#include <atomic>
#include <cstddef>
#include <functional>

namespace cosim {

// The processors this process may run on, at least 1.
std::size_t usableProcessors();

// Calls `work(k)` for each k from 0 to `count` - 1, on up to `threads`
// threads, each k once, in order of k as threads come free. Once `stop` is
// set no new k starts; those in flight finish. The calling thread calls
// `watch` about every 100 ms while it waits, and once more at the end.
void runOnThreads(std::size_t count, std::size_t threads,
                  const std::function<void(std::size_t)>& work, const std::atomic<int>& stop,
                  const std::function<void(bool last)>& watch);

} // namespace cosim

#endif // COSIM_STUDY_POOL_H
