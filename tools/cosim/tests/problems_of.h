// What --validate prints for a model description, for the tests of the
// FMI 2.0 and the FMI 3.0 checks.
#ifndef COSIM_TESTS_PROBLEMS_OF_H
#define COSIM_TESTS_PROBLEMS_OF_H

#include <algorithm>
#include <string>
#include <vector>

#include "description/reader.h"
#include "validation/rules.h"

namespace cosim_test {

// The formatted problems of the description's text, sorted; a description
// that does not read gives its one refusal.
inline std::vector<std::string> problemsOf(const std::string& text) {
    const cosim::Result<cosim::ModelDescription> read = cosim::parseModelDescription(text);
    if (!read) {
        return {cosim::formatProblem(cosim::parseProblem(read.error()))};
    }
    std::vector<std::string> lines;
    for (const cosim::Problem& problem : cosim::validateModelDescription(*read)) {
        lines.push_back(cosim::formatProblem(problem));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace cosim_test

#endif // COSIM_TESTS_PROBLEMS_OF_H
