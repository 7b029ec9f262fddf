// Model descriptions of each FMI version around the given variables, for
// the tests of the readers.
#ifndef COSIM_TESTS_DESCRIPTIONS_H
#define COSIM_TESTS_DESCRIPTIONS_H

#include <string>

namespace cosim_test {

// FMI 2.0, with extra elements before ModelVariables.
inline std::string description(const std::string& variables, const std::string& head = "",
                               const std::string& version = "2.0") {
    return "<?xml version=\"1.0\"?>\n<fmiModelDescription fmiVersion=\"" + version +
           "\" modelName=\"m\" guid=\"{g}\">\n<CoSimulation modelIdentifier=\"m\"/>\n" + head +
           "<ModelVariables>\n" + variables + "</ModelVariables>\n</fmiModelDescription>\n";
}

// FMI 3.0, with the interface elements given.
inline std::string
description3(const std::string& variables, const std::string& version = "3.0",
             const std::string& interface = "<CoSimulation modelIdentifier=\"m\"/>") {
    return "<?xml version=\"1.0\"?>\n<fmiModelDescription fmiVersion=\"" + version +
           "\" modelName=\"m\" instantiationToken=\"{t}\">\n" + interface + "\n<ModelVariables>\n" +
           variables + "</ModelVariables>\n</fmiModelDescription>\n";
}

// FMI 1.0: `root` adds attributes to the root, `head` elements before
// ModelVariables and `tail` after it (an Implementation makes it
// Co-Simulation).
inline std::string description1(const std::string& variables, const std::string& head = "",
                                const std::string& tail = "",
                                const std::string& root = " numberOfContinuousStates=\"0\" "
                                                          "numberOfEventIndicators=\"0\"") {
    return "<?xml version=\"1.0\"?>\n<fmiModelDescription fmiVersion=\"1.0\" modelName=\"m\" "
           "modelIdentifier=\"m\" guid=\"{g}\"" +
           root + ">\n" + head + "<ModelVariables>\n" + variables + "</ModelVariables>\n" + tail +
           "</fmiModelDescription>\n";
}

} // namespace cosim_test

#endif // COSIM_TESTS_DESCRIPTIONS_H
