// The FMI variable types cosim holds, and a value of one in its own C type.
//
// One line per type whose values are numbers:
//   X(Type, FMI 1.0 name, FMI 2.0 name, FMI 3.0 name, C type, range)
// `Type` is the FMI 3.0 name as a token. COSIM_FMI3_ACCESS_TYPES are those
// FMI 3.0 gets and sets with functions of their own, fmi3Get##Type and
// fmi3Set##Type on arrays of the C type (fmi3Float32 is float, ...);
// COSIM_NUMBER_TYPES adds Enumeration, got and set as an Int64.
// `C type` holds the value (a member of Value) and is the type the FMU is
// handed it in; `range` is the C type whose limits a value must keep. A name
// is nullptr where that version has no such type: FMI 1.0 and 2.0 have one
// float (Real, a double) and one integer (Integer, 32 bits). An Enumeration
// is set and got as an fmi3Int64 and an fmi2Integer, and cosim takes values
// of 32 bits for it from the user in both.
//
// A new number type is one line here; the readers, the value parsing, the
// range checks, the CSV formatting and the binaries' typed access follow
// from it (the FMI 2.0 binary's by the type's FMI 2.0 name: a type without
// one is refused there). A new kind of value (text and bytes are the ones beside numbers)
// needs more: a line in COSIM_OTHER_TYPES, its ValueKind, its place beside
// Value where values travel (StartValue, OutputValues, the input table), its
// parsing in plan/values.cpp, its formatting in output/, and its get and set
// in each binary; the switches over VariableType, which have no `default:`,
// show every other place.
#ifndef COSIM_DESCRIPTION_VARIABLE_TYPE_H
#define COSIM_DESCRIPTION_VARIABLE_TYPE_H

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.h"

// clang-format off
#define COSIM_FMI3_ACCESS_TYPES(X) \
    X(Float32,     nullptr,       nullptr,       "Float32",     float,         float)         \
    X(Float64,     "Real",        "Real",        "Float64",     double,        double)        \
    X(Int8,        nullptr,       nullptr,       "Int8",        std::int8_t,   std::int8_t)   \
    X(UInt8,       nullptr,       nullptr,       "UInt8",       std::uint8_t,  std::uint8_t)  \
    X(Int16,       nullptr,       nullptr,       "Int16",       std::int16_t,  std::int16_t)  \
    X(UInt16,      nullptr,       nullptr,       "UInt16",      std::uint16_t, std::uint16_t) \
    X(Int32,       "Integer",     "Integer",     "Int32",       std::int32_t,  std::int32_t)  \
    X(UInt32,      nullptr,       nullptr,       "UInt32",      std::uint32_t, std::uint32_t) \
    X(Int64,       nullptr,       nullptr,       "Int64",       std::int64_t,  std::int64_t)  \
    X(UInt64,      nullptr,       nullptr,       "UInt64",      std::uint64_t, std::uint64_t) \
    X(Boolean,     "Boolean",     "Boolean",     "Boolean",     bool,          bool)

#define COSIM_NUMBER_TYPES(X) \
    COSIM_FMI3_ACCESS_TYPES(X) \
    X(Enumeration, "Enumeration", "Enumeration", "Enumeration", std::int64_t,  std::int32_t)

// The types whose values are no numbers:
//   X(Type, FMI 1.0 name, FMI 2.0 name, FMI 3.0 name, kind)
#define COSIM_OTHER_TYPES(X) \
    X(String,      "String",      "String",      "String",      text)          \
    X(Binary,      nullptr,       nullptr,       "Binary",      bytes)
// clang-format on

