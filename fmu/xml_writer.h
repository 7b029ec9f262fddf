// The pieces of XML that the FMI 2.0 and the FMI 3.0 model descriptions write
// the same way, from the same variable table: attributes, the names of the
// table's kinds, the unit definitions, the default experiment, the lists of
// value references, and the description as a whole in its order of parts.
// What the two versions spell differently stays in model_description.cpp and
// model_description_fmi3.cpp, which hand it over as a DescriptionSpelling.
#ifndef HALLBLOCK_FMU_XML_WRITER_H
#define HALLBLOCK_FMU_XML_WRITER_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "model/variables.h"
#include "package_contents.h"

namespace hallblock::package {

// `<CoSimulation modelIdentifier="hallblock"` with the version's attributes
// of its capabilities after it, written out; the element is left open.
std::string coSimulationStart(const std::string& capabilities);

const char* causalityName(Causality causality);
const char* variabilityName(Variability variability);
const char* initialName(Initial initial);

// <UnitDefinitions> with each unit a variable uses, in the order of the unit
// table, and also the unit named `alsoListed` when it is not null.
std::string unitDefinitions(const char* alsoListed);

// The attributes of a variable's own element: name, valueReference,
// description, causality, variability and, but for an input, initial.
void variableAttributes(std::string& xml, const Variable& v);

// The attributes of its real type: unit, relativeQuantity or displayUnit,
// start where it has one, and for the derivative the state it is of, as
// `state` names it (an index in FMI 2.0, a value reference in FMI 3.0).
void realAttributes(std::string& xml, const Variable& v, fmi2ValueReference state);

// <DefaultExperiment .../> with the table's start, stop and step.
std::string defaultExperimentElement();

// How a version writes <ModelStructure>: each kind of unknown (the outputs,
// the derivative, the initial unknowns) as an element of its own, inside a
// group when the version has one (FMI 2.0) and none when not (FMI 3.0), each
// addressed as the version addresses a variable: its value reference plus
// `offset`, under the attribute `addressName`.
struct StructureSpelling {
    struct Kind {
        const char* groupStart; // "" for none
        const char* element;
        const char* groupEnd;
    };
    Kind outputs;
    Kind derivatives;
    Kind initialUnknowns;
    const char* addressName;
    fmi2ValueReference offset;
};

// What a version writes its own way in modelDescription.xml. The rest, the
// model's name, version and tool, the unit definitions, the default
// experiment and the order of the parts, both write alike.
struct DescriptionSpelling {
    const char* fmiVersion;
    const char* identityName; // the attribute that carries the GUID
    const char* description;
    std::string interface;      // the element of the kind of FMU
    const char* alsoListedUnit; // a unit no variable of the table has, or null
    std::string logCategories;
    std::string leadingVariables; // written before those of the table
    std::string (*variable)(const Variable& v);
    StructureSpelling structure;
};

std::string modelDescriptionOf(const DescriptionSpelling& spelling);

// The unknowns both standards require at initialization: the outputs and the
// states and derivatives that are not initialized exactly, and every
// calculated parameter. Their dependencies are left out, which declares that
// each may depend on everything known at initialization.
bool initialUnknown(const Variable& v);

// The references, each plus `offset`, sorted and separated by spaces.
template <std::size_t n>
std::string sortedList(const ValueReference (&references)[n], fmi2ValueReference offset) {
    std::vector<fmi2ValueReference> numbers;
    for (ValueReference vr : references) {
        numbers.push_back(vr + offset);
    }
    std::sort(numbers.begin(), numbers.end());
    std::string list;
    for (fmi2ValueReference number : numbers) {
        list += (list.empty() ? "" : " ") + std::to_string(number);
    }
    return list;
}

} // namespace hallblock::package

#endif // HALLBLOCK_FMU_XML_WRITER_H
