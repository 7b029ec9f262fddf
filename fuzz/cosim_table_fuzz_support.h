// What the targets of cosim's two CSV readers (the input file, RUNS.csv)
// share on top of fuzz_support.h: the model that a target binds the table's
// columns to, and the check on the message of a refused table.
#ifndef HALLBLOCK_FUZZ_COSIM_TABLE_FUZZ_SUPPORT_H
#define HALLBLOCK_FUZZ_COSIM_TABLE_FUZZ_SUPPORT_H

#include <string>

#include "description/reader.h"
#include "fuzz_support.h"

namespace fuzz_support {

inline bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The model that a target's own XML describes; it must read.
inline cosim::ModelDescription readModel(const char* xml) {
    cosim::Result<cosim::ModelDescription> parsed = cosim::parseModelDescription(xml);
    require(parsed.ok(), "the model of the fuzz target reads");
    return *parsed;
}

// A table is refused with a message that names the line, or the empty file.
inline void requireLineNamed(const std::string& message) {
    require(startsWith(message, "line ") || startsWith(message, "the file is empty"),
            "a refusal names the line");
}

} // namespace fuzz_support

#endif // HALLBLOCK_FUZZ_COSIM_TABLE_FUZZ_SUPPORT_H
