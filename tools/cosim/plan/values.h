// Values of scalar variables as cosim holds them: every value is a double,
// which represents each fmi2Integer and fmi2Boolean exactly; the typed FMI
// call converts at the boundary. A String's value is its text, which the
// caller keeps; its double is 0.
#ifndef COSIM_PLAN_VALUES_H
#define COSIM_PLAN_VALUES_H

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "description/model_description.h"

namespace cosim {

// The text as a value of the variable's type. An Enumeration's value may be
// given by the name of one of the items of `type`, its declared type.
Result<double> parseValue(const Variable& variable, std::string_view text,
                          const SimpleType* type = nullptr);

// Why `value` is none of the variable's type (a fraction for an Integer, 2
// for a Boolean), or nullopt when it is one.
std::optional<std::string> whyNotAValue(const Variable& variable, double value);

} // namespace cosim

#endif // COSIM_PLAN_VALUES_H
