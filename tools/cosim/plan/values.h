// Values of variables as the user writes them: each read into its type's C
// type (description/variable_type.h) and checked against the type's range,
// so that a 64-bit integer arrives exact. A String's value is its text,
// which the caller keeps beside the Value, and so are a Binary's bytes.
#ifndef COSIM_PLAN_VALUES_H
#define COSIM_PLAN_VALUES_H

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "description/model_description.h"

namespace cosim {

// The text as a value of the variable's type. An Enumeration's value may be
// given by the name of one of the items of `type`, its declared type. A
// String's text is no Value: it comes back as a zero Value.
Result<Value> parseValue(const Variable& variable, std::string_view text,
                         const SimpleType* type = nullptr);

// The text as a Binary value of the variable: hexadecimal digits, two per
// byte in either case, no more bytes than its maxSize.
Result<Bytes> parseBytes(const Variable& variable, std::string_view text);

// Why `value` is none of the variable's type (a fraction for an integer, 2
// for a Boolean, 300 for an Int8), or nullopt when it is one.
std::optional<std::string> whyNotAValue(const Variable& variable, double value);

} // namespace cosim

#endif // COSIM_PLAN_VALUES_H
