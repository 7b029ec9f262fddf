/*
 * Turns a refusal message of the parser into a Problem and a Problem into a line of output.
 * Parsing strips the file name, then the line number, and only then looks at how the rest begins,
 * as the prefixes come in that order.
 */
#include "validation/problem.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/numbers.h"

namespace cosim {

Problem parseProblem(const std::string& message) {
    Problem problem;
    std::string_view text = message;
    const std::string_view file = "modelDescription.xml: ";
    if (text.substr(0, file.size()) == file) {
        text.remove_prefix(file.size());
    }
    const std::string_view line = "line ";
    if (text.substr(0, line.size()) == line) {
        const std::size_t colon = text.find(": ");
        if (const std::optional<std::int32_t> number =
                parseInteger(text.substr(line.size(), colon - line.size()));
            number && colon != std::string_view::npos) {
            problem.line = *number;
            text.remove_prefix(colon + 2);
        }
    }
    problem.text = std::string(text);
    if (problem.text.rfind("cosim cannot ", 0) == 0) {
        problem.severity = Severity::limit;
    }
    return problem;
}

std::string formatProblem(const Problem& problem) {
    // A limit gets no label, because its text already says what cosim cannot do.
    const char* kind = problem.severity == Severity::error     ? "error: "
                       : problem.severity == Severity::warning ? "warning: "
                                                               : "";
    return problem.file + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") + ": " +
           kind + problem.text;
}

} // namespace cosim
