// Writes the thermostat's modelDescription.xml from its variable table. It
// runs on the build host and reads nothing but its argument, so a cross build
// of the library needs no binary of it, and it writes no time stamp, so two
// builds give the same bytes.
//
//   hallblock_thermostat_description <folder> [--platform <name>]...
//
// The platforms the archive carries are given as the packaging gives them to
// every generator; the description is the same for all.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "package_contents.h"
#include "variables.h"

namespace {

using hallblock::package::attribute;
using hallblock::package::decimal;
using hallblock::thermostat::Causality;
using hallblock::thermostat::Variability;
using hallblock::thermostat::Variable;

const char* causalityName(Causality causality) {
    switch (causality) {
    case Causality::independent:
        return "independent";
    case Causality::parameter:
        return "parameter";
    case Causality::input:
        return "input";
    case Causality::output:
        return "output";
    }
    return "";
}

const char* variabilityName(Variability variability) {
    switch (variability) {
    case Variability::fixed:
        return "fixed";
    case Variability::discrete:
        return "discrete";
    case Variability::continuous:
        return "continuous";
    }
    return "";
}

// The attributes in the order of the schema's documentation; an input's
// initial is exact by default and the independent variable has none.
std::string variableElement(const Variable& v) {
    std::string xml = "    <Float64";
    attribute(xml, "name", v.name);
    attribute(xml, "valueReference", std::to_string(v.valueReference));
    attribute(xml, "description", v.description);
    attribute(xml, "causality", causalityName(v.causality));
    attribute(xml, "variability", variabilityName(v.variability));
    if (v.causality == Causality::parameter) {
        attribute(xml, "initial", "exact");
    } else if (v.causality == Causality::output) {
        attribute(xml, "initial", "calculated");
    }
    attribute(xml, "unit", v.unit);
    if (v.relativeQuantity) {
        attribute(xml, "relativeQuantity", "true");
        attribute(xml, "min", "0");
    } else if (std::string(v.unit) == "K") {
        attribute(xml, "displayUnit", "degC");
    }
    if (v.causality == Causality::parameter || v.causality == Causality::input) {
        attribute(xml, "start", decimal(v.start));
    }
    return xml + "/>\n";
}

std::string modelDescription() {
    namespace t = hallblock::thermostat;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fmiModelDescription";
    attribute(xml, "fmiVersion", "3.0");
    attribute(xml, "modelName", t::modelIdentifier);
    attribute(xml, "instantiationToken", t::instantiationToken);
    attribute(xml, "description", "A hysteresis thermostat, the example controller of the room");
    attribute(xml, "version", HALLBLOCK_PROJECT_VERSION);
    attribute(xml, "generationTool", HALLBLOCK_PROJECT_NAME " " HALLBLOCK_PROJECT_VERSION);
    attribute(xml, "variableNamingConvention", "flat");
    xml += ">\n  <CoSimulation";
    attribute(xml, "modelIdentifier", t::modelIdentifier);
    // Any step size: the signal is decided once per step. No event mode, no
    // state to save, no derivatives for the importer, never an early return.
    xml += " canHandleVariableCommunicationStepSize=\"true\" hasEventMode=\"false\""
           " canGetAndSetFMUState=\"false\" canSerializeFMUState=\"false\""
           " providesDirectionalDerivatives=\"false\" mightReturnEarlyFromDoStep=\"false\""
           " providesIntermediateUpdate=\"false\" canBeInstantiatedOnlyOncePerProcess=\"false\""
           "/>\n"
           "  <UnitDefinitions>\n"
           "    <Unit name=\"1\">\n      <BaseUnit/>\n    </Unit>\n"
           "    <Unit name=\"K\">\n      <BaseUnit K=\"1\"/>\n"
           "      <DisplayUnit name=\"degC\" offset=\"-273.15\"/>\n    </Unit>\n"
           "    <Unit name=\"s\">\n      <BaseUnit s=\"1\"/>\n    </Unit>\n"
           "  </UnitDefinitions>\n"
           "  <LogCategories>\n"
           "    <Category name=\"logStatusWarning\" description=\"Calls that did their work "
           "with a reservation, such as an unknown log category\"/>\n"
           "    <Category name=\"logStatusError\" description=\"Refusals: calls the state does "
           "not allow, bad arguments, a negative hysteresis\"/>\n"
           "  </LogCategories>\n"
           "  <DefaultExperiment startTime=\"0\" stopTime=\"86400\" stepSize=\"10\"/>\n"
           "  <ModelVariables>\n";
    for (const Variable& v : t::variables) {
        xml += variableElement(v);
    }
    // The signal depends on no input of the same instant (it is computed
    // from those before the step); at initialization on the two inputs.
    const std::string signal = std::to_string(t::controlSignal);
    xml += "  </ModelVariables>\n  <ModelStructure>\n"
           "    <Output valueReference=\"" +
           signal +
           "\" dependencies=\"\"/>\n"
           "    <InitialUnknown valueReference=\"" +
           signal + "\" dependencies=\"" + std::to_string(t::temperature) + " " +
           std::to_string(t::setpoint) + "\"/>\n  </ModelStructure>\n</fmiModelDescription>\n";
    return xml;
}

} // namespace

int main(int argc, char** argv) {
    bool usage = argc < 2;
    for (int i = 2; i < argc && !usage; i += 2) {
        usage = i + 1 >= argc || std::strcmp(argv[i], "--platform") != 0;
    }
    if (usage) {
        std::fprintf(stderr, "usage: %s <folder> [--platform <name>]...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    return hallblock::package::writeFile(folder / "modelDescription.xml", modelDescription()) ? 0
                                                                                              : 1;
}
