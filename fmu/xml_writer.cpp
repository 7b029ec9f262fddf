/*
 * Builds the text of a model description by appending to one string, part by part, from the
 * variable table and the unit table. modelDescriptionOf sets the order of the parts and takes from
 * the DescriptionSpelling whatever differs between versions, including the function that writes
 * each variable. The attribute helpers append to an element that the caller has opened and must
 * close. Value references in the model structure are shifted by the spelling's offset, both where
 * a variable is addressed and where it is a dependency.
 */
#include "xml_writer.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "package_contents.h"
#include "shared/model_identity.h"
#include "units.h"

namespace hallblock::package {

std::string coSimulationStart(const std::string& capabilities) {
    std::string xml = "  <CoSimulation";
    attribute(xml, "modelIdentifier", modelIdentifier);
    // The capabilities are appended as they are, so they must bring their own leading space and
    // escaping.
    return xml + capabilities;
}

const char* causalityName(Causality causality) {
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
    }
    // Reached only for a value outside the enumerators. With no default case, a compiler can warn
    // when a new enumerator is not handled.
    return "";
}

const char* variabilityName(Variability variability) {
    switch (variability) {
    case Variability::fixed:
        return "fixed";
    case Variability::tunable:
        return "tunable";
    case Variability::continuous:
        return "continuous";
    }
    return "";
}

const char* initialName(Initial initial) {
    return initial == Initial::exact ? "exact" : "calculated";
}

namespace {

bool unitListed(const Unit& unit, const char* alsoListed) {
    // The null test comes first because strcmp must not be given a null pointer.
    return (alsoListed != nullptr && std::strcmp(unit.name, alsoListed) == 0) ||
           std::any_of(std::begin(variables), std::end(variables),
                       [&](const Variable& v) { return std::strcmp(v.unit, unit.name) == 0; });
}

} // namespace

// Goes through the unit table, not the variables, so a unit shared by several variables is defined
// once. A unit that a variable names but the table lacks gets no definition here.
std::string unitDefinitions(const char* alsoListed) {
    std::string xml = "  <UnitDefinitions>\n";
    for (const Unit& unit : units) {
        if (!unitListed(unit, alsoListed)) {
            continue;
        }
        xml += "    <Unit";
        attribute(xml, "name", unit.name);
        xml += ">\n      <BaseUnit";
        const std::pair<const char*, int> exponents[] = {
            {"kg", unit.kg}, {"m", unit.m}, {"s", unit.s}, {"K", unit.K}};
        for (const auto& [base, exponent] : exponents) {
            // Zero exponents are left out, as zero is their default: W/K gives kg 1, m 2, s -3 and
            // K -1, while the unit 1 gives a BaseUnit without attributes.
            if (exponent != 0) {
                attribute(xml, base, std::to_string(exponent));
            }
        }
        xml += "/>\n";
        if (const DisplayUnit* display = findDisplayUnit(unit.name)) {
            xml += "      <DisplayUnit";
            attribute(xml, "name", display->name);
            // A factor of 1 is the default and is left out. For K only the offset -273.15 is
            // written, so 293.15 K is shown as 20 degC.
            if (display->factor != 1.0) {
                attribute(xml, "factor", decimal(display->factor));
            }
            attribute(xml, "offset", decimal(display->offset));
            xml += "/>\n";
        }
        xml += "    </Unit>\n";
    }
    xml += "  </UnitDefinitions>\n";
    return xml;
}

void variableAttributes(std::string& xml, const Variable& v) {
    attribute(xml, "name", v.name);
    attribute(xml, "valueReference", std::to_string(v.valueReference));
    attribute(xml, "description", v.description);
    attribute(xml, "causality", causalityName(v.causality));
    attribute(xml, "variability", variabilityName(v.variability));
    // An input takes no initial (in FMI 3.0 its default, exact).
    if (v.causality != Causality::input) {
        attribute(xml, "initial", initialName(v.initial));
    }
}

void realAttributes(std::string& xml, const Variable& v, fmi2ValueReference state) {
    attribute(xml, "unit", v.unit);
    // Absolute temperatures may be shown in degrees Celsius; a difference
    // keeps its kelvin.
    if (v.relativeQuantity) {
        attribute(xml, "relativeQuantity", "true");
    } else if (const DisplayUnit* display = findDisplayUnit(v.unit)) {
        attribute(xml, "displayUnit", display->name);
    }
    // An input's start value is what the model uses until the importer
    // writes it.
    if (v.causality == Causality::input || v.initial == Initial::exact) {
        // A calculated variable gets no start, since its value comes from the model and not from
        // the importer.
        attribute(xml, "start", decimal(v.start));
    }
    // Only the derivative's own entry refers to the state; for other variables the argument is
    // ignored.
    if (v.valueReference == continuousStateDerivative) {
        attribute(xml, "derivative", std::to_string(state));
    }
}

