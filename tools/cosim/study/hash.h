// The fingerprint of a study, kept in DIR/.study so that --resume goes on
// only with the FMU, runs file, input files and options the study began with.
#ifndef COSIM_STUDY_HASH_H
#define COSIM_STUDY_HASH_H

#include <cstdint>
#include <string>
#include <string_view>

namespace cosim {

// 64-bit FNV-1a: offset basis 14695981039346656037, prime 1099511628211,
// each byte xor-ed in before the multiplication. It finds changed files, not
// forged ones; a study folder is the user's own.
class Fnv1a64 {
  public:
    Fnv1a64& add(std::string_view bytes);
    std::uint64_t value() const { return state_; }

  private:
    std::uint64_t state_ = 14695981039346656037ull;
};

// Sixteen lowercase hexadecimal digits.
std::string hex64(std::uint64_t value);

// The hash of `bytes` as hex64 gives it.
std::string hashText(std::string_view bytes);

} // namespace cosim

#endif // COSIM_STUDY_HASH_H
