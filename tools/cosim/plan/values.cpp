/*
 * Reads text into a typed Value, and tells whether a double is a value of a variable's type.
 * COSIM_NUMBER_TYPES expands inside the switches of parseValue and whyNotAValue, which pick a
 * template instance by the variable's type: C is the type held in the Value, R the type whose
 * range counts. Floating-point text goes on from parseNumber to outsideRange, so text and doubles
 * meet the same limits, while integer text is parsed straight into R. Bad input comes back as a
 * message, not as an exception thrown here.
 */
#include "plan/values.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

#include "base/numbers.h"

namespace cosim {

namespace {

// "an Int8 (-128 to 127)"; the 32-bit integer keeps the name FMI 2.0 users
// know it by.
template <class R> std::string describeRange(const char* name) {
    if constexpr (std::is_same_v<R, std::int32_t>) {
        return "a 32-bit integer";
    } else {
        const std::string text(name);
        const bool vowel = text.find_first_of("AEIO") == 0; // "a UInt8"
        // std::to_string promotes 8-bit types to int, so their limits print as numbers and not as
        // characters.
        return std::string(vowel ? "an " : "a ") + text + " (" +
               std::to_string(std::numeric_limits<R>::lowest()) + " to " +
               std::to_string(std::numeric_limits<R>::max()) + ")";
    }
}

template <class C, class R>
std::optional<std::string> outsideRange(double value, const char* name) {
    if constexpr (std::is_same_v<C, bool>) {
        if (value == 0.0 || value == 1.0) {
            return std::nullopt;
        }
        return formatReal(value) + " is not a boolean (true, false, 1 or 0)";
    } else if constexpr (std::is_floating_point_v<C>) {
        // A number below the midpoint between the largest float and 2^128
        // rounds to a float; from the midpoint on it would be infinite.
        const double beyond =
            std::is_same_v<R, float> ? 0x1.ffffffp127 : std::numeric_limits<double>::infinity();
        // NaN and the infinities pass as values of a floating-point type; only a finite number can
        // be too large.
        if (!std::isfinite(value) || std::fabs(value) < beyond) {
            return std::nullopt;
        }
        return formatReal(value) + " is beyond the range of a " + name;
    } else {
        // The limits of a 64-bit type as doubles are 2^63 and 2^64, the
        // first whole numbers past the range.
        const double low = static_cast<double>(std::numeric_limits<R>::lowest());
        const double high = static_cast<double>(std::numeric_limits<R>::max());
        // Limits of the smaller types are exact doubles, so the upper one is included: 127 is an
        // Int8 and 128 is not. For a 64-bit type the bound has been rounded up out of the range
        // and must be excluded.
        const bool inRange = sizeof(R) < 8 ? value <= high : value < high;
        // The comparisons also refuse NaN and infinities, and trunc refuses fractions such as 2.5.
        if (value >= low && inRange && std::trunc(value) == value) {
            return std::nullopt;
        }
        return formatReal(value) + " is not " + describeRange<R>(name);
    }
}

template <class C, class R>
Result<Value> parseNumber(VariableType type, const char* name, std::string_view text) {
    const std::string quoted = "'" + std::string(text) + "'";
    Value value{};
    if constexpr (std::is_same_v<C, bool>) {
        const std::optional<bool> parsed = parseBoolean(text);
        if (!parsed) {
            return fail(quoted + " is not a boolean (true, false, 1 or 0)");
        }
        value.Boolean = *parsed;
    } else if constexpr (std::is_floating_point_v<C>) {
        const std::optional<double> parsed = parseReal(text);
        if (!parsed) {
            return fail(quoted + " is not a number");
        }
        if (std::optional<std::string> why = outsideRange<C, R>(*parsed, name)) {
            return fail(*why);
        }
        // Converted only after the range check, so that no finite number too large for a float
        // gets this far.
        value = fromDouble(type, *parsed);
    } else {
        // Going through a double would lose digits above 2^53: 9007199254740993 would become
        // 9007199254740992.
        const std::optional<R> parsed = parseWhole<R>(text);
        if (!parsed) {
            return fail(quoted + " is not " + describeRange<R>(name));
        }
        // Widened before the copy: an Enumeration is checked as 32 bits but held in 64, and all
        // eight bytes must be written.
        C held = static_cast<C>(*parsed);
        // Serves every integer type without naming its member, which counts on each of them lying
        // at the start of Value.
        std::memcpy(&value, &held, sizeof held);
    }
    return value;
}

} // namespace

Result<Value> parseValue(const Variable& variable, std::string_view text, const SimpleType* type) {
    if (variable.type == VariableType::Enumeration) {
        Result<Value> number =
            parseNumber<std::int64_t, std::int32_t>(variable.type, "Enumeration", text);
        // A number wins over an item name and is not looked up among the items. Without a declared
        // type, the number's own error stands.
        if (number || type == nullptr) {
            return number;
        }
        std::string names;
        for (const EnumerationItem& item : type->items) {
            if (item.name == text) {
                Value value{};
                value.Enumeration = item.value;
                return value;
            }
            names += (names.empty() ? "" : ", ") + item.name;
        }
        return fail("'" + std::string(text) + "' is neither a 32-bit integer nor an item of " +
                    type->name + " (" + names + ")");
    }
    switch (variable.type) {
#define COSIM_PARSE(T, V1, V2, V3, C, R)                                                           \
    case VariableType::T:                                                                          \
        return parseNumber<C, R>(variable.type, V3, text);
        COSIM_NUMBER_TYPES(COSIM_PARSE)
#undef COSIM_PARSE
    case VariableType::String:
    case VariableType::Binary:
        break;
    }
    return Value{};
}

Result<Bytes> parseBytes(const Variable& variable, std::string_view text) {
    Result<Bytes> bytes = parseHex(text);
    // Counts decoded bytes, not digits: "0A1B" is two bytes and fits a maxSize of 2. An unset
    // maxSize sets no limit.
    if (bytes && variable.maxSize && bytes->size() > *variable.maxSize) {
        return fail(std::to_string(bytes->size()) + " bytes are more than the maxSize " +
                    std::to_string(*variable.maxSize) + " of '" + variable.name + "'");
    }
    return bytes;
}

std::optional<std::string> whyNotAValue(const Variable& variable, double value) {
    switch (variable.type) {
#define COSIM_RANGE(T, V1, V2, V3, C, R)                                                           \
    case VariableType::T:                                                                          \
        return outsideRange<C, R>(value, V3);
        COSIM_NUMBER_TYPES(COSIM_RANGE)
#undef COSIM_RANGE
    case VariableType::String:
    case VariableType::Binary:
        // No number is tested against these types, so the nullopt below means no objection rather
        // than a match.
        break;
    }
    return std::nullopt;
}

} // namespace cosim
