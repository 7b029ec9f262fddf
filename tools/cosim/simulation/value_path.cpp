/*
 * Settles which pairs of variable types a connection may join, and takes single values across.
 * carriedBetween picks the kind of value for a pair of types, and carry expects that kind along
 * with the same two types. Integers pass through one common form, Whole, so that a source type
 * needs only a way in (wholeOf) and a target type only a way out (valueOf), where the range is
 * checked. Nothing is kept between calls.
 */
#include "simulation/value_path.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace cosim {

namespace {

bool isWhole(VariableType type) {
    return isInteger(type) || type == VariableType::Enumeration;
}

// An integer of any type cosim holds: in an int64, or above every int64
// (a UInt64 beyond it).
struct Whole {
    std::int64_t value = 0;
    // When set, the number is in `hugeValue` and `value` stays 0, so `huge` has to be tested
    // before `value` is read.
    bool huge = false;
    std::uint64_t hugeValue = 0;
};

template <class C> Whole wholeOf(C value) {
    Whole whole;
    if constexpr (std::is_same_v<C, std::uint64_t>) {
        // 9223372036854775807 still goes into `value`; one more sets `huge`, since the cast below
        // would turn it negative.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            whole.huge = true;
            whole.hugeValue = value;
            return whole;
        }
    }
    if constexpr (std::is_integral_v<C>) {
        whole.value = static_cast<std::int64_t>(value);
    }
    return whole;
}

// The type selects which member of `value` is read, one case for each number type. String and
// Binary have no number and give 0.
Whole wholeOf(VariableType type, Value value) {
    switch (type) {
#define COSIM_WHOLE_OF(T, ...)                                                                     \
    case VariableType::T:                                                                          \
        return wholeOf(value.T);
        COSIM_NUMBER_TYPES(COSIM_WHOLE_OF)
#undef COSIM_WHOLE_OF
    case VariableType::String:
    case VariableType::Binary:
        break;
    }
    return {};
}

// The whole number as a value of the type whose range is R, held in C.
template <class C, class R> std::optional<C> inRange(const Whole& whole) {
    // R sets the limits and C is only what holds the result: with std::uint8_t as R, 255 passes
    // and 300 gives nullopt. A bool or floating R gives nullopt for any number.
    if constexpr (std::is_integral_v<R> && !std::is_same_v<R, bool>) {
        if (whole.huge) {
            if constexpr (std::is_same_v<R, std::uint64_t>) {
                return static_cast<C>(whole.hugeValue);
            }
            return std::nullopt;
        }
        if constexpr (std::is_signed_v<R>) {
            if (whole.value < static_cast<std::int64_t>(std::numeric_limits<R>::min()) ||
                whole.value > static_cast<std::int64_t>(std::numeric_limits<R>::max())) {
                return std::nullopt;
            }
        } else {
            // The sign is tested first: cast to unsigned, -1 would become 18446744073709551615 and
            // pass as a std::uint64_t.
            if (whole.value < 0 ||
                static_cast<std::uint64_t>(whole.value) > std::numeric_limits<R>::max()) {
                return std::nullopt;
            }
        }
        return static_cast<C>(whole.value);
    }
    return std::nullopt;
}

std::optional<Value> valueOf(VariableType type, const Whole& whole) {
    Value value{};
    switch (type) {
#define COSIM_VALUE_OF(T, V1, V2, V3, C, R)                                                        \
    case VariableType::T:                                                                          \
        if (const std::optional<C> held = inRange<C, R>(whole)) {                                  \
            value.T = *held;                                                                       \
            return value;                                                                          \
        }                                                                                          \
        return std::nullopt;
        COSIM_NUMBER_TYPES(COSIM_VALUE_OF)
#undef COSIM_VALUE_OF
    case VariableType::String:
    case VariableType::Binary:
        break;
    }
    return std::nullopt;
}

// The map's target for `value`, or the value itself when the map lacks it.
std::int64_t mapped(const ValueMap& map, std::int64_t value) {
    // The search needs the map sorted by its first numbers, ascending. With the entries (1, 10)
    // and (3, 30), 3 becomes 30, while 2 lands on the entry of 3, does not match and stays 2.
    const auto found = std::lower_bound(map.begin(), map.end(), value,
                                        [](const std::pair<std::int64_t, std::int64_t>& entry,
                                           std::int64_t v) { return entry.first < v; });
    return found != map.end() && found->first == value ? found->second : value;
}

} // namespace

Result<Carried> carriedBetween(VariableType from, VariableType to) {
    if (isFloat(from) && isFloat(to)) {
        return Carried::real;
    }
    if (isWhole(from) && isWhole(to)) {
        return Carried::integer;
    }
    if (from == VariableType::Boolean && to == VariableType::Boolean) {
        return Carried::boolean;
    }
    if (from == VariableType::String && to == VariableType::String) {
        return Carried::text;
    }
    // Tested after the pairs that can be joined and before the general message, so that Binary at
    // both ends gets this text too.
    if (from == VariableType::Binary || to == VariableType::Binary) {
        return fail("cosim passes no Binary values along connections");
    }
    return fail(std::string("a value of type ") + fmi3Name(from) +
                " cannot pass into one of type " + fmi3Name(to));
}

std::optional<Value> carry(const ValuePath& path, Carried carried, VariableType from,
                           VariableType to, Value value) {
    switch (carried) {
    case Carried::real: {
        // A Float32 is widened first, so the path is computed in double and rounding to Float32
        // happens once, at the end.
        const double v =
            carryReal(path, from == VariableType::Float32 ? static_cast<double>(value.Float32)
                                                          : value.Float64);
        Value out{};
        if (to == VariableType::Float32) {
            out.Float32 = static_cast<float>(v);
        } else {
            out.Float64 = v;
        }
        return out;
    }
    case Carried::integer: {
        Whole whole = wholeOf(from, value);
        // The map's keys are int64, so a huge number can match none and goes on unmapped. The
        // target's range is checked after the lookup: 300 mapped to 3 fits a UInt8.
        if (!whole.huge && !path.map.empty()) {
            whole.value = mapped(path.map, whole.value);
        }
        return valueOf(to, whole);
    }
    case Carried::boolean: {
        Value out{};
        // False is looked up as 0 and true as 1, and any result but 0 is true: the entries (0, 1)
        // and (1, 0) invert the value.
        out.Boolean =
            path.map.empty() ? value.Boolean : mapped(path.map, value.Boolean ? 1 : 0) != 0;
        return out;
    }
    case Carried::text:
        break;
    }
    return value;
}

} // namespace cosim
