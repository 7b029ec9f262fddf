// A value on its way along a connection, from the output of one component
// (or a column of the system's input file) to the input of another: the
// unit conversion and the transformation of the connection's value path,
// then the target's type. NaN and infinities pass as they are.
#ifndef COSIM_SIMULATION_VALUE_PATH_H
#define COSIM_SIMULATION_VALUE_PATH_H

#include <optional>
#include <string>

#include "description/model_description.h"
#include "plan/system_plan.h"

namespace cosim {

// What kind of value travels: a float (Float32 or Float64 at either end),
// an integer (any integer type or an Enumeration at either end), a Boolean
// or a String. Binary values do not travel.
enum class Carried : unsigned char { real, integer, boolean, text };

// The kind a connection from `from` to `to` carries; the message says why
// the two types cannot be joined otherwise.
Result<Carried> carriedBetween(VariableType from, VariableType to);

// The value of type `from` as the target of type `to` receives it: a Real
// converted to the target's unit, (factorFrom * v + offsetFrom - offsetTo) /
// factorTo, then transformed, factor * v + offset, each part only when it
// is active, and rounded to nearest into a Float32; an integer or Boolean
// looked up in the map. Nullopt when an integer lies outside the target
// type's range.
std::optional<Value> carry(const ValuePath& path, Carried carried, VariableType from,
                           VariableType to, Value value);

// A Real along the path: the unit conversion, then the transformation, each
// where it applies. Inline, for the loop's links of Float64 at both ends.
inline double carryReal(const ValuePath& path, double v) {
    const UnitConversion& unit = path.unit;
    if (unit.active) {
        v = inTargetUnit(unit, v);
    }
    const LinearTransformation& linear = path.linear;
    if (linear.active) {
        v = linear.factor * v + linear.offset;
    }
    return v;
}

} // namespace cosim

#endif // COSIM_SIMULATION_VALUE_PATH_H
