// What the call-sequence targets of the FMI 2.0 and the FMI 3.0 library
// share: the check that stops on a broken promise, the comparison of bits,
// and the reading of the input front to back, where every read past the end
// gives zeros. Each target reads its own kinds of arguments on top of it.
#ifndef HALLBLOCK_FUZZ_FUZZ_SUPPORT_H
#define HALLBLOCK_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz_support {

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
