// What the targets of cosim's two CSV readers (the input file, RUNS.csv)
// share on top of fuzz_support.h: the model that a target binds the table's
// columns to, and the reading of the table with the check on the message of a
// refused one.
#ifndef HALLBLOCK_FUZZ_COSIM_TABLE_FUZZ_SUPPORT_H
#define HALLBLOCK_FUZZ_COSIM_TABLE_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The table a reader makes of the fuzzer's bytes, or nothing when it refuses
// them with a message that names the line.
template <class Table>
std::optional<Table> readTable(cosim::Result<Table> (*parse)(std::string_view),
                               const std::uint8_t* data, std::size_t size) {
    cosim::Result<Table> parsed =
        parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) {
        requireLineNamed(parsed.error());
        return std::nullopt;
    }
    return std::move(*parsed);
}

} // namespace fuzz_support

#endif // HALLBLOCK_FUZZ_COSIM_TABLE_FUZZ_SUPPORT_H
