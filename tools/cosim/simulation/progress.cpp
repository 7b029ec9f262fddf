/*
 * Redraws one status line in place on standard error, at a limited rate, and blanks it when the
 * object is destroyed.
 */
#include "simulation/progress.h"

#include <unistd.h>

#include <cstdio>

namespace cosim {

namespace {

constexpr auto quietFor = std::chrono::seconds(1);
constexpr auto redrawEvery = std::chrono::milliseconds(200);

} // namespace

Progress::Progress(double start, double stop)
    : start_(start), stop_(stop), terminal_(isatty(STDERR_FILENO) == 1), began_(Clock::now()),
      last_(began_) {}

Progress::~Progress() {
    if (shown_) {
        std::fprintf(stderr, "\r%60s\r", "");
    }
}

void Progress::update(double time) {
    if (!terminal_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - began_ < quietFor || now - last_ < redrawEvery) {
        return;
    }
    last_ = now;
    shown_ = true;
    // An empty or reversed span counts as complete, which avoids dividing by zero; from 2 to 10,
    // time 4 gives 0.25, shown as 25%.
    const double share = stop_ > start_ ? (time - start_) / (stop_ - start_) : 1.0;
    std::fprintf(stderr, "\rcosim: %3.0f%%  time %g of %g", 100.0 * share, time, stop_);
    std::fflush(stderr);
}

} // namespace cosim
