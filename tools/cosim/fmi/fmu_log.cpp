#include "fmi/fmu_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace cosim {

// By the statuses' values, as the standards number them.
const char* statusName(fmi2Status status) {
    constexpr const char* names[] = {"fmi2OK",    "fmi2Warning", "fmi2Discard",
                                     "fmi2Error", "fmi2Fatal",   "fmi2Pending"};
    const auto value = static_cast<unsigned>(status);
    return value < std::size(names) ? names[value] : "an unknown status";
}

const char* statusName(fmi1Status status) {
    constexpr const char* names[] = {"fmiOK",    "fmiWarning", "fmiDiscard",
                                     "fmiError", "fmiFatal",   "fmiPending"};
    const auto value = static_cast<unsigned>(status);
    return value < std::size(names) ? names[value] : "an unknown status";
}

const char* statusName(fmi3Status status) {
    constexpr const char* names[] = {"fmi3OK", "fmi3Warning", "fmi3Discard", "fmi3Error",
                                     "fmi3Fatal"};
    const auto value = static_cast<unsigned>(status);
    return value < std::size(names) ? names[value] : "an unknown status";
}

void say(const std::string& run, const char* kind, const std::string& text) {
    std::fprintf(stderr, "cosim: %s%s%s%s\n", run.c_str(), run.empty() ? "" : ": ", kind,
                 text.c_str());
}

namespace {

thread_local const MessageContext* currentRun = nullptr;
thread_local std::string latestError;

// Keeps the text of an error message; nothing may be thrown through the
// FMU's frames.
void noteError(const char* text, std::size_t size) noexcept {
    ++fmuErrorCounter();
    try {
        latestError.assign(text, size);
    } catch (...) {
        latestError.clear();
    }
}

const char* orNull(const char* text) {
    return text != nullptr ? text : "(null)";
}

// The standard asks for zero-filled blocks, as calloc gives; a request for
// nothing still gets a block of its own.
void* allocateMemory(std::size_t nobj, std::size_t size) {
    return std::calloc(nobj == 0 ? 1 : nobj, size == 0 ? 1 : size);
}

void freeMemory(void* obj) {
    std::free(obj);
}

} // namespace

CurrentRun::CurrentRun(const MessageContext& context) : previous_(currentRun) {
    currentRun = &context;
}

CurrentRun::~CurrentRun() {
    currentRun = previous_;
}

namespace {

// A message of an FMI 1.0 or 2.0 FMU, printf-style, of the run `context`
// (nullptr: none known). Called from inside the FMU, so it must not throw: it
// formats into a stack buffer, or into a heap block when the message is long,
// and prints. The statuses of both versions have the same values.
void printFmuMessage(const MessageContext* context, const char* instanceName, int status,
                     const char* statusText, const char* category, const char* message,
                     va_list args) {
    // Without debug logging only what may matter to the results is shown,
    // whatever an FMU sends with loggingOn false.
    const bool matters = status != fmi2OK && status != fmi2Pending;
    if (context != nullptr && !context->debugLogging && !matters) {
        return;
    }
    char small[1024];
    char* text = small;
    char* large = nullptr;
    if (message == nullptr) {
        std::snprintf(small, sizeof small, "(no message)");
    } else {
        va_list again;
        va_copy(again, args);
        const int length = std::vsnprintf(small, sizeof small, message, args);
        if (length >= static_cast<int>(sizeof small)) {
            large = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
            if (large != nullptr) {
                std::vsnprintf(large, static_cast<std::size_t>(length) + 1, message, again);
                text = large;
            }
        } else if (length < 0) {
            std::snprintf(small, sizeof small, "%s", message);
        }
        va_end(again);
    }
    std::size_t end = std::string_view(text).size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) {
        --end;
    }
    const bool named = context != nullptr && !context->run.empty();
    std::fprintf(stderr, "%s%s%s: %s [%s]: %.*s\n", named ? context->run.c_str() : "",
                 named ? ": " : "", orNull(instanceName), orNull(category), statusText,
                 static_cast<int>(end), text);
    const bool error = status == fmi2Error || status == fmi2Fatal;
    if (error) {
        noteError(text, end);
    }
    if (context != nullptr && context->lastError != nullptr && error) {
        try {
            context->lastError->assign(text, end);
        } catch (...) { // nothing may be thrown through the FMU's frames
        }
    }
    std::free(large);
}

} // namespace

