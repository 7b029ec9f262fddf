// The Windows check compares rows written by importer::hex with the reference
// file, which glibc's printf("%a") wrote; here, where glibc is at hand, the
// two are held against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "importer.h"

namespace {

std::string glibcHex(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

double fromBits(std::uint64_t bits) {
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

TEST(HexFormatTest, WritesWhatGlibcWrites) {
    using limits = std::numeric_limits<double>;
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.5,
                             0.1,
                             0.35,
                             87725000.0,
                             limits::max(),
                             limits::min(),
                             limits::denorm_min(),
                             -limits::denorm_min() * 12345,
                             std::nextafter(limits::min(), 0.0),
                             limits::infinity(),
                             -limits::infinity(),
                             limits::quiet_NaN(),
                             -limits::quiet_NaN()};
    for (double x : values) {
        EXPECT_EQ(importer::hex(x), glibcHex(x));
    }
    // Every exponent and sign with random fractions.
    std::mt19937_64 random(20240617);
    for (int i = 0; i < 100000; ++i) {
        const double x = fromBits(random());
        ASSERT_EQ(importer::hex(x), glibcHex(x)) << i;
    }
}

} // namespace
