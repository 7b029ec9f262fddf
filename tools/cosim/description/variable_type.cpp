/*
 * Gives the names, number class, conversions, comparison and text form of the variable types. Most
 * of it is generated from the type tables in the header: each macro expands to one case per number
 * type, and that case reads or writes only the union member the type names. A Value carries no
 * tag, so the caller must pass the type it was written with. String and Binary have no member in
 * Value and get a neutral result instead; the two hexadecimal functions at the end deal with
 * bytes.
 */
#include "description/variable_type.h"

namespace cosim {

namespace {

struct Names {
    const char* fmi1;
    const char* fmi2;
    const char* fmi3;
};

// The row index is the enumerator's value, so the tables must expand here in the order
// VariableType uses: number types first, then the others. Another order would hand out a different
// type's names.
constexpr Names names[] = {
#define COSIM_NUMBER_NAMES(T, V1, V2, V3, C, R) {V1, V2, V3},
    COSIM_NUMBER_TYPES(COSIM_NUMBER_NAMES)
#undef COSIM_NUMBER_NAMES
#define COSIM_OTHER_NAMES(T, V1, V2, V3, K) {V1, V2, V3},
        COSIM_OTHER_TYPES(COSIM_OTHER_NAMES)
#undef COSIM_OTHER_NAMES
};

} // namespace

const char* fmi1Name(VariableType type) {
    return names[static_cast<std::size_t>(type)].fmi1;
}

// A nullptr entry, as for Float32, is returned as it is, so test the result before making a string
// of it.
const char* fmi2Name(VariableType type) {
    return names[static_cast<std::size_t>(type)].fmi2;
}

const char* fmi3Name(VariableType type) {
    return names[static_cast<std::size_t>(type)].fmi3;
}

bool isFloat(VariableType type) {
    switch (type) {
#define COSIM_IS_FLOAT(T, V1, V2, V3, C, R)                                                        \
    case VariableType::T:                                                                          \
        return std::is_floating_point_v<C>;
        COSIM_NUMBER_TYPES(COSIM_IS_FLOAT)
#undef COSIM_IS_FLOAT
    case VariableType::String:
    case VariableType::Binary:
        break;
    }
    return false;
}

// The C type decides, with two exceptions: bool counts as integral in C++ and is excluded by type,
// and Enumeration is held in a std::int64_t and so has to be excluded by its enumerator.
bool isInteger(VariableType type) {
    switch (type) {
#define COSIM_IS_INTEGER(T, V1, V2, V3, C, R)                                                      \
    case VariableType::T:                                                                          \
        return std::is_integral_v<C> && !std::is_same_v<C, bool> &&                                \
               type != VariableType::Enumeration;
        COSIM_NUMBER_TYPES(COSIM_IS_INTEGER)
#undef COSIM_IS_INTEGER
    case VariableType::String:
    case VariableType::Binary:
        break;
    }
    return false;
}

// Beyond 2^53 an integer is rounded: the Int64 9007199254740993 comes out as 9007199254740992. The
// 0.0 for String and Binary cannot be told from a real zero.
double toDouble(VariableType type, Value value) {
    switch (type) {
#define COSIM_TO_DOUBLE(T, ...)                                                                    \
    case VariableType::T:                                                                          \
        return static_cast<double>(value.T);
        COSIM_NUMBER_TYPES(COSIM_TO_DOUBLE)
#undef COSIM_TO_DOUBLE
    case VariableType::String:
    case VariableType::Binary:
        break;
    }
    return 0.0;
}

// The cast to an integer type drops the fraction: for Int32, 2.7 becomes 2 and -2.7 becomes -2. An
// integer cast of a NaN or of a number out of range is undefined in C++, so the range has to be
// checked before the call.
Value fromDouble(VariableType type, double number) {
    Value value{};
    switch (type) {
#define COSIM_FROM_DOUBLE(T, V1, V2, V3, C, R)                                                     \
    case VariableType::T:                                                                          \
        if constexpr (std::is_same_v<C, bool>) {                                                   \
            value.T = number != 0.0;                                                               \
        } else {                                                                                   \
            value.T = static_cast<C>(number);                                                      \
        }                                                                                          \
        break;
        COSIM_NUMBER_TYPES(COSIM_FROM_DOUBLE)
#undef COSIM_FROM_DOUBLE
    case VariableType::String:
    case VariableType::Binary:
        break;
    }
    return value;
}

// The comparison is that of C++: a NaN differs from itself, and 0.0 equals -0.0. String and Binary
// give true because a Value holds nothing of them to differ; their contents must be compared where
// they are held.
bool equal(VariableType type, Value a, Value b) {
    switch (type) {
#define COSIM_EQUAL(T, ...)                                                                        \
    case VariableType::T:                                                                          \
        return a.T == b.T;
        COSIM_NUMBER_TYPES(COSIM_EQUAL)
#undef COSIM_EQUAL
    case VariableType::String:
    case VariableType::Binary:
        break;
    }
    return true;
}

std::string formatValue(VariableType type, Value value) {
    char text[longestValue];
    // The pointer overload writes no terminator, so the length comes from the end it returns. For
    // String and Binary that end is the start, which gives an empty string.
    return std::string(text, formatValue(text, type, value));
}

void appendHex(std::string& out, const Bytes& bytes) {
    constexpr char digits[] = "0123456789abcdef";
    for (const unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0xf];
    }
}

// The characters are checked before the length, so "0x1" is refused for the 'x' at position 2 and
// not for its three characters. An empty text passes both checks and gives no bytes.
Result<Bytes> parseHex(std::string_view text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    Bytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (digit(text[i]) < 0) {
            return fail("the character '" + std::string(1, text[i]) + "' at position " +
                        std::to_string(i + 1) + " is no hexadecimal digit (0-9, a-f, A-F)");
        }
    }
    if (text.size() % 2 != 0) {
        return fail("an odd number of hexadecimal digits (" + std::to_string(text.size()) +
                    "): a byte takes two");
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // The checks above guarantee that both digits are valid and that i + 1 exists. "1F" gives
        // 1 * 16 + 15 = 31.
        bytes.push_back(static_cast<unsigned char>(digit(text[i]) * 16 + digit(text[i + 1])));
    }
    return bytes;
}

} // namespace cosim
