// The built package as the tests see it: unpacked once per test program into
// a fresh folder, its model description read, and its sources built with the
// command its documentation gives.
#ifndef HALLBLOCK_FMU_TESTS_PACKAGE_FIXTURE_H
#define HALLBLOCK_FMU_TESTS_PACKAGE_FIXTURE_H

#include <string>
#include <vector>

#include "fmi2/fmi2_types.h"
#include "package_reader.h"

namespace package {

struct Unpacked {
    std::string folder;
    std::vector<std::string> entries; // in the order of the archive
    Element modelDescription;
    std::string documentation; // path of documentation/index.html
};

// Throws if the package cannot be unpacked or its model description read.
const Unpacked& unpacked();

// The compile command of the documentation, run in sources/ of the unpacked
// package: the path of the library it built, or empty if it failed.
const std::string& libraryFromSources();

// A declared variable as an importer reads it, with the defaults the FMI 2.0
// standard gives for missing attributes; `initial` stays empty when absent.
struct Declared {
    unsigned index; // counted from 1, as the model structure counts
    std::string name;
    fmi2ValueReference valueReference;
    std::string causality;
    std::string variability;
    std::string initial;
    const Element* real;
};

std::vector<Declared> declaredVariables(const Element& modelDescription);
const Declared& declared(const std::vector<Declared>& variables, const std::string& name);

} // namespace package

#endif // HALLBLOCK_FMU_TESTS_PACKAGE_FIXTURE_H
