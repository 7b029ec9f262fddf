/*
 * Unpacks an FMI 2.0 archive, builds a library from the sources in it and turns its variable list
 * into records that tests can search. The build starts from the unpacked folder, so asking for the
 * library first unpacks the archive if that has not happened yet. Both results stay in static
 * locals for the rest of the program. A variable is looked up by name in the list made from a
 * model description, and a missing name throws.
 */
#include "package_fixture.h"

#include <cstdlib>
#include <stdexcept>

namespace package {

const Unpacked& unpacked() {
    static const Unpacked package = [] {
        Unpacked p;
        p.folder = HALLBLOCK_UNPACK_FOLDER;
        p.entries = unpack(HALLBLOCK_FMU_PATH, p.folder);
        p.modelDescription = readXml(p.folder + "/modelDescription.xml");
        p.documentation = p.folder + "/documentation/index.html";
        return p;
    }();
    return package;
}

const std::string& libraryFromSources() {
    static const std::string library = [] {
        const Unpacked& p = unpacked();
        const std::string command = htmlTextById(p.documentation, "compile-command");
        if (command.empty()) {
            return std::string();
        }
        const std::string sources = p.folder + "/sources";
        const std::string line = "cd '" + sources + "' && " + command;
        // A failed build is remembered as an empty path and not tried again.
        if (std::system(line.c_str()) != 0) {
            return std::string();
        }
        return sources + "/hallblock.so";
    }();
    return library;
}

std::vector<Declared> declaredVariables(const Element& modelDescription) {
    std::vector<Declared> variables;
    unsigned index = 0;
    for (const Element* v : modelDescription.child("ModelVariables").all("ScalarVariable")) {
        Declared d;
        d.index = ++index;
        d.name = (*v)["name"];
        d.valueReference = static_cast<fmi2ValueReference>(std::stoul((*v)["valueReference"]));
        d.causality = v->has("causality") ? (*v)["causality"] : "local";
        d.variability = v->has("variability") ? (*v)["variability"] : "continuous";
        d.initial = v->has("initial") ? (*v)["initial"] : "";
        // Points into modelDescription, which must outlive the records. A variable without a Real
        // child throws here.
        d.real = &v->child("Real");
        variables.push_back(d);
    }
    return variables;
}

const Declared& declared(const std::vector<Declared>& variables, const std::string& name) {
    for (const Declared& d : variables) {
        if (d.name == name) {
            return d;
        }
    }
    throw std::runtime_error("no variable " + name + " declared");
}

} // namespace package
