/*
 * Carries values of every variable type as a double. parseValue turns text into that double, or
 * into an error that quotes the text; whyNotAValue takes a double and returns the reason to refuse
 * it, or nullopt. Neither judges a String variable: the first gives 0.0 for it and the second
 * raises no objection.
 */
#include "values.h"

#include <cmath>

#include "numbers.h"

namespace cosim {

// `type` may be null and matters only for an Enumeration, where its items allow names as well as
// numbers.
Result<double> parseValue(const Variable& variable, std::string_view text, const SimpleType* type) {
    const std::string quoted = "'" + std::string(text) + "'";
    switch (variable.type) {
    case VariableType::Real:
        if (const std::optional<double> value = parseReal(text)) {
            return *value;
        }
        return fail(quoted + " is not a number");
    case VariableType::Integer:
        if (const std::optional<std::int32_t> value = parseInteger(text)) {
            return static_cast<double>(*value);
        }
        return fail(quoted + " is not a 32-bit integer");
    case VariableType::Enumeration:
        // A number comes before item names and is not checked against them: with off = 0 and on =
        // 1, "on" and "1" both give 1.0, and "7" gives 7.0.
        if (const std::optional<std::int32_t> value = parseInteger(text)) {
            return static_cast<double>(*value);
        }
        if (type != nullptr) {
            std::string names;
            for (const EnumerationItem& item : type->items) {
                if (item.name == text) {
                    return static_cast<double>(item.value);
                }
                names += (names.empty() ? "" : ", ") + item.name;
            }
            return fail(quoted + " is neither a 32-bit integer nor an item of " + type->name +
                        " (" + names + ")");
        }
        return fail(quoted + " is not a 32-bit integer");
    case VariableType::Boolean:
        if (const std::optional<bool> value = parseBoolean(text)) {
            return *value ? 1.0 : 0.0;
        }
        return fail(quoted + " is not a boolean (true, false, 1 or 0)");
    case VariableType::String:
        break;
    }
    return 0.0;
}

std::optional<std::string> whyNotAValue(const Variable& variable, double value) {
    switch (variable.type) {
    case VariableType::Real:
        return std::nullopt;
    case VariableType::Integer:
    case VariableType::Enumeration:
        // Both bounds are exact as doubles. 2.5 fails because trunc gives 2.0, and NaN because its
        // comparisons are false.
        if (value >= -2147483648.0 && value <= 2147483647.0 && std::trunc(value) == value) {
            return std::nullopt;
        }
        return formatReal(value) + " is not a 32-bit integer";
    case VariableType::Boolean:
        if (value == 0.0 || value == 1.0) {
            return std::nullopt;
        }
        return formatReal(value) + " is not a boolean (true, false, 1 or 0)";
    case VariableType::String:
        break;
    }
    return std::nullopt;
}

} // namespace cosim
