// A progress line on standard error for runs that take more than a moment,
// shown only when standard error is a terminal.
#ifndef COSIM_SIMULATION_PROGRESS_H
#define COSIM_SIMULATION_PROGRESS_H

#include <chrono>

namespace cosim {

class Progress {
  public:
    Progress(double start, double stop);
    ~Progress(); // clears the line
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(double time);

  private:
    using Clock = std::chrono::steady_clock;
    double start_, stop_;
    bool terminal_;
    bool shown_ = false;
    Clock::time_point began_;
    Clock::time_point last_;
};

} // namespace cosim

#endif // COSIM_SIMULATION_PROGRESS_H
