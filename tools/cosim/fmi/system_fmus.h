// The FMUs of a system, opened without their binaries (each source once),
// and the checks that refuse a run of the system before any FMU is loaded.
#ifndef COSIM_FMI_SYSTEM_FMUS_H
#define COSIM_FMI_SYSTEM_FMUS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "description/ssd.h"
#include "fmi/opened_fmu.h"
#include "fmi/system_package.h"
#include "validation/problem.h"

namespace cosim {

struct SystemFmus {
    std::vector<std::unique_ptr<OpenedFmu>> opened;
    std::vector<const ModelDescription*> descriptions; // null where one cannot be opened
    std::vector<Problem> problems;                     // of those that cannot be opened

    // Each FMU, null where it cannot be opened.
    std::vector<OpenedFmu*> fmus() const;
};

SystemFmus openSystemFmus(const SystemPackage& package, std::uint64_t maxUnpackedSize);

// How messages name an FMU of the system: by the component that names it
// first, as the description writes its source.
std::string fmuLabel(const ssp::Element& system, std::size_t fmu);

// The FMU's problems named by its source in the system: "resources/a.fmu:
// modelDescription.xml:12: ...".
void addFmuProblems(std::vector<Problem>& problems, std::vector<Problem> found,
                    const std::string& label);

std::vector<Problem> errorsOf(const std::vector<Problem>& problems);

// What a run of the system is held to before any FMU is loaded: the
// package's layout and sources, the FMUs that cannot be opened, each FMU's
// model description, and the system's rules. Warnings among them too.
std::vector<Problem> systemRunProblems(const SystemPackage& package, const SystemFmus& fmus);

} // namespace cosim

#endif // COSIM_FMI_SYSTEM_FMUS_H
