// What the call-sequence targets of the FMI 2.0 and the FMI 3.0 library
// share: the bounds of one input, the check that stops on a broken promise,
// the comparison of bits, and the reading of the input front to back, where every read past the end
// gives zeros. Each target reads its own kinds of arguments on top of it.
#ifndef HALLBLOCK_FUZZ_FUZZ_SUPPORT_H
#define HALLBLOCK_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz_support {

// The operations one input runs at the most, and the integration steps they
// may ask for in all: enough for the stop time, the clock's rounding and many
// calls, small enough to keep every input quick.
constexpr int maxOperations = 256;
constexpr double stepBudget = 20000.0;

inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

inline bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class ByteReader {
  public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return position_ >= size_; }

    std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

} // namespace fuzz_support

#endif // HALLBLOCK_FUZZ_FUZZ_SUPPORT_H
