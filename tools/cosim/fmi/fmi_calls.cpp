/*
 * Reduces a status of either FMI version to one weight and acts on it: a warning is printed and
 * the run goes on, while a failure or fatal status leaves by exception. The call log's lines go to
 * stderr from here too.
 */
#include "fmi/fmi_calls.h"

#include <cstdio>

#include "base/failure.h"

namespace cosim {

namespace {

// By the statuses' values, which FMI 2.0 and 3.0 share (fmi2Pending, 5, is
// FMI 2.0's alone): OK, warning, discard, error, fatal, pending.
constexpr StatusWeight weights[] = {StatusWeight::ok,      StatusWeight::warning,
                                    StatusWeight::failure, StatusWeight::failure,
                                    StatusWeight::fatal,   StatusWeight::failure};
static_assert(fmi2OK == 0 && fmi2Warning == 1 && fmi2Discard == 2 && fmi2Error == 3 &&
              fmi2Fatal == 4 && fmi2Pending == 5);
static_assert(fmi3OK == 0 && fmi3Warning == 1 && fmi3Discard == 2 && fmi3Error == 3 &&
              fmi3Fatal == 4);

// The range test keeps a value no standard defines from indexing past the table: 4 gives fatal,
// while 7 or -1 counts as a failure.
StatusWeight weightOfValue(int status) {
    return status >= 0 && status < 6 ? weights[status] : StatusWeight::failure;
}

} // namespace

StatusWeight weightOf(fmi2Status status) {
    return weightOfValue(static_cast<int>(status));
}

StatusWeight weightOf(fmi3Status status) {
    return weightOfValue(static_cast<int>(status));
}

void FmiCalls::note(const char* function) const {
    if (logCalls_) {
        std::fprintf(stderr, "%s()\n", function);
    }
}

void FmiCalls::logLine(const std::string& call, const char* status) const {
    std::fprintf(stderr, "%s -> %s\n", call.c_str(), status);
}

void FmiCalls::report(StatusWeight weight, const char* function, const char* status) {
    const std::string report = std::string(function) + " returned " + status;
    if (weight == StatusWeight::warning) {
        std::fprintf(stderr, "cosim: warning: %s\n", report.c_str());
        return;
    }
    // Both steps must precede the throw: free() skips the instance only if fatal_ is already set
    // when unwinding or later cleanup reaches it.
    if (weight == StatusWeight::fatal) {
        fatal_ = true;
        library_.keepLoaded();
    }
    throw Failure(report);
}

} // namespace cosim
