// Numbers as the user and the model description write them, and as the
// output file writes them back.
#ifndef COSIM_BASE_NUMBERS_H
#define COSIM_BASE_NUMBERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cosim {

// The whole text as a decimal or exponent number, with an optional sign;
// "inf" and "nan" are accepted as the C library spells them. Nothing else
// may surround the number.
std::optional<double> parseReal(std::string_view text);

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

} // namespace cosim

#endif // COSIM_BASE_NUMBERS_H
