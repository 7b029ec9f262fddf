// Numbers as the user and the model description write them, and as the
// output file writes them back.
#ifndef COSIM_BASE_NUMBERS_H
#define COSIM_BASE_NUMBERS_H

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace cosim {

// The whole text as a decimal or exponent number, with an optional sign;
// "inf" and "nan" are accepted as the C library spells them. Nothing else
// may surround the number.
std::optional<double> parseReal(std::string_view text);

// The whole text as a whole number in the range of the integer type, with
// an optional sign ('-' only for a signed type).
template <class Integer> std::optional<Integer> parseWhole(std::string_view text);

// A whole number in the range of a 32-bit fmi2Integer.
std::optional<std::int32_t> parseInteger(std::string_view text);

// A whole number in the range of a 64-bit integer.
std::optional<std::int64_t> parseInteger64(std::string_view text);

// "true", "false", "1" or "0".
std::optional<bool> parseBoolean(std::string_view text);

// An xs:double attribute of the model description: surrounding XML white
// space is allowed, and infinity and NaN are spelled INF, -INF and NaN.
std::optional<double> parseXmlReal(std::string_view text);

// The shortest text that reads back to the same double.
std::string formatReal(double value);

// The text without leading and trailing blanks, tabs and line breaks.
std::string_view trim(std::string_view text);

template <class Integer> std::optional<Integer> parseWhole(std::string_view text) {
    // from_chars takes no leading '+'; a sign before another sign is refused.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    Integer value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace cosim

#endif // COSIM_BASE_NUMBERS_H
