// The check of a model description against the FMI schema of its version,
// for --validate --schema-dir: the schemas are not part of cosim, the user
// names the folder that holds them.
#ifndef COSIM_VALIDATION_SCHEMA_H
#define COSIM_VALIDATION_SCHEMA_H

#include <filesystem>
#include <string>
#include <vector>

#include "description/model_description.h"
#include "validation/problem.h"

namespace cosim {

// What the schema fmi2ModelDescription.xsd or fmi3ModelDescription.xsd in
// `folder` finds in the model description's text, one warning per fault at
// its line. Throws Failure when the folder has no such schema or it cannot
// be read.
std::vector<Problem> schemaProblems(const std::string& xml, FmiVersion version,
                                    const std::filesystem::path& folder);

// What SystemStructureDescription.xsd in `folder` finds in a system
// description's text, named `file`, one warning per fault at its line.
// Throws Failure as schemaProblems does.
std::vector<Problem> systemSchemaProblems(const std::string& xml, const std::string& file,
                                          const std::filesystem::path& folder);

} // namespace cosim

#endif // COSIM_VALIDATION_SCHEMA_H
