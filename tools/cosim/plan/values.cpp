#include "plan/values.h"

#include <cmath>
#include <limits>

#include "base/numbers.h"

namespace cosim {

namespace {

struct IntegerRange {
    double low, high;
    const char* name;
};

// The values of an FMI 3.0 integer type that cosim carries, as it carries
// every value, in a double: beyond 2^53 a double skips whole numbers.
std::optional<IntegerRange> fmi3IntegerRange(Fmi3Type type) {
    constexpr double exact = 9007199254740992.0;
    switch (type) {
    case Fmi3Type::Int8:
        return IntegerRange{-128.0, 127.0, "an Int8 (-128 to 127)"};
    case Fmi3Type::UInt8:
        return IntegerRange{0.0, 255.0, "a UInt8 (0 to 255)"};
    case Fmi3Type::Int16:
        return IntegerRange{-32768.0, 32767.0, "an Int16 (-32768 to 32767)"};
    case Fmi3Type::UInt16:
        return IntegerRange{0.0, 65535.0, "a UInt16 (0 to 65535)"};
    case Fmi3Type::Int32:
        return IntegerRange{-2147483648.0, 2147483647.0, "an Int32 (-2147483648 to 2147483647)"};
    case Fmi3Type::UInt32:
        return IntegerRange{0.0, 4294967295.0, "a UInt32 (0 to 4294967295)"};
    case Fmi3Type::Int64:
    case Fmi3Type::Enumeration:
        return IntegerRange{-exact, exact, "a whole number of at most 2^53 in magnitude"};
    case Fmi3Type::UInt64:
        return IntegerRange{0.0, exact, "a whole number from 0 to 2^53"};
    default:
        return std::nullopt;
    }
}

std::optional<std::string> outsideRange(const IntegerRange& range, double value) {
    if (value >= range.low && value <= range.high && std::trunc(value) == value) {
        return std::nullopt;
    }
    return formatReal(value) + " is not " + range.name;
}

} // namespace

Result<double> parseValue(const Variable& variable, std::string_view text, const SimpleType* type) {
    const std::string quoted = "'" + std::string(text) + "'";
    // An Enumeration may be given by item name, below.
    const std::optional<IntegerRange> range = fmi3IntegerRange(variable.fmi3Type);
    if (range && variable.type != VariableType::Enumeration) {
        const std::optional<std::int64_t> value = parseInteger64(text);
        const double number = value ? static_cast<double>(*value) : 0.0;
        // Past 2^53 the conversion rounds, and a rounded number may lie in range.
        if (!value || outsideRange(*range, number) || static_cast<std::int64_t>(number) != *value) {
            return fail(quoted + " is not " + range->name);
        }
        return number;
    }
    if (variable.fmi3Type == Fmi3Type::Float32) {
        const std::optional<double> value = parseReal(text);
        if (!value) {
            return fail(quoted + " is not a number");
        }
        if (std::optional<std::string> why = whyNotAValue(variable, *value)) {
            return fail(*why);
        }
        return *value;
    }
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
    if (const std::optional<IntegerRange> range = fmi3IntegerRange(variable.fmi3Type)) {
        return outsideRange(*range, value);
    }
    if (variable.fmi3Type == Fmi3Type::Float32 && std::isfinite(value) &&
        std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        return formatReal(value) + " is beyond the range of a Float32";
    }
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
    return std::nullopt;
}

} // namespace cosim
