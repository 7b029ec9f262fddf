// modelDescription.xml of the FMI 3.0 archive and its
// sources/buildDescription.xml, written from the same variable table as the
// FMI 2.0 description. FMI 3.0 addresses variables by value reference, also
// in the model structure and in `derivative`, and wants the independent
// variable declared.
#include <algorithm>
#include <iterator>

#include "fmi/model_identity.h"
#include "fmi/model_instance.h"
#include "fmi3/independent_variable.h"
#include "model/variables.h"
#include "package_contents.h"
#include "units.h"

namespace hallblock::package {

namespace {

void attribute(std::string& xml, const char* name, const std::string& value) {
    xml += ' ';
    xml += name;
    xml += "=\"" + escaped(value.c_str()) + '"';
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

template <std::size_t n> std::string referenceList(const ValueReference (&references)[n]) {
    std::vector<fmi2ValueReference> sorted(std::begin(references), std::end(references));
    std::sort(sorted.begin(), sorted.end());
    std::string list;
    for (fmi2ValueReference vr : sorted) {
        list += (list.empty() ? "" : " ") + std::to_string(vr);
    }
    return list;
}

// What the library can do, in the FMI 3.0 spellings: any communication step
// size, covered in fixed internal steps; no event mode, no state to save, no
// derivatives for the importer, never an early return.
std::string coSimulation() {
    std::string xml = "  <CoSimulation";
    attribute(xml, "modelIdentifier", modelIdentifier);
    attribute(xml, "canHandleVariableCommunicationStepSize", "true");
    attribute(xml, "fixedInternalStepSize", decimal(integrationStep));
    attribute(xml, "hasEventMode", "false");
    attribute(xml, "canGetAndSetFMUState", "false");
    attribute(xml, "canSerializeFMUState", "false");
    attribute(xml, "providesDirectionalDerivatives", "false");
    attribute(xml, "mightReturnEarlyFromDoStep", "false");
    attribute(xml, "providesIntermediateUpdate", "false");
    attribute(xml, "canBeInstantiatedOnlyOncePerProcess", "false");
    xml += "/>\n";
    return xml;
}

bool unitUsed(const Unit& unit) {
    return std::string(unit.name) == "s" ||
           std::any_of(std::begin(variables), std::end(variables),
                       [&](const Variable& v) { return std::string(v.unit) == unit.name; });
}

std::string unitDefinitions() {
    std::string xml = "  <UnitDefinitions>\n";
    for (const Unit& unit : units) {
        if (!unitUsed(unit)) {
            continue;
        }
        xml += "    <Unit";
        attribute(xml, "name", unit.name);
        xml += ">\n      <BaseUnit";
        const std::pair<const char*, int> exponents[] = {
            {"kg", unit.kg}, {"m", unit.m}, {"s", unit.s}, {"K", unit.K}};
        for (const auto& [base, exponent] : exponents) {
            if (exponent != 0) {
                attribute(xml, base, std::to_string(exponent));
            }
        }
        xml += "/>\n";
        if (const DisplayUnit* display = findDisplayUnit(unit.name)) {
            xml += "      <DisplayUnit";
            attribute(xml, "name", display->name);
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

std::string logCategories() {
    return "  <LogCategories>\n"
           "    <Category name=\"logStatusWarning\" description=\"Calls that did their work "
           "with a reservation, such as an unknown log category\"/>\n"
           "    <Category name=\"logStatusError\" description=\"Refusals: calls the state does "
           "not allow, bad arguments, steps past the stop time\"/>\n"
           "  </LogCategories>\n";
}

std::string independentVariable() {
    std::string xml = "    <Float64";
    attribute(xml, "name", fmi3::timeName);
    attribute(xml, "valueReference", std::to_string(fmi3::timeReference));
    attribute(xml, "description", fmi3::timeDescription);
    attribute(xml, "causality", "independent");
    attribute(xml, "variability", "continuous");
    attribute(xml, "unit", "s");
    xml += "/>\n";
    return xml;
}

std::string float64(const Variable& v) {
    std::string xml = "    <Float64";
    attribute(xml, "name", v.name);
    attribute(xml, "valueReference", std::to_string(v.valueReference));
    attribute(xml, "description", v.description);
    attribute(xml, "causality", causalityName(v.causality));
    attribute(xml, "variability", variabilityName(v.variability));
    // An input takes its default, exact; its start value is what the model
    // uses until the importer writes it.
    const bool hasStart = v.causality == Causality::input || v.initial == Initial::exact;
    if (v.causality != Causality::input) {
        attribute(xml, "initial", v.initial == Initial::exact ? "exact" : "calculated");
    }
    attribute(xml, "unit", v.unit);
    // Absolute temperatures may be shown in degrees Celsius; a difference
    // keeps its kelvin.
    if (v.relativeQuantity) {
        attribute(xml, "relativeQuantity", "true");
    } else if (const DisplayUnit* display = findDisplayUnit(v.unit)) {
        attribute(xml, "displayUnit", display->name);
    }
    if (hasStart) {
        attribute(xml, "start", decimal(v.start));
    }
    if (v.valueReference == continuousStateDerivative) {
        attribute(xml, "derivative", std::to_string(continuousState));
    }
    xml += "/>\n";
    return xml;
}

// The unknowns FMI 3.0 requires at initialization: the outputs, the states
// and derivatives that are not initialized exactly, and every calculated
// parameter. Without dependencies each may depend on everything known.
bool initialUnknown(const Variable& v) {
    const bool stateOrDerivative =
        v.valueReference == continuousState || v.valueReference == continuousStateDerivative;
    return v.causality == Causality::calculatedParameter ||
           ((v.causality == Causality::output || stateOrDerivative) &&
            v.initial == Initial::calculated);
}

std::string modelStructure() {
    std::string xml = "  <ModelStructure>\n";
    for (const Variable& v : variables) {
        if (v.causality == Causality::output) {
            xml += "    <Output valueReference=\"" + std::to_string(v.valueReference) +
                   "\" dependencies=\"" + referenceList(outputDependencies) + "\"/>\n";
        }
    }
    xml += "    <ContinuousStateDerivative valueReference=\"" +
           std::to_string(continuousStateDerivative) + "\" dependencies=\"" +
           referenceList(derivativeDependencies) + "\"/>\n";
    for (const Variable& v : variables) {
        if (initialUnknown(v)) {
            xml += "    <InitialUnknown valueReference=\"" + std::to_string(v.valueReference) +
                   "\"/>\n";
        }
    }
    xml += "  </ModelStructure>\n";
    return xml;
}

} // namespace

std::string modelDescriptionFmi3(const PackageContents& /*contents*/) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fmiModelDescription";
    attribute(xml, "fmiVersion", "3.0");
    attribute(xml, "modelName", modelIdentifier);
    // The token is the GUID of the FMI 2.0 archive: the same model.
    attribute(xml, "instantiationToken", modelGuid);
    attribute(xml, "description", "A heated room as an FMI 3.0 co-simulation model");
    attribute(xml, "version", HALLBLOCK_PROJECT_VERSION);
    attribute(xml, "generationTool", HALLBLOCK_PROJECT_NAME " " HALLBLOCK_PROJECT_VERSION);
    attribute(xml, "variableNamingConvention", "flat");
    xml += ">\n";
    xml += coSimulation();
    xml += unitDefinitions();
    xml += logCategories();
    xml += "  <DefaultExperiment";
    attribute(xml, "startTime", decimal(defaultExperiment.startTime));
    attribute(xml, "stopTime", decimal(defaultExperiment.stopTime));
    attribute(xml, "stepSize", decimal(defaultExperiment.stepSize));
    xml += "/>\n  <ModelVariables>\n";
    xml += independentVariable();
    for (const Variable& v : variables) {
        xml += float64(v);
    }
    xml += "  </ModelVariables>\n";
    xml += modelStructure();
    xml += "</fmiModelDescription>\n";
    return xml;
}

// One configuration for every platform: the listed files, compiled as C++17
// with the include folders under sources/, make the library.
std::string buildDescription(const PackageContents& contents) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<fmiBuildDescription fmiVersion=\"3.0\">\n  <BuildConfiguration";
    attribute(xml, "modelIdentifier", modelIdentifier);
    attribute(xml, "description", "The FMI 3.0 library of the room model");
    xml += ">\n    <SourceFileSet";
    attribute(xml, "language", "C++17");
    attribute(xml, "compilerOptions", "-ffp-contract=off -fno-exceptions -fno-rtti");
    xml += ">\n";
    for (const std::string& file : contents.sourceFiles) {
        xml += "      <SourceFile";
        attribute(xml, "name", file);
        xml += "/>\n";
    }
    xml += "      <PreprocessorDefinition name=\"HALLBLOCK_BUILDING\" description=\"Marks the "
           "FMI functions for export\"/>\n"
           "      <IncludeDirectory name=\"include\"/>\n"
           "      <IncludeDirectory name=\"src\"/>\n"
           "    </SourceFileSet>\n  </BuildConfiguration>\n</fmiBuildDescription>\n";
    return xml;
}

} // namespace hallblock::package
