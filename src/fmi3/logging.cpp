/*
 * Formats printf-style messages into finished text for the importer's callback and names the
 * categories and states that appear in them. Both logMessage and refuseList go through send, which
 * filters, formats, escapes and delivers; refuseList also moves the session to the error state.
 */
#include "fmi3/logging.h"

#include <stdarg.h>
#include <stdio.h>

namespace hallblock::fmi3 {

namespace {

// Long enough for every message with a token or a category name of some
// hundred characters; a longer one is cut short.
constexpr size_t messageSize = 512;

void send(const Logger& logger, fmi3Status status, Category category, const char* format,
          va_list args) {
    // The enumerator's value is the index into enabled, so Category and categoryCount must change
    // together.
    const int index = static_cast<int>(category);
    if (logger.callback == nullptr || !logger.enabled[index]) {
        return;
    }
    char text[messageSize];
    vsnprintf(text, sizeof text, format, args);
    // Twice the size holds the worst case: 511 '#' become 1022 characters, and the terminator
    // makes 1023.
    char escaped[2 * messageSize];
    size_t out = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        escaped[out++] = *c;
        if (*c == '#') {
            escaped[out++] = '#';
        }
    }
    escaped[out] = '\0';
    logger.callback(logger.environment, status, categoryName(category), escaped);
}

} // namespace

const char* categoryName(Category category) {
    switch (category) {
    case Category::logStatusWarning:
        return "logStatusWarning";
    case Category::logStatusError:
        return "logStatusError";
    }
    return "";
}

const char* stateName(State state) {
    switch (state) {
    case State::instantiated:
        return "Instantiated";
    case State::initializationMode:
        return "InitializationMode";
    case State::stepMode:
        return "StepMode";
    case State::terminated:
        return "Terminated";
    case State::error:
        return "Terminated after an error";
    }
    return "";
}

void logMessage(const Logger& logger, fmi3Status status, Category category, const char* format,
                ...) {
    va_list args;
    va_start(args, format);
    send(logger, status, category, format, args);
    va_end(args);
}

fmi3Status refuseList(Session* session, const char* format, va_list args) {
    send(session->logger, fmi3Error, Category::logStatusError, format, args);
    // Set even when send returned early: a refusal ends the calling sequence whether or not the
    // importer takes messages.
    session->state = State::error;
    return fmi3Error;
}

} // namespace hallblock::fmi3
