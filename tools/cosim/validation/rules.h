// The checks of a model description that cosim --validate prints and a run
// holds an FMU to: each rule of the FMI 2.0 standard is one function, and the
// list of them is in validation.cpp. Errors make results wrong or a run
// impossible, and refuse a run; warnings name what the standard asks for but
// a run can do without.
#ifndef COSIM_VALIDATION_RULES_H
#define COSIM_VALIDATION_RULES_H

#include <string>
#include <vector>

#include "description/model_description.h"

namespace cosim {

enum class Severity { error, warning };

struct Problem {
    Severity severity = Severity::error;
    int line = 0; // 0: the file as a whole
    std::string text;
    std::string file = "modelDescription.xml";
};

// Every problem of the description, in the order of the rules.
std::vector<Problem> validateModelDescription(const ModelDescription& description);

// A refusal of parseModelDescription as a problem at its line.
Problem parseProblem(const std::string& message);

// "FILE:LINE: error: TEXT" (or "FILE: warning: TEXT" without a line).
std::string formatProblem(const Problem& problem);

} // namespace cosim

#endif // COSIM_VALIDATION_RULES_H
