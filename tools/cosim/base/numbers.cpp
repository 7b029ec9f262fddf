/*
 * Converts between text and numbers independently of the locale, through from_chars and to_chars.
 * The parsers give an empty optional for text they cannot use as a whole, so callers need no
 * exception handling. parseXmlReal() trims and handles the XML spellings itself, then leaves the
 * digits to parseReal().
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace cosim {

namespace {

// from_chars takes no leading '+'; a sign before another sign is refused.
std::string_view withoutPlus(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

std::optional<double> parseReal(std::string_view text) {
    text = withoutPlus(text);
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Refuses trailing text as in "1.5x", and values out of range such as "1e999".
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> parseInteger(std::string_view text) {
    // The type sets the range: "2147483648" is refused here but accepted by parseInteger64().
    return parseWhole<std::int32_t>(text);
}

std::optional<std::int64_t> parseInteger64(std::string_view text) {
    return parseWhole<std::int64_t>(text);
}

std::optional<bool> parseBoolean(std::string_view text) {
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    return std::nullopt;
}

std::optional<double> parseXmlReal(std::string_view text) {
    text = trim(text);
    if (text == "INF" || text == "+INF") {
        return std::numeric_limits<double>::infinity();
    }
    if (text == "-INF") {
        return -std::numeric_limits<double>::infinity();
    }
    if (text == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The C library's own spellings are no xs:double.
    for (char c : text) {
        // No decimal number contains these letters, while the 'e' of an exponent passes.
        if (c == 'i' || c == 'I' || c == 'n' || c == 'N') {
            return std::nullopt;
        }
    }
    return parseReal(text);
}

std::string formatReal(double value) {
    char text[32];
    // Without a precision, to_chars writes the shortest exact form, 0.1 as "0.1". It adds no
    // terminator, so ptr marks the end.
    const auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc{}) {
        return "nan"; // unreachable: 32 characters hold every double
    }
    return std::string(text, ptr);
}

std::string_view trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(blanks);
    // For " 1.5\n" first is 1 and last is 3, which gives three characters. The view still points
    // into the caller's text.
    return text.substr(first, last - first + 1);
}

} // namespace cosim
