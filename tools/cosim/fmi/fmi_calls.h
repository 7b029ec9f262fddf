// What every FMI call of an instance goes through, in either FMI version:
// the line of the call log (--log-fmi-calls) and the status check. Every
// status but OK is reported with the function that returned it; a warning
// lets the run go on, anything worse throws Failure, and a fatal status also
// keeps the library loaded and the instance unfreed, since the standard
// allows no further call.
#ifndef COSIM_FMI_FMI_CALLS_H
#define COSIM_FMI_FMI_CALLS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fmi/fmu_log.h"
#include "fmi/shared_library.h"

namespace cosim {

// How much a status weighs on the run.
enum class StatusWeight { ok, warning, failure, fatal };
StatusWeight weightOf(fmi1Status status);
StatusWeight weightOf(fmi2Status status);
StatusWeight weightOf(fmi3Status status);

class FmiCalls {
  public:
    FmiCalls(const SharedLibrary& library, bool logCalls)
        : library_(library), logCalls_(logCalls) {}

    bool logged() const { return logCalls_; }
    // Neither logged nor other than OK (0 in both versions): the common
    // case of a call, told with one test.
    template <class Status> bool quiet(Status status) const {
        return (static_cast<unsigned>(status) | static_cast<unsigned>(logCalls_)) == 0;
    }
    // Whether the FMU reported a fatal error: then the instance is not freed.
    bool fatal() const { return fatal_; }

    // "<call> -> <status>" on stderr when the calls are logged.
    template <class Status> void log(const std::string& call, Status status) const {
        if (logCalls_) {
            logLine(call, statusName(status));
        }
    }

    // OK, 0 in every version, passes with one test.
    template <class Status> void check(Status status, const char* function) {
        if (static_cast<int>(status) == 0) {
            return;
        }
        report(weightOf(status), function, statusName(status));
    }

    // check() for a call that sets the variables at `at` of `variables`:
    // a refusal names them, and the latest error message the FMU sent
    // after fmuErrorCount() was `errorsBefore`.
    template <class Status>
    void checkSet(Status status, const char* function, const std::vector<Variable>& variables,
                  const std::vector<std::size_t>& at, std::uint64_t errorsBefore) {
        if (static_cast<int>(status) == 0) {
            return;
        }
        const StatusWeight weight = weightOf(status);
        if (weight == StatusWeight::warning) {
            report(weight, function, statusName(status));
        } else {
            reportSet(weight, function, statusName(status), variables, at, errorsBefore);
        }
    }

    // A Model Exchange call that hands the FMU an array of floats (states)
    // or has it fill one (derivatives, event indicators), after it returned
    // `status`: its line, the array in it, and its check. Out of line, as
    // the calls of every solver step come here only when logged or not OK.
    struct ArrayCall {
        const char* function;
        const char* array; // the parameter's name
        const char* count; // the size parameter's name
        bool input;        // the FMU is given the array, or fills it
    };
    void checkArray(fmi1Status status, const ArrayCall& call, const double values[], std::size_t n);
    void checkArray(fmi2Status status, const ArrayCall& call, const double values[], std::size_t n);
    void checkArray(fmi3Status status, const ArrayCall& call, const double values[], std::size_t n);

    // A call that takes the instance alone (fmi2Terminate, fmi3Terminate,
    // ...), its line and its check; `name` is the function's.
    template <class Function, class Instance>
    void plain(Function* function, Instance instance, const char* name) {
        const auto status = function(instance);
        log(std::string(name) + "()", status);
        check(status, name);
    }
    // Frees the instance, if there is one, unless the FMU reported a fatal
    // error.
    template <class Free, class Instance>
    void free(Free* function, Instance instance, const char* name) const {
        if (instance != nullptr && !fatal_) {
            function(instance);
            note(name);
        }
    }

  private:
    void logLine(const std::string& call, const char* status) const;
    template <class Status>
    void arrayChecked(Status status, const ArrayCall& call, const double values[], std::size_t n);
    // "<function>()", a call without a status, when the calls are logged.
    void note(const char* function) const;
    void report(StatusWeight weight, const char* function, const char* status);
    [[noreturn]] void reportSet(StatusWeight weight, const char* function, const char* status,
                                const std::vector<Variable>& variables,
                                const std::vector<std::size_t>& at, std::uint64_t errorsBefore);

    const SharedLibrary& library_;
    bool logCalls_;
    bool fatal_ = false;
};

// The pieces of a logged call.
inline const char* orNull(const char* text) {
    return text != nullptr ? text : "(null)";
}

inline std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// "{a, b, c}", each value as `format` writes it.
template <class T, class Format> std::string listOf(const T* values, std::size_t n, Format format) {
    std::string text = "{";
    for (std::size_t i = 0; i < n; ++i) {
        text += (i == 0 ? "" : ", ") + format(values[i]);
    }
    return text + "}";
}

} // namespace cosim

#endif // COSIM_FMI_FMI_CALLS_H
