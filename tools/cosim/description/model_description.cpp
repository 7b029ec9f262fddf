/*
 * Converts the enumerations of a model description to and from text, finds variables and types by
 * name, and works out what a description leaves implicit: array sizes, default variability and
 * initial, and whether a variable may be set. One table per enumeration, indexed by the enum
 * value, serves both directions of the conversion. The lookups search the description's vectors
 * from the front and return pointers into them, so such a pointer is good only until its vector
 * changes.
 */
#include "description/model_description.h"

#include <iterator>

#include "base/numbers.h"

namespace cosim {

namespace {

// The names as the model description writes them, in the order of the enum.
constexpr const char* causalityNames[] = {"parameter", "calculatedParameter", "input", "output",
                                          "local",     "independent"};
constexpr const char* variabilityNames[] = {"constant", "fixed", "tunable", "discrete",
                                            "continuous"};
constexpr const char* initialNames[] = {"exact", "approx", "calculated", "none"};
// Each assertion takes the enum's last member, so one inserted before it without a name stops the
// build. With six causality names, `independent` must have the value 5. Only the count is checked,
// not the order.
static_assert(std::size(causalityNames) == static_cast<std::size_t>(Causality::independent) + 1);
static_assert(std::size(variabilityNames) == static_cast<std::size_t>(Variability::continuous) + 1);
static_assert(std::size(initialNames) == static_cast<std::size_t>(Initial::none) + 1);

// The match is exact, without trimming or ignoring case. The index becomes the enum value, so
// "input", at index 2, gives the causality whose value is 2.
template <class Enum, std::size_t N>
std::optional<Enum> parseName(std::string_view text, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i]) {
            return static_cast<Enum>(i);
        }
    }
    return std::nullopt;
}

} // namespace

const char* toString(Causality causality) {
    return causalityNames[static_cast<std::size_t>(causality)];
}

const char* toString(Variability variability) {
    return variabilityNames[static_cast<std::size_t>(variability)];
}

const char* toString(Initial initial) {
    return initialNames[static_cast<std::size_t>(initial)];
}

std::optional<Causality> parseCausality(std::string_view text) {
    return parseName<Causality>(text, causalityNames);
}

std::optional<Variability> parseVariability(std::string_view text) {
    return parseName<Variability>(text, variabilityNames);
}

std::optional<Initial> parseInitial(std::string_view text) {
    const std::optional<Initial> initial = parseName<Initial>(text, initialNames);
    // `none` has a name for messages only and is no value a document may give, so the text "none"
    // is treated like an unknown one.
    return initial == Initial::none ? std::nullopt : initial;
}

const char* toString(VariableType type, FmiVersion version) {
    const char* name = nullptr;
    switch (version) {
    case FmiVersion::fmi1:
        name = fmi1Name(type);
        break;
    case FmiVersion::fmi2:
        name = fmi2Name(type);
        break;
    case FmiVersion::fmi3:
        name = fmi3Name(type);
        break;
    }
    // A type the version has no name for is shown under its FMI 3.0 name.
    return name != nullptr ? name : fmi3Name(type);
}

const char* toString(FmiVersion version) {
    switch (version) {
    case FmiVersion::fmi1:
        return "FMI 1.0";
    case FmiVersion::fmi2:
        return "FMI 2.0";
    case FmiVersion::fmi3:
        return "FMI 3.0";
    }
    return "?";
}

namespace {

// The first of the list with that name, or null.
template <class Named> const Named* named(const std::vector<Named>& list, std::string_view name) {
    for (const Named& item : list) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

const Variable* ModelDescription::find(std::string_view name) const {
    return named(variables, name);
}

// Meant for a name that find did not return. It does not search `variables` itself.
std::string ModelDescription::whyNotFound(std::string_view name) const {
    if (const UnsupportedVariable* unsupported = named(unsupportedVariables, name)) {
        return "cosim cannot use this variable: " + unsupported->why;
    }
    return "the model has no variable of that name";
}

const SimpleType* ModelDescription::findType(std::string_view name) const {
    return named(types, name);
}

// Multiplies the sizes, so dimensions of 2 and 3 give 6. A scalar has none and keeps the initial
// 1, while a single unresolved size of 0 makes the count 0.
std::size_t valueCount(const Variable& variable) {
    if (variable.element) {
        return 1;
    }
    std::size_t count = 1;
    for (const Dimension& dimension : variable.dimensions) {
        count *= static_cast<std::size_t>(dimension.size);
    }
    return count;
}

void sizeDimensions(std::vector<Variable>& variables,
                    const std::vector<std::pair<fmi2ValueReference, std::uint64_t>>& given) {
    // A size the parameter's value cannot give stays 0, which validation
    // reports.
    const auto sizeOf = [&](fmi2ValueReference vr) -> std::uint64_t {
        // A given value wins over the parameter's start: a dimension naming reference 9 gets 6
        // from the pair (9, 6), even if that parameter starts at 4. Without a pair, only a scalar
        // UInt64 that is no alias can supply the size.
        for (const auto& [reference, value] : given) {
            if (reference == vr) {
                return value;
            }
        }
        for (const Variable& parameter : variables) {
            if (parameter.valueReference == vr && !parameter.alias &&
                parameter.type == VariableType::UInt64 && parameter.dimensions.empty()) {
                return parseWhole<std::uint64_t>(trim(parameter.start.value_or(""))).value_or(0);
            }
        }
        return 0;
    };
    for (Variable& variable : variables) {
        for (Dimension& dimension : variable.dimensions) {
            if (dimension.parameter) {
                dimension.size = sizeOf(*dimension.parameter);
            }
        }
    }
}

Variability defaultVariability(FmiVersion version, Causality causality, VariableType type) {
    switch (version) {
    case FmiVersion::fmi1:
    case FmiVersion::fmi2:
        return Variability::continuous;
    case FmiVersion::fmi3:
        break;
    }
    // Tested before the type, so a Float64 parameter is fixed and not continuous.
    if (causality == Causality::parameter || causality == Causality::calculatedParameter) {
        return Variability::fixed;
    }
    return isFloat(type) ? Variability::continuous : Variability::discrete;
}

// The result for outputs and locals depends on the variability, which must therefore be settled
// first, by its own default if need be.
Initial defaultInitial(FmiVersion version, Causality causality, Variability variability) {
    switch (causality) {
    case Causality::input:
        return version == FmiVersion::fmi3 ? Initial::exact : Initial::none;
    case Causality::independent:
        return Initial::none;
    case Causality::parameter:
        return Initial::exact;
    case Causality::calculatedParameter:
        return Initial::calculated;
    case Causality::output:
    case Causality::local:
        return variability == Variability::constant ? Initial::exact : Initial::calculated;
    }
    return Initial::none;
}

std::optional<std::string> whyNotSettable(const Variable& variable) {
    // Has to come before the test of `initial`: a constant output has `exact` by default and would
    // otherwise pass as settable.
    if (variable.variability == Variability::constant) {
        return "it is a constant";
    }
    if (variable.causality == Causality::independent) {
        return "it is the independent variable";
    }
    if (variable.causality == Causality::input || variable.initial == Initial::exact ||
        variable.initial == Initial::approx) {
        return std::nullopt;
    }
    return std::string("the FMU calculates it (causality ") + toString(variable.causality) +
           ", initial " + toString(variable.initial) + ")";
}

// Goes by causality alone, so it is true even for a calculated local. Whether a variable can be
// set at all is for whyNotSettable to say.
bool setBeforeInitialization(const Variable& variable) {
    return variable.causality != Causality::input;
}

} // namespace cosim