std::string defaultExperimentElement() {
    std::string xml = "  <DefaultExperiment";
    attribute(xml, "startTime", decimal(defaultExperiment.startTime));
    attribute(xml, "stopTime", decimal(defaultExperiment.stopTime));
    attribute(xml, "stepSize", decimal(defaultExperiment.stepSize));
    xml += "/>\n";
    return xml;
}

bool initialUnknown(const Variable& v) {
    const bool stateOrDerivative =
        v.valueReference == continuousState || v.valueReference == continuousStateDerivative;
    // A calculated parameter counts whatever its initial is. An output, the state or its
    // derivative counts only when calculated, so a state that starts from an exact value is left
    // out.
    return v.causality == Causality::calculatedParameter ||
           ((v.causality == Causality::output || stateOrDerivative) &&
            v.initial == Initial::calculated);
}

namespace {

std::string unknown(const StructureSpelling& spelling, const char* element, fmi2ValueReference vr,
                    const std::string* dependencies) {
    // The element text must hold the opened tag without its end, because the attributes and the
    // closing are added here.
    std::string xml = element;
    // With an offset of 1, value reference 3 is written as 4.
    attribute(xml, spelling.addressName, std::to_string(vr + spelling.offset));
    // Null leaves the attribute out, which declares a possible dependency on everything known. An
    // empty list would still be written and would declare no dependency at all.
    if (dependencies != nullptr) {
        attribute(xml, "dependencies", *dependencies);
    }
    return xml + "/>\n";
}

std::string modelStructure(const StructureSpelling& spelling) {
    // The same offset is used here as in unknown, so dependencies and addresses count alike. Every
    // output is given this one list.
    const std::string outputs = sortedList(outputDependencies, spelling.offset);
    const std::string derivative = sortedList(derivativeDependencies, spelling.offset);
    std::string xml = "  <ModelStructure>\n";
    xml += spelling.outputs.groupStart;
    for (const Variable& v : variables) {
        if (v.causality == Causality::output) {
            xml += unknown(spelling, spelling.outputs.element, v.valueReference, &outputs);
        }
    }
    xml += spelling.outputs.groupEnd;
    xml += spelling.derivatives.groupStart;
    xml += unknown(spelling, spelling.derivatives.element, continuousStateDerivative, &derivative);
    xml += spelling.derivatives.groupEnd;
    xml += spelling.initialUnknowns.groupStart;
    for (const Variable& v : variables) {
        if (initialUnknown(v)) {
            xml += unknown(spelling, spelling.initialUnknowns.element, v.valueReference, nullptr);
        }
    }
    xml += spelling.initialUnknowns.groupEnd;
    xml += "  </ModelStructure>\n";
    return xml;
}

} // namespace

std::string modelDescriptionOf(const DescriptionSpelling& spelling) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fmiModelDescription";
    attribute(xml, "fmiVersion", spelling.fmiVersion);
    attribute(xml, "modelName", modelIdentifier);
    attribute(xml, spelling.identityName, modelGuid);
    attribute(xml, "description", spelling.description);
    attribute(xml, "version", HALLBLOCK_PROJECT_VERSION);
    attribute(xml, "generationTool", HALLBLOCK_PROJECT_NAME " " HALLBLOCK_PROJECT_VERSION);
    attribute(xml, "variableNamingConvention", "flat");
    xml += ">\n";
    // The order of the parts from here on is fixed by the FMI schema. The interface, log
    // categories and leading variables go in unescaped, so each must already be complete XML.
    xml += spelling.interface;
    xml += unitDefinitions(spelling.alsoListedUnit);
    xml += spelling.logCategories;
    xml += defaultExperimentElement();
    xml += "  <ModelVariables>\n";
    xml += spelling.leadingVariables;
    for (const Variable& v : variables) {
        // Called through the spelling's function pointer, which must not be null; variables keep
        // the order of the table, on which numbering by position depends.
        xml += spelling.variable(v);
    }
    xml += "  </ModelVariables>\n";
    xml += modelStructure(spelling.structure);
    xml += "</fmiModelDescription>\n";
    return xml;
}

} // namespace hallblock::package
