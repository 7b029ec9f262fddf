// Reading a system structure description and the parameter sets and
// mappings it names. The reader holds the files to the form their schemas
// give (root elements and namespaces, versions, required attributes, known
// values, the order of elements) and refuses the first fault with the file
// and line; the rules between the items are checked elsewhere.
#ifndef COSIM_DESCRIPTION_SSD_READER_H
#define COSIM_DESCRIPTION_SSD_READER_H

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "description/ssd.h"

namespace cosim::ssp {

// A file another file refers to: its text and its name for messages.
struct LoadedFile {
    std::string text;
    std::string file;
};
// Reads the file that `source` (a reference as written in `from`, at
// `line`) names, relative to the system description.
using FileLoader =
    std::function<Result<LoadedFile>(const std::string& source, const std::string& from, int line)>;

// `file` names the description in messages.
Result<SystemDescription> readSystemDescription(std::string_view xml, const std::string& file,
                                                const FileLoader& load);

Result<ParameterSet> readParameterSet(std::string_view xml, const std::string& file);
Result<ParameterMapping> readParameterMapping(std::string_view xml, const std::string& file);

// The namespaces of the system structure files.
inline constexpr const char* ssdNamespace =
    "http://ssp-standard.org/SSP1/SystemStructureDescription";
inline constexpr const char* sscNamespace = "http://ssp-standard.org/SSP1/SystemStructureCommon";
inline constexpr const char* ssvNamespace =
    "http://ssp-standard.org/SSP1/SystemStructureParameterValues";
inline constexpr const char* ssmNamespace =
    "http://ssp-standard.org/SSP1/SystemStructureParameterMapping";
// Our annotation of the experiment, and the one of the open simulation
// platform that cosim reads too.
inline constexpr const char* cosimAnnotationType = "org.hallblock.cosim";
inline constexpr const char* cosimNamespace = "urn:hallblock:cosim";
inline constexpr const char* ospAnnotationType = "com.opensimulationplatform";
inline constexpr const char* ospNamespace = "http://opensimulationplatform.com/SSP/OSPAnnotations";

} // namespace cosim::ssp

#endif // COSIM_DESCRIPTION_SSD_READER_H
