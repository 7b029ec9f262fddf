// The texts both libraries send for the same refusal, written once. The FMI
// 2.0 library ends the two refusals of a step with a line end, as its logger
// passes the format on; FMI 3.0's logger takes text without one.
#ifndef HALLBLOCK_SHARED_MESSAGES_H
#define HALLBLOCK_SHARED_MESSAGES_H

#include <stddef.h>

namespace hallblock::shared {

constexpr char missingInstanceName[] = "Missing instance name.";
constexpr char modelExchange[] = "FMU can only be used for Co-Simulation, not for Model Exchange";
constexpr char stopTime[] = "Exceeded model finish time: %g > %g";
constexpr char unreachable[] = "Unreachable communication interval end: %g from model time %g";

// A text with a line end after it.
template <size_t size> struct Line { char text[size + 1]; };

template <size_t size> constexpr Line<size> withLineEnd(const char (&text)[size]) {
    Line<size> line{};
    for (size_t i = 0; i + 1 < size; ++i) {
        line.text[i] = text[i];
    }
    line.text[size - 1] = '\n';
    line.text[size] = '\0';
    return line;
}

} // namespace hallblock::shared

#endif // HALLBLOCK_SHARED_MESSAGES_H
