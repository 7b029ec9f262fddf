// modelDescription.xml of the FMI 3.0 archive and its
// sources/buildDescription.xml, written from the same variable table as the
// FMI 2.0 description. FMI 3.0 addresses variables by value reference, also
// in the model structure and in `derivative`, and wants the independent
// variable declared.
#include "fmi3/independent_variable.h"
#include "model/variables.h"
#include "package_contents.h"
#include "shared/model_identity.h"
#include "shared/model_instance.h"
#include "xml_writer.h"

namespace hallblock::package {

namespace {

// What the library can do, in the FMI 3.0 spellings: any communication step
// size, covered in fixed internal steps; no event mode, no state to save, no
// derivatives for the importer, never an early return.
std::string coSimulation() {
    std::string capabilities = " canHandleVariableCommunicationStepSize=\"true\"";
    attribute(capabilities, "fixedInternalStepSize", decimal(integrationStep));
    capabilities += " hasEventMode=\"false\" canGetAndSetFMUState=\"false\""
                    " canSerializeFMUState=\"false\" providesDirectionalDerivatives=\"false\""
                    " mightReturnEarlyFromDoStep=\"false\" providesIntermediateUpdate=\"false\""
                    " canBeInstantiatedOnlyOncePerProcess=\"false\"";
    return coSimulationStart(capabilities) + "/>\n";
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
    variableAttributes(xml, v);
    realAttributes(xml, v, continuousState);
    xml += "/>\n";
    return xml;
}

} // namespace

std::string modelDescriptionFmi3(const PackageContents& /*contents*/) {
    return modelDescriptionOf({
        "3.0",
        // The token is the GUID of the FMI 2.0 archive: the same model.
        "instantiationToken",
        "A heated room as an FMI 3.0 co-simulation model",
        coSimulation(),
        // The unit of the independent variable, which is not in the table.
        "s",
        logCategories(),
        independentVariable(),
        float64,
        // Each unknown an element of its kind, addressed by its value
        // reference.
        {
            {"", "    <Output", ""},
            {"", "    <ContinuousStateDerivative", ""},
            {"", "    <InitialUnknown", ""},
            "valueReference",
            0,
        },
    });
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
