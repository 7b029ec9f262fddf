/*
 * Turns the status an FMU function returned into a log line, a warning or a thrown Failure. The
 * header's inline checks let OK, which is 0, pass and come here for the rest: weightOf() sorts the
 * status, then report() or reportSet() words the message. A fatal status leaves fatal_ set, which
 * the header's free() reads before it frees an instance.
 */
#include "fmi/fmi_calls.h"

#include <cstdio>

#include "base/failure.h"
#include "base/numbers.h"

namespace cosim {

namespace {

// By the statuses' values, which FMI 1.0, 2.0 and 3.0 share (the pending
// status, 5, is FMI 1.0's and 2.0's alone): OK, warning, discard, error, fatal, pending.
constexpr StatusWeight weights[] = {StatusWeight::ok,      StatusWeight::warning,
                                    StatusWeight::failure, StatusWeight::failure,
                                    StatusWeight::fatal,   StatusWeight::failure};
// The table is indexed by the status's value, so a header that numbered the statuses otherwise
// must fail to compile rather than be weighed wrongly.
static_assert(fmi2OK == 0 && fmi2Warning == 1 && fmi2Discard == 2 && fmi2Error == 3 &&
              fmi2Fatal == 4 && fmi2Pending == 5);
static_assert(fmi1OK == 0 && fmi1Warning == 1 && fmi1Discard == 2 && fmi1Error == 3 &&
              fmi1Fatal == 4 && fmi1Pending == 5);
static_assert(fmi3OK == 0 && fmi3Warning == 1 && fmi3Discard == 2 && fmi3Error == 3 &&
              fmi3Fatal == 4);

StatusWeight weightOfValue(int status) {
    // A value outside the table, say 7 or -1, counts as a failure, so a status no standard defines
    // still stops the run.
    return status >= 0 && status < 6 ? weights[status] : StatusWeight::failure;
}

} // namespace

StatusWeight weightOf(fmi1Status status) {
    return weightOfValue(static_cast<int>(status));
}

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

template <class Status>
void FmiCalls::arrayChecked(Status status, const ArrayCall& call, const double values[],
                            std::size_t n) {
    // Logged before the check, since check() may throw and the line of the failing call would then
    // be lost.
    if (logCalls_) {
        const std::string size = std::string(call.count) + "=" + std::to_string(n);
        const std::string list = std::string(call.array) + "=" +
                                 listOf(values, n, [](double v) { return formatReal(v); });
        // An array given to the FMU stands among the arguments, one it filled after them: with n =
        // 2, "f(x={a, b}, nx=2)" against "f(nx=2) x={a, b}".
        logLine(call.input ? std::string(call.function) + "(" + list + ", " + size + ")"
                           : std::string(call.function) + "(" + size + ") " + list,
                statusName(status));
    }
    check(status, call.function);
}

void FmiCalls::checkArray(fmi1Status status, const ArrayCall& call, const double values[],
                          std::size_t n) {
    arrayChecked(status, call, values, n);
}

void FmiCalls::checkArray(fmi2Status status, const ArrayCall& call, const double values[],
                          std::size_t n) {
    arrayChecked(status, call, values, n);
}

void FmiCalls::checkArray(fmi3Status status, const ArrayCall& call, const double values[],
                          std::size_t n) {
    arrayChecked(status, call, values, n);
}

void FmiCalls::report(StatusWeight weight, const char* function, const char* status) {
    const std::string report = std::string(function) + " returned " + status;
    if (weight == StatusWeight::warning) {
        std::fprintf(stderr, "cosim: warning: %s\n", report.c_str());
        return;
    }
    if (weight == StatusWeight::fatal) {
        // Both steps come before the throw, so that cleanup run while the Failure unwinds already
        // finds fatal_ set.
        fatal_ = true;
        library_.keepLoaded();
    }
    throw Failure(report);
}

void FmiCalls::reportSet(StatusWeight weight, const char* function, const char* status,
                         const std::vector<Variable>& variables, const std::vector<std::size_t>& at,
                         std::uint64_t errorsBefore) {
    std::string names;
    // Three variables read "'a', 'b' and 'c'", two "'a' and 'b'"; k == 0 is tested first, so a
    // lone name gets no "and".
    for (std::size_t k = 0; k < at.size(); ++k) {
        names += (k == 0               ? "'"
                  : k + 1 == at.size() ? " and '"
                                       : ", '") +
                 variables[at[k]].name + "'";
    }
    std::string message = "cannot set " + names + ": " + function + " returned " + status;
    // An unchanged count means the FMU sent no error message during this call, and the latest text
    // would belong to an earlier one. Count and text are kept per thread, so errorsBefore must be
    // read on the thread that makes the call.
    if (fmuErrorCount() != errorsBefore) {
        message += ": " + latestFmuError();
    }
    if (weight == StatusWeight::fatal) {
        fatal_ = true;
        library_.keepLoaded();
    }
    throw Failure(message);
}

} // namespace cosim
