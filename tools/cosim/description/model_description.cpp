#include "description/model_description.h"

namespace cosim {

const char* toString(Causality causality) {
    switch (causality) {
    case Causality::parameter:
        return "parameter";
    case Causality::calculatedParameter:
        return "calculatedParameter";
    case Causality::input:
        return "input";
    case Causality::output:
        return "output";
    case Causality::local:
        return "local";
    case Causality::independent:
        return "independent";
    }
    return "?";
}

const char* toString(Variability variability) {
    switch (variability) {
    case Variability::constant:
        return "constant";
    case Variability::fixed:
        return "fixed";
    case Variability::tunable:
        return "tunable";
    case Variability::discrete:
        return "discrete";
    case Variability::continuous:
        return "continuous";
    }
    return "?";
}

const char* toString(Initial initial) {
    switch (initial) {
    case Initial::exact:
        return "exact";
    case Initial::approx:
        return "approx";
    case Initial::calculated:
        return "calculated";
    case Initial::none:
        return "none";
    }
    return "?";
}

const char* toString(VariableType type, FmiVersion version) {
    const char* name = nullptr;
    switch (version) {
    case FmiVersion::fmi2:
        name = fmi2Name(type);
        break;
    case FmiVersion::fmi3:
        name = fmi3Name(type);
        break;
    }
    return name != nullptr ? name : fmi3Name(type);
}

const char* toString(FmiVersion version) {
    switch (version) {
    case FmiVersion::fmi2:
        return "FMI 2.0";
    case FmiVersion::fmi3:
        return "FMI 3.0";
    }
    return "?";
}

const Variable* ModelDescription::find(std::string_view name) const {
    for (const Variable& variable : variables) {
        if (variable.name == name) {
            return &variable;
        }
    }
    return nullptr;
}

std::string ModelDescription::whyNotFound(std::string_view name) const {
    for (const UnsupportedVariable& unsupported : unsupportedVariables) {
        if (unsupported.name == name) {
            return "cosim cannot use this variable: " + unsupported.why;
        }
    }
    return "the model has no variable of that name";
}

const SimpleType* ModelDescription::findType(std::string_view name) const {
    for (const SimpleType& type : types) {
        if (type.name == name) {
            return &type;
        }
    }
    return nullptr;
}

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

bool setBeforeInitialization(const Variable& variable) {
    return variable.causality != Causality::input;
}

} // namespace cosim
