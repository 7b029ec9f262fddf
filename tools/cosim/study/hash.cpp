/*
 * Hashes bytes into a running state, so adding "a" and then "b" equals adding "ab", and callers
 * must add separators where boundaries matter.
 */
#include "study/hash.h"

namespace cosim {

Fnv1a64& Fnv1a64::add(std::string_view bytes) {
    std::uint64_t state = state_;
    for (char c : bytes) {
        // Without the cast, a negative char would be sign-extended and change the upper bits too.
        state ^= static_cast<unsigned char>(c);
        state *= 1099511628211ull;
    }
    state_ = state;
    return *this;
}

std::string hex64(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

std::string hashText(std::string_view bytes) {
    return hex64(Fnv1a64().add(bytes).value());
}

} // namespace cosim
