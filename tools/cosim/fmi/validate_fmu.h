// cosim --validate: the archive, the model description and the presence of
// the binary, checked without loading it.
#ifndef COSIM_FMI_VALIDATE_FMU_H
#define COSIM_FMI_VALIDATE_FMU_H

#include <cstdint>
#include <string>
#include <vector>

#include "fmi/opened_fmu.h"
#include "validation/rules.h"

namespace cosim {

// The problems of the FMU at `given`, errors and warnings, with those of the
// FMI schema in `schemaDir` unless it is empty. An archive that cannot be
// unpacked, or a folder without the schema, throws Failure.
std::vector<Problem> validateFmu(const std::string& given, std::uint64_t maxUnpackedSize,
                                 const std::string& schemaDir = "");

// The errors of an FMU opened for a run, for which it is refused; empty when
// there are none.
std::vector<Problem> refusal(const OpenedFmu& fmu);

// The problems as one message, each line as --validate prints it, led by
// "cosim: " from the second on.
std::string refusalMessage(const std::vector<Problem>& problems);

} // namespace cosim

#endif // COSIM_FMI_VALIDATE_FMU_H