namespace cosim {

enum class VariableType : unsigned char {
#define COSIM_TYPE_ENUMERATOR(T, ...) T,
    COSIM_NUMBER_TYPES(COSIM_TYPE_ENUMERATOR) COSIM_OTHER_TYPES(COSIM_TYPE_ENUMERATOR)
#undef COSIM_TYPE_ENUMERATOR
};

// Every type, in the order of the table.
inline constexpr VariableType allVariableTypes[] = {
#define COSIM_TYPE_LISTED(T, ...) VariableType::T,
    COSIM_NUMBER_TYPES(COSIM_TYPE_LISTED) COSIM_OTHER_TYPES(COSIM_TYPE_LISTED)
#undef COSIM_TYPE_LISTED
};

// What a value of a type is, and where it travels: a number in Value, a
// text in a std::string beside it, bytes in Bytes beside it.
enum class ValueKind : unsigned char { number, text, bytes };

// The bytes of a Binary value; its size is the vector's.
using Bytes = std::vector<unsigned char>;

// A value of a number type in its own C type; the variable's type says which
// member holds it. Eight bytes, copied as they are.
union Value {
#define COSIM_VALUE_MEMBER(T, V1, V2, V3, C, R) C T;
    COSIM_NUMBER_TYPES(COSIM_VALUE_MEMBER)
#undef COSIM_VALUE_MEMBER
};
static_assert(sizeof(Value) == 8, "a Value is eight bytes");

constexpr ValueKind kindOf(VariableType type) {
    switch (type) {
#define COSIM_NUMBER_KIND(T, ...)                                                                  \
    case VariableType::T:                                                                          \
        return ValueKind::number;
        COSIM_NUMBER_TYPES(COSIM_NUMBER_KIND)
#undef COSIM_NUMBER_KIND
#define COSIM_OTHER_KIND(T, V1, V2, V3, K)                                                         \
    case VariableType::T:                                                                          \
        return ValueKind::K;
        COSIM_OTHER_TYPES(COSIM_OTHER_KIND)
#undef COSIM_OTHER_KIND
    }
    return ValueKind::number;
}

// The name the FMI version gives the type, nullptr where it has none.
const char* fmi1Name(VariableType type);
const char* fmi2Name(VariableType type);
const char* fmi3Name(VariableType type);

// Float32 and Float64.
bool isFloat(VariableType type);
// The integer types, Enumeration not among them.
bool isInteger(VariableType type);

// The value as a double (exact for every Float32, every integer up to 2^53
// and every Boolean), for a plot or a figure of a summary.
double toDouble(VariableType type, Value value);
// A double that lies in the type's range, as the type.
Value fromDouble(VariableType type, double value);

// Whether the two values of the type are equal, as values of that type.
bool equal(VariableType type, Value a, Value b);

// The value as the output file writes it: a Float64 in the shortest form
// that reads back to the same double, a Float32 to the same float, a
// Boolean as 1 or 0; an integer as a double would write it while a double
// holds it exactly, and in all its digits beyond. Writes at most
// longestValue characters from `out`; returns their end.
inline constexpr std::size_t longestValue = 32;
inline char* formatValue(char* out, VariableType type, Value value);
std::string formatValue(VariableType type, Value value);

// A Binary value as the output file writes it: two lowercase hexadecimal
// digits per byte, no prefix; an empty value as no digits. Appended to `out`.
void appendHex(std::string& out, const Bytes& bytes);

// The bytes that hexadecimal digits give, two per byte in either case; the
// reason when the text holds another character or an odd number of digits.
Result<Bytes> parseHex(std::string_view text);

namespace detail {

template <class C> char* formatNumber(char* out, C value) {
    char* const end = out + longestValue;
    if constexpr (std::is_same_v<C, bool>) {
        *out = value ? '1' : '0';
        return out + 1;
    } else if constexpr (std::is_floating_point_v<C>) {
        return std::to_chars(out, end, value).ptr;
    } else {
        // Whole numbers are written as the double they were carried in
        // before (1e+06 for a million), and in all their digits where no
        // double holds them.
        constexpr double exact = 9007199254740992.0; // 2^53
        const double asDouble = static_cast<double>(value);
        if (asDouble < exact && asDouble > -exact) {
            return std::to_chars(out, end, asDouble).ptr;
        }
        return std::to_chars(out, end, value).ptr;
    }
}

} // namespace detail

inline char* formatValue(char* out, VariableType type, Value value) {
    switch (type) {
#define COSIM_FORMAT_NUMBER(T, ...)                                                                \
    case VariableType::T:                                                                          \
        return detail::formatNumber(out, value.T);
        COSIM_NUMBER_TYPES(COSIM_FORMAT_NUMBER)
#undef COSIM_FORMAT_NUMBER
    case VariableType::String:
    case VariableType::Binary:
        break;
    }
    return out;
}

} // namespace cosim

#endif // COSIM_DESCRIPTION_VARIABLE_TYPE_H
