#include "values.h"

#include <cmath>

#include "numbers.h"

namespace cosim {

Result<double> parseValue(const Variable& variable, std::string_view text) {
    const std::string quoted = "'" + std::string(text) + "'";
    switch (variable.type) {
    case VariableType::Real:
        if (const std::optional<double> value = parseReal(text)) {
            return *value;
        }
        return fail(quoted + " is not a number");
    case VariableType::Integer:
    case VariableType::Enumeration:
        if (const std::optional<std::int32_t> value = parseInteger(text)) {
            return static_cast<double>(*value);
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
    return fail("String variables are not supported");
}

std::optional<std::string> whyNotAValue(const Variable& variable, double value) {
    switch (variable.type) {
    case VariableType::Real:
        return std::nullopt;
    case VariableType::Integer:
    case VariableType::Enumeration:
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
    return "String variables are not supported";
}

} // namespace cosim
