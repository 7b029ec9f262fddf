// The units the variable table uses, each with its exponents of the SI base
// units, as the model description declares them.
#ifndef HALLBLOCK_FMU_UNITS_H
#define HALLBLOCK_FMU_UNITS_H

#include <cstring>

namespace hallblock::package {

struct Unit {
    const char* name;
    int kg;
    int m;
    int s;
    int K;
};

// Sorted by name, the order of the model description.
constexpr Unit units[] = {
    {"1", 0, 0, 0, 0},
    {"J", 1, 2, -2, 0},
    {"J/(m3.K)", 1, -1, -2, -1},
    {"K", 0, 0, 0, 1},
    {"W", 1, 2, -3, 0},
    {"W/K", 1, 2, -3, -1},
    {"m", 0, 1, 0, 0},
    {"m2", 0, 2, 0, 0},
    {"m2.K/W", -1, 0, 3, 1},
    // The unit of the independent variable of the FMI 3.0 description.
    {"s", 0, 0, 1, 0},
};

// Another unit a tool may show the values of a unit in:
// shown value = factor x value + offset.
struct DisplayUnit {
    const char* unit;
    const char* name;
    double factor;
    double offset;
};

// Temperatures in degrees Celsius. Only absolute temperatures are declared
// with it: a temperature difference (a relative quantity) keeps its kelvin,
// since a shift by 273.15 would make no sense for it.
constexpr DisplayUnit displayUnits[] = {
    {"K", "degC", 1.0, -273.15},
};

// The display unit of a unit, or null.
inline const DisplayUnit* findDisplayUnit(const char* unit) {
    for (const DisplayUnit& display : displayUnits) {
        if (std::strcmp(display.unit, unit) == 0) {
            return &display;
        }
    }
    return nullptr;
}

} // namespace hallblock::package

#endif // HALLBLOCK_FMU_UNITS_H
