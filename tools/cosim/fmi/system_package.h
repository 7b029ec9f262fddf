// A system of connected FMUs as the user gives it: an .ssp package,
// unpacked with the limits and checks of an FMU archive into a private
// folder, or an .ssd file on disk; the system description read, with the
// parameter files it names, and each component's source resolved to an FMU.
#ifndef COSIM_FMI_SYSTEM_PACKAGE_H
#define COSIM_FMI_SYSTEM_PACKAGE_H

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "description/ssd.h"
#include "description/ssd_reader.h"
#include "fmi/archive.h"
#include "validation/problem.h"

namespace cosim {

class SystemPackage {
  public:
    // `variant` names another system description at the package's root.
    // Throws Failure for a package or description that cannot be read.
    SystemPackage(const std::string& given, const std::optional<std::string>& variant,
                  std::uint64_t maxUnpackedSize);
    SystemPackage(const SystemPackage&) = delete;
    SystemPackage& operator=(const SystemPackage&) = delete;

    const ssp::SystemDocuments& documents() const { return documents_; }
    // The text of the system description, for the schema check.
    const std::string& descriptionText() const { return text_; }
    // The parameter files (.ssv, .ssm) the description names, each as it was
    // read, in the order the reader asked for them.
    const std::vector<ssp::LoadedFile>& parameterFiles() const { return parameterFiles_; }
    // What the package's layout and the components' sources fall short in:
    // each source that does not resolve is an error here, and its component
    // has no FMU.
    const std::vector<Problem>& problems() const { return problems_; }

  private:
    TemporaryFolder temporary_;
    bool packaged_ = false;
    std::filesystem::path base_; // the folder sources resolve against
    std::string text_;
    std::vector<ssp::LoadedFile> parameterFiles_;
    ssp::SystemDocuments documents_;
    std::vector<Problem> problems_;

    // The file `source` names, or why there is none.
    Result<std::filesystem::path> resolve(const std::string& source) const;
    // How messages name a resolved file: inside a package, relative to it.
    std::string label(const std::filesystem::path& file) const;
    void resolveComponents(ssp::Element& system, const std::string& path);
    void checkLayout();
};

} // namespace cosim

#endif // COSIM_FMI_SYSTEM_PACKAGE_H
