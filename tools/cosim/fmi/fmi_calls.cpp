#include "fmi/fmi_calls.h"

#include <cstdio>

#include "base/failure.h"

namespace cosim {

StatusWeight weightOf(fmi2Status status) {
    switch (status) {
    case fmi2OK:
        return StatusWeight::ok;
    case fmi2Warning:
        return StatusWeight::warning;
    case fmi2Discard:
    case fmi2Error:
    case fmi2Pending:
        return StatusWeight::failure;
    case fmi2Fatal:
        return StatusWeight::fatal;
    }
    return StatusWeight::failure;
}

StatusWeight weightOf(fmi3Status status) {
    switch (status) {
    case fmi3OK:
        return StatusWeight::ok;
    case fmi3Warning:
        return StatusWeight::warning;
    case fmi3Discard:
    case fmi3Error:
        return StatusWeight::failure;
    case fmi3Fatal:
        return StatusWeight::fatal;
    }
    return StatusWeight::failure;
}

void FmiCalls::note(const char* line) const {
    if (logCalls_) {
        std::fprintf(stderr, "%s\n", line);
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
    if (weight == StatusWeight::fatal) {
        fatal_ = true;
        library_.keepLoaded();
    }
    throw Failure(report);
}

} // namespace cosim
