#include "fmu_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fmu_binary.h"

namespace cosim {

namespace {

thread_local const MessageContext* currentRun = nullptr;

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

// Called from inside the FMU, so it must not throw: it formats into a stack
// buffer, or into a heap block when the message is long, and prints.
void logFmuMessage(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status,
                   fmi2String category, fmi2String message, ...) {
    const MessageContext* context =
        environment != nullptr ? static_cast<const MessageContext*>(environment) : currentRun;
    char small[1024];
    char* text = small;
    char* large = nullptr;
    if (message == nullptr) {
        std::snprintf(small, sizeof small, "(no message)");
    } else {
        va_list args;
        va_start(args, message);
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
        va_end(args);
    }
    std::size_t end = std::string_view(text).size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) {
        --end;
    }
    const bool named = context != nullptr && !context->run.empty();
    std::fprintf(stderr, "%s%s%s: %s [%s]: %.*s\n", named ? context->run.c_str() : "",
                 named ? ": " : "", orNull(instanceName), orNull(category), statusName(status),
                 static_cast<int>(end), text);
    std::free(large);
}

fmi2CallbackFunctions callbacksFor(MessageContext& context) {
    return {logFmuMessage, allocateMemory, freeMemory, nullptr, &context};
}

} // namespace cosim
