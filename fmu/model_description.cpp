// modelDescription.xml, written from the variable table. Variables are listed
// in the order of their value references, so the index the model structure
// uses (counted from 1) is the reference plus one.
#include "model/variables.h"
#include "package_contents.h"
#include "shared/model_identity.h"
#include "units.h"
#include "xml_writer.h"

namespace hallblock::package {

namespace {

constexpr bool sameText(const char* a, const char* b) {
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// The combinations of causality, variability and initial the FMI 2.0
// standard allows, among those the table can express.
constexpr bool allowedCombination(const Variable& v) {
    switch (v.causality) {
    case Causality::parameter:
        return v.variability != Variability::continuous && v.initial == Initial::exact;
    case Causality::calculatedParameter:
        return v.variability != Variability::continuous && v.initial == Initial::calculated;
    case Causality::input:
        return v.variability == Variability::continuous && v.initial == Initial::exact;
    case Causality::output:
        return v.variability == Variability::continuous;
    case Causality::local:
        return v.variability == Variability::continuous || v.initial == Initial::calculated;
    }
    return false;
}

constexpr bool unitDeclared(const char* name) {
    for (const Unit& unit : units) {
        if (sameText(unit.name, name)) {
            return true;
        }
    }
    return false;
}

constexpr bool tableDescribable() {
    int outputs = 0;
    for (const Variable& v : variables) {
        if (!allowedCombination(v) || !unitDeclared(v.unit) || v.description[0] == '\0') {
            return false;
        }
        outputs += v.causality == Causality::output ? 1 : 0;
    }
    // outputDependencies describes the one output.
    return outputs == 1;
}

static_assert(tableDescribable(),
              "every variable has an allowed combination, a declared unit and a description, "
              "and there is one output");

fmi2ValueReference indexOf(fmi2ValueReference vr) {
    return vr + 1;
}

std::string coSimulation(const PackageContents& contents) {
    // What the library can do, and nothing more: it takes any step size, keeps
    // no state that could be saved, computes no derivatives for the importer,
    // and allocates through the importer's callbacks only.
    std::string xml = coSimulationStart(
        " needsExecutionTool=\"false\" canHandleVariableCommunicationStepSize=\"true\""
        " canInterpolateInputs=\"false\" maxOutputDerivativeOrder=\"0\""
        " canRunAsynchronuously=\"false\" canBeInstantiatedOnlyOncePerProcess=\"false\""
        " canNotUseMemoryManagementFunctions=\"false\" canGetAndSetFMUstate=\"false\""
        " canSerializeFMUstate=\"false\" providesDirectionalDerivative=\"false\"");
    xml += ">\n    <SourceFiles>\n";
    for (const std::string& file : contents.sourceFiles) {
        xml += "      <File";
        attribute(xml, "name", file);
        xml += "/>\n";
    }
    xml += "    </SourceFiles>\n  </CoSimulation>\n";
    return xml;
}

std::string scalarVariable(const Variable& v) {
    std::string xml =
        "    <!-- index " + std::to_string(indexOf(v.valueReference)) + " -->\n    <ScalarVariable";
    variableAttributes(xml, v);
    xml += ">\n      <Real";
    realAttributes(xml, v, indexOf(continuousState));
    xml += "/>\n    </ScalarVariable>\n";
    return xml;
}

} // namespace

std::string modelDescription(const PackageContents& contents) {
    return modelDescriptionOf({
        "2.0",
        "guid",
        HALLBLOCK_PROJECT_DESCRIPTION,
        coSimulation(contents),
        nullptr,
        "  <LogCategories>\n    <Category name=\"error\" "
        "description=\"Refusals to create an instance or to step\"/>\n  </LogCategories>\n",
        "",
        scalarVariable,
        // Grouped by kind, each unknown addressed by its index.
        {
            {"    <Outputs>\n", "      <Unknown", "    </Outputs>\n"},
            {"    <Derivatives>\n", "      <Unknown", "    </Derivatives>\n"},
            {"    <InitialUnknowns>\n", "      <Unknown", "    </InitialUnknowns>\n"},
            "index",
            1,
        },
    });
}

} // namespace hallblock::package
