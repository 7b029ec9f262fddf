/*
 * Names the variable types and tests, converts, compares and formats their values by expanding the
 * header's type tables, so a new number row gets its cases here by itself. A Value does not record
 * which member is in use: the type passed with it must be the one it was filled for. String has no
 * member in Value, so each function that takes a type and a Value gives it a fixed neutral result.
 */
#include "description/variable_type.h"

namespace cosim {

namespace {

struct Names {
    const char* fmi1;
    const char* fmi2;
    const char* fmi3;
};

// Indexed by VariableType, so the number rows must come before the others, as in the enum: Float32
// is 0 and String 12.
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
        break;
    }
    return false;
}

bool isInteger(VariableType type) {
    switch (type) {
#define COSIM_IS_INTEGER(T, V1, V2, V3, C, R)                                                      \
    case VariableType::T:                                                                          \
        return std::is_integral_v<C> && !std::is_same_v<C, bool> &&                                \
               type != VariableType::Enumeration;
        // bool counts as integral in C++ and is excluded by its C type. Enumeration shares
        // std::int64_t with Int64, so only the type itself can tell them apart.
        COSIM_NUMBER_TYPES(COSIM_IS_INTEGER)
#undef COSIM_IS_INTEGER
    case VariableType::String:
        break;
    }
    return false;
}

double toDouble(VariableType type, Value value) {
    switch (type) {
#define COSIM_TO_DOUBLE(T, ...)                                                                    \
    case VariableType::T:                                                                          \
        return static_cast<double>(value.T);
        // Integers beyond 2^53 may round: 2^53 + 1 comes out as 2^53.
        COSIM_NUMBER_TYPES(COSIM_TO_DOUBLE)
#undef COSIM_TO_DOUBLE
    case VariableType::String:
        break;
    }
    return 0.0;
}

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
        // The cast drops the fraction, so 2.7 becomes 2 for an Int32. A number outside the C
        // type's range is undefined behaviour, hence the caller checks first. For a Boolean any
        // nonzero number, 0.5 included, is true.
        COSIM_NUMBER_TYPES(COSIM_FROM_DOUBLE)
#undef COSIM_FROM_DOUBLE
    case VariableType::String:
        break;
    }
    return value;
}

bool equal(VariableType type, Value a, Value b) {
    switch (type) {
#define COSIM_EQUAL(T, ...)                                                                        \
    case VariableType::T:                                                                          \
        return a.T == b.T;
        COSIM_NUMBER_TYPES(COSIM_EQUAL)
#undef COSIM_EQUAL
    case VariableType::String:
        break;
    }
    // Texts are not in a Value, so two Strings count as equal here and their texts have to be
    // compared elsewhere.
    return true;
}

std::string formatValue(VariableType type, Value value) {
    char text[longestValue];
    // The other overload returns the end of what it wrote, so no terminating zero is needed; for a
    // String it writes nothing and the result is empty.
    return std::string(text, formatValue(text, type, value));
}

} // namespace cosim
