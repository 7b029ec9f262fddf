// A fingerprint of the variable table, computed by the compiler, and the GUID
// made from it: any change to a variable (its name, reference, kind, start
// value, unit or description) gives the model another GUID, so a model
// description and a library of different tables never accept each other.
#ifndef HALLBLOCK_SHARED_FINGERPRINT_H
#define HALLBLOCK_SHARED_FINGERPRINT_H

#include <cstdint>

#include "model/variables.h"

namespace hallblock::fingerprint {

// FNV-1a, 64 bits: simple enough to run at compile time, and any change to
// the bytes changes the result with overwhelming likelihood.
struct Fnv1a {
    std::uint64_t state;

    constexpr void byte(std::uint8_t b) {
        state ^= b;
        state *= 0x100000001b3u;
    }
    constexpr void number(std::uint64_t n) {
        for (int shift = 0; shift < 64; shift += 8) {
            byte(static_cast<std::uint8_t>(n >> shift));
        }
    }
    // The text and its end, so that "ab" + "c" and "a" + "bc" differ.
    constexpr void text(const char* s) {
        for (; *s != '\0'; ++s) {
            byte(static_cast<std::uint8_t>(*s));
        }
        byte(0);
    }
};

constexpr std::uint64_t fnv1aOffsetBasis = 0xcbf29ce484222325u;

// The IEEE 754 bits of a finite double, found from its value alone, since a
// constant expression cannot look at the bytes. Exact for zero and the normal
// numbers, which is every start value; zero counts as +0.
constexpr std::uint64_t doubleBits(double x) {
    if (x == 0.0) {
        return 0;
    }
    const std::uint64_t sign = x < 0.0 ? 1 : 0;
    double m = x < 0.0 ? -x : x;
    int exponent = 0;
    while (m >= 2.0) {
        m /= 2.0;
        ++exponent;
    }
    while (m < 1.0) {
        m *= 2.0;
        --exponent;
    }
    const auto fraction = static_cast<std::uint64_t>((m - 1.0) * 4503599627370496.0); // 2^52
    return sign << 63 | static_cast<std::uint64_t>(exponent + 1023) << 52 | fraction;
}

// Everything the table says about each variable, in table order, taken twice
// with different seeds for 128 bits.
template <std::size_t N> constexpr Fnv1a tableHash(const Variable (&table)[N], std::uint64_t seed) {
    Fnv1a h{fnv1aOffsetBasis};
    h.number(seed);
    h.number(N);
    for (const Variable& v : table) {
        h.text(v.name);
        h.number(v.valueReference);
        h.number(static_cast<std::uint64_t>(v.causality));
        h.number(static_cast<std::uint64_t>(v.variability));
        h.number(static_cast<std::uint64_t>(v.initial));
        h.number(doubleBits(v.start));
        h.number(v.setAtSetup ? 1 : 0);
        h.text(v.unit);
        h.number(v.relativeQuantity ? 1 : 0);
        h.text(v.description);
    }
    return h;
}

// "{xxxxxxxx-xxxx-8xxx-yxxx-xxxxxxxxxxxx}", lower-case: a UUID of version 8
// (made by its own rule) and of the standard variant.
struct Guid {
    char text[39];
};

template <std::size_t N> constexpr Guid guidOf(const Variable (&table)[N]) {
    const std::uint64_t high = tableHash(table, 1).state;
    const std::uint64_t low = tableHash(table, 2).state;
    std::uint8_t bytes[16] = {};
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x80);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    constexpr char digits[] = "0123456789abcdef";
    Guid guid{};
    int at = 0;
    guid.text[at++] = '{';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            guid.text[at++] = '-';
        }
        guid.text[at++] = digits[bytes[i] >> 4];
        guid.text[at++] = digits[bytes[i] & 0x0f];
    }
    guid.text[at++] = '}';
    guid.text[at] = '\0';
    return guid;
}

} // namespace hallblock::fingerprint

#endif // HALLBLOCK_SHARED_FINGERPRINT_H
