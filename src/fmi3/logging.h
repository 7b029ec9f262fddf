// Messages to the importer. FMI 3.0's logger takes finished text, so the
// library formats it first, into a buffer on the stack, and writes every '#'
// as "##" (a single '#' would start a variable reference).
#ifndef HALLBLOCK_FMI3_LOGGING_H
#define HALLBLOCK_FMI3_LOGGING_H

#include <stdarg.h>

#include "fmi3/session.h"

// MinGW's own printf, which prints like the C library of Linux, is checked as
// such; the Windows C runtime's would print infinities and exponents
// differently.
#if defined(__MINGW32__)
#define HALLBLOCK_PRINTF_FORMAT(formatIndex, firstArgument)                                        \
    __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#elif defined(__GNUC__)
#define HALLBLOCK_PRINTF_FORMAT(formatIndex, firstArgument)                                        \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define HALLBLOCK_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

namespace hallblock::fmi3 {

// The declared name of a category.
const char* categoryName(Category category);

// Sends the message if the importer gave a logger and enabled the category.
void logMessage(const Logger& logger, fmi3Status status, Category category, const char* format, ...)
    HALLBLOCK_PRINTF_FORMAT(4, 5);

// Reports an fmi3Error of the instance in logStatusError and leaves the
// instance in the error state, as FMI 3.0 has it; returns fmi3Error. The
// instance is a session or a library's record, which holds its session as
// `session`.
fmi3Status refuseList(Session* session, const char* format, va_list args);

inline Session* sessionIn(Session* session) {
    return session;
}
template <typename Record> Session* sessionIn(Record* record) {
    return &record->session;
}

template <typename Record>
fmi3Status refuse(Record* record, const char* format, ...) HALLBLOCK_PRINTF_FORMAT(2, 3);

template <typename Record> fmi3Status refuse(Record* record, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const fmi3Status status = refuseList(sessionIn(record), format, args);
    va_end(args);
    return status;
}

// A function the model does not offer: fmi3Error, and for an instance the
// message with the function's name and the error state.
fmi3Status refuseCall(fmi3Instance handle, const char* format, const char* function);

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_LOGGING_H
