/*
 * Opens the FMUs a system description names, without their binaries, and gathers what stands
 * against running the system. One list of files, documents().fmus, sets the numbering: opened and
 * descriptions get one entry per file in the same order, so an index means the same FMU in all
 * three. A file that cannot be opened leaves null entries and a problem instead of ending the
 * work, and the later checks go on with the rest.
 */
#include "fmi/system_fmus.h"

#include "base/failure.h"
#include "fmi/validate_fmu.h"
#include "validation/ssp_rules.h"

namespace cosim {

// The pointers are borrowed from opened, so they hold only as long as the SystemFmus that owns the
// FMUs.
std::vector<OpenedFmu*> SystemFmus::fmus() const {
    std::vector<OpenedFmu*> all;
    for (const std::unique_ptr<OpenedFmu>& fmu : opened) {
        all.push_back(fmu.get());
    }
    return all;
}

// Searches depth first in document order. An empty result means that no component below this
// system has the index, which is how the recursion knows to go on with the next element.
std::string fmuLabel(const ssp::Element& system, std::size_t fmu) {
    for (const ssp::Element& element : system.elements) {
        if (element.kind == ssp::ElementKind::component && element.fmu == fmu) {
            return element.source;
        }
        if (element.kind == ssp::ElementKind::system) {
            if (std::string label = fmuLabel(element, fmu); !label.empty()) {
                return label;
            }
        }
    }
    return "";
}

SystemFmus openSystemFmus(const SystemPackage& package, std::uint64_t maxUnpackedSize) {
    SystemFmus fmus;
    const ssp::SystemDocuments& documents = package.documents();
    OpenSettings settings;
    settings.loadBinary = false;
    settings.maxUnpackedSize = maxUnpackedSize;
    for (std::size_t i = 0; i < documents.fmus.size(); ++i) {
        try {
            fmus.opened.push_back(std::make_unique<OpenedFmu>(documents.fmus[i], settings));
            fmus.descriptions.push_back(&fmus.opened.back()->description());
        } catch (const Failure& failure) {
            // The nulls keep the index in step: if file 1 of three fails, file 2 still lands at
            // opened[2].
            fmus.opened.push_back(nullptr);
            fmus.descriptions.push_back(nullptr);
            fmus.problems.push_back(
                {Severity::error, 0, failure.what(), fmuLabel(documents.description.root, i)});
        }
    }
    return fmus;
}

void addFmuProblems(std::vector<Problem>& problems, std::vector<Problem> found,
                    const std::string& label) {
    // The list is taken by value, so its problems can be relabelled and moved out without touching
    // the caller's.
    for (Problem& problem : found) {
        problem.file = label + ": " + problem.file;
        problems.push_back(std::move(problem));
    }
}

std::vector<Problem> errorsOf(const std::vector<Problem>& problems) {
    std::vector<Problem> errors;
    for (const Problem& problem : problems) {
        if (problem.severity != Severity::warning) {
            errors.push_back(problem);
        }
    }
    return errors;
}

std::vector<Problem> systemRunProblems(const SystemPackage& package, const SystemFmus& fmus) {
    const ssp::SystemDocuments& documents = package.documents();
    std::vector<Problem> problems = package.problems();
    // Those of opening are labelled with their source already.
    problems.insert(problems.end(), fmus.problems.begin(), fmus.problems.end());
    for (std::size_t i = 0; i < fmus.opened.size(); ++i) {
        if (fmus.opened[i]) {
            addFmuProblems(problems, refusal(*fmus.opened[i]),
                           fmuLabel(documents.description.root, i));
        }
    }
    // The rules get the descriptions with their nulls, since components refer to them by index.
    for (Problem& problem : validateSystem(documents, fmus.descriptions)) {
        problems.push_back(std::move(problem));
    }
    return problems;
}

} // namespace cosim
