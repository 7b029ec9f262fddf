/*
 * Writes progress to standard error at limited intervals; show may be called often, as it drops
 * calls that come too early.
 */
#include "study/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace cosim {

StudyProgress::StudyProgress(std::size_t total)
    : total_(total), terminal_(isatty(STDERR_FILENO) == 1), began_(Clock::now()), last_(began_) {}

void StudyProgress::show(std::size_t done, std::size_t failed, bool final) {
    const Clock::time_point now = Clock::now();
    const auto every = terminal_ ? std::chrono::milliseconds(200) : std::chrono::seconds(30);
    // last_ starts equal to began_, so a log gets its first line only after 30 seconds.
    if (!final && (now - began_ < std::chrono::seconds(1) || now - last_ < every)) {
        return;
    }
    if (final && !shown_) {
        return;
    }
    last_ = now;
    shown_ = true;
    const double elapsed = std::chrono::duration<double>(now - began_).count();
    std::string left = "?";
    if (done > 0) {
        // The average time per finished run is applied to the rest: 10 of 40 done in 20 s leaves
        // 60 s. `done` must not exceed total_, or the unsigned difference wraps.
        const double seconds =
            elapsed / static_cast<double>(done) * static_cast<double>(total_ - done);
        char text[32];
        std::snprintf(text, sizeof text, "%.0f s", seconds);
        left = text;
    }
    // The trailing spaces cover the end of a longer line drawn before.
    std::fprintf(stderr, "%scosim: %zu of %zu runs done, %zu failed, about %s left%s",
                 terminal_ ? "\r" : "", done, total_, failed, left.c_str(),
                 terminal_ && !final ? "   " : "\n");
    std::fflush(stderr);
}

} // namespace cosim
