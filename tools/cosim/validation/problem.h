// A problem that validation finds in a model description, an error or a
// warning at a line of a file, and how --validate prints it.
#ifndef COSIM_VALIDATION_PROBLEM_H
#define COSIM_VALIDATION_PROBLEM_H

#include <string>

namespace cosim {

// A limit is no fault of the FMU but something cosim cannot do yet; its text
// says so ("cosim cannot ...").
enum class Severity { error, warning, limit };

struct Problem {
    Severity severity = Severity::error;
    int line = 0; // 0: the file as a whole
    std::string text;
    std::string file = "modelDescription.xml";
};

// A refusal of parseModelDescription as a problem at its line.
Problem parseProblem(const std::string& message);

// "FILE:LINE: error: TEXT" (or "FILE: warning: TEXT" without a line).
std::string formatProblem(const Problem& problem);

} // namespace cosim

#endif // COSIM_VALIDATION_PROBLEM_H