void logFmuMessage(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status,
                   fmi2String category, fmi2String message, ...) {
    // The thread's run first: an FMU need not hand back the environment it
    // was given (hallblock's refusals carry none).
    const MessageContext* context =
        currentRun != nullptr ? currentRun : static_cast<const MessageContext*>(environment);
    va_list args;
    va_start(args, message);
    printFmuMessage(context, instanceName, status, statusName(status), category, message, args);
    va_end(args);
}

void logFmu1Message(fmi1Component, fmi1String instanceName, fmi1Status status, fmi1String category,
                    fmi1String message, ...) {
    va_list args;
    va_start(args, message);
    printFmuMessage(currentRun, instanceName, status, statusName(status), category, message, args);
    va_end(args);
}

namespace {

// The message with "##" as '#' and "#vr#" as the variable's name; a '#'
// that starts neither is kept.
std::string decodeFmi3Message(const char* message, const ModelDescription* description) {
    std::string text;
    for (const char* c = message; *c != '\0'; ++c) {
        if (*c != '#') {
            text += *c;
            continue;
        }
        if (c[1] == '#') {
            text += '#';
            ++c;
            continue;
        }
        const char* end = c + 1;
        fmi2ValueReference vr = 0;
        bool digits = false;
        while (*end >= '0' && *end <= '9' && vr < 429496729u) {
            vr = vr * 10 + static_cast<fmi2ValueReference>(*end - '0');
            digits = true;
            ++end;
        }
        const Variable* named = nullptr;
        if (digits && *end == '#' && description != nullptr) {
            for (const Variable& variable : description->variables) {
                if (variable.valueReference == vr) {
                    named = &variable;
                    break;
                }
            }
        }
        if (named == nullptr) {
            text += '#';
            continue;
        }
        text += named->name;
        c = end;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

} // namespace

// Called from inside the FMU, so it must not throw: a message that cannot be
// decoded for want of memory is printed as it came.
void logFmu3Message(fmi3InstanceEnvironment environment, fmi3Status status, fmi3String category,
                    fmi3String message) noexcept {
    const MessageContext* context =
        environment != nullptr ? static_cast<const MessageContext*>(environment) : currentRun;
    if (status == fmi3OK && (context == nullptr || !context->debugLogging)) {
        return;
    }
    const char* text = message != nullptr ? message : "(no message)";
    std::string decoded;
    try {
        decoded = decodeFmi3Message(text, context != nullptr ? context->description : nullptr);
        text = decoded.c_str();
    } catch (...) {
    }
    const bool named = context != nullptr && !context->run.empty();
    const std::string_view instance =
        context != nullptr ? std::string_view(context->instanceName) : std::string_view();
    std::fprintf(stderr, "%s%s%.*s%s%s [%s]: %s\n", named ? context->run.c_str() : "",
                 named ? ": " : "", static_cast<int>(instance.size()), instance.data(),
                 category != nullptr ? ": " : "", category != nullptr ? category : "",
                 statusName(status), text);
    if (status == fmi3Error || status == fmi3Fatal) {
        noteError(text, std::strlen(text));
    }
    if (context != nullptr && context->lastError != nullptr &&
        (status == fmi3Error || status == fmi3Fatal)) {
        try {
            context->lastError->assign(text);
        } catch (...) { // nothing may be thrown through the FMU's frames
        }
    }
}

const std::string& latestFmuError() {
    return latestError;
}

fmi2CallbackFunctions callbacksFor(MessageContext& context) {
    return {logFmuMessage, allocateMemory, freeMemory, nullptr, &context};
}

fmi1MECallbackFunctions fmi1ModelCallbacks() {
    return {logFmu1Message, allocateMemory, freeMemory};
}

fmi1CSCallbackFunctions fmi1SlaveCallbacks() {
    return {logFmu1Message, allocateMemory, freeMemory, nullptr};
}

} // namespace cosim
