// A study's progress on standard error: runs done, runs failed and an
// estimate of the time left, redrawn in place on a terminal and written as a
// line now and then otherwise (a batch job's log).
#ifndef COSIM_STUDY_PROGRESS_H
#define COSIM_STUDY_PROGRESS_H

#include <chrono>
#include <cstddef>

namespace cosim {

class StudyProgress {
  public:
    explicit StudyProgress(std::size_t total);

    // `final` once at the end: ends the line if one was shown.
    void show(std::size_t done, std::size_t failed, bool final);

  private:
    using Clock = std::chrono::steady_clock;
    std::size_t total_;
    bool terminal_;
    bool shown_ = false;
    Clock::time_point began_, last_;
};

} // namespace cosim

#endif // COSIM_STUDY_PROGRESS_H
