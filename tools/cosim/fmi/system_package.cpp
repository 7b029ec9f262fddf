/*
 * Turns the path of an .ssp package or an .ssd file into a system description whose components
 * carry the index of their FMU file. The constructor settles the base folder first, then reads the
 * description, whose reader calls back for each parameter file, and last walks the tree of systems
 * to resolve the components. Parameter files and components go through the same resolve(), so one
 * set of rules decides what a source may name. What prevents reading throws Failure, while a
 * component's bad source or an odd layout is only recorded as a problem.
 */
#include "fmi/system_package.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "base/failure.h"
#include "description/ssd_reader.h"
#include "fmi/opened_fmu.h"

namespace cosim {

namespace fs = std::filesystem;

namespace {

// The length is compared first, because the subtraction would wrap around for a text shorter than
// the suffix.
bool endsWith(const std::string& text, const char* suffix) {
    const std::string_view end(suffix);
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The reference with its %XX escapes decoded.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie within the text: for "%41" i + 2 is 2, below the size of 3, while
        // "%4" is refused.
        if (i + 2 >= text.size() || hexDigit(text[i + 1]) < 0 || hexDigit(text[i + 2]) < 0) {
            return std::nullopt;
        }
        // For example "%2F" gives 2 * 16 + 15 = 47, which is '/'.
        const int byte = hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]);
        // A zero byte would end the path early in the system calls, which take C strings.
        if (byte == 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(byte);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return decoded;
}

// The scheme of an absolute URI ("file" of file:///a), or empty.
std::string schemeOf(std::string_view reference) {
    const std::size_t colon = reference.find(':');
    // A colon after a slash belongs to a path: "a/b:c" has no scheme.
    if (colon == std::string_view::npos || colon == 0 || reference.find('/') < colon) {
        return "";
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = reference[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // The first character must be a letter; digits, '+', '-' and '.' count only after it.
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) {
            return "";
        }
    }
    return std::string(reference.substr(0, colon));
}

} // namespace

SystemPackage::SystemPackage(const std::string& given, const std::optional<std::string>& variant,
                             std::uint64_t maxUnpackedSize) {
    std::error_code error;
    // With the error code, a path that cannot be examined counts as no file instead of throwing a
    // filesystem error.
    if (!fs::is_regular_file(given, error)) {
        throw Failure(given + ": no such file");
    }
    fs::path ssd;
    if (endsWith(given, ".ssp")) {
        packaged_ = true;
        // Set before unpacking, because checkLayout, resolve and label all measure from it.
        base_ = temporary_.path() / "package";
        fs::create_directory(base_);
        UnpackLimits limits;
        limits.maxTotal = maxUnpackedSize;
        limits.everyEntry = true;
        limits.plainEntriesOnly = true;
        unpackArchive(given, base_, limits);
        const std::string name = variant.value_or("SystemStructure.ssd");
        // Without a slash the name cannot leave the root: "../other.ssd" is refused here, before
        // the path is built.
        if (name.empty() || name.find('/') != std::string::npos || !endsWith(name, ".ssd")) {
            throw Failure("--variant " + name +
                          ": a variant is the name of an .ssd file at the package's root");
        }
        ssd = base_ / name;
        if (!fs::is_regular_file(ssd, error)) {
            throw Failure(given + ": there is no " + name + " at the package's root" +
                          (variant ? "" : ": not a system structure package"));
        }
        checkLayout();
    } else {
        if (variant) {
            throw Failure("--variant picks a system description of an .ssp package; " + given +
                          " is one already");
        }
        // Made absolute so that the parent is a real folder: for a bare "a.ssd" parent_path()
        // would be empty.
        ssd = fs::absolute(given).lexically_normal();
        base_ = ssd.parent_path();
    }
    const std::string file = packaged_ ? ssd.filename().string() : given;
    text_ = readFile(ssd, file);
    // Runs while the description is being read. Failures go back as results that name the
    // referring file and line, so the exception of readFile does not pass through the reader.
    const ssp::FileLoader load = [this](const std::string& source, const std::string& from,
                                        int line) -> Result<ssp::LoadedFile> {
        Result<fs::path> path = resolve(source);
        if (!path) {
            return fail(from + ":" + std::to_string(line) + ": source '" + source +
                        "': " + path.error());
        }
        try {
            ssp::LoadedFile loaded{readFile(*path, label(*path)), label(*path)};
            parameterFiles_.push_back(loaded);
            return loaded;
        } catch (const Failure& failure) {
            return fail(from + ":" + std::to_string(line) + ": source '" + source +
                        "': " + failure.what());
        }
    };
    Result<ssp::SystemDescription> description = ssp::readSystemDescription(text_, file, load);
    if (!description) {
        throw Failure(description.error());
    }
    documents_.description = std::move(*description);
    for (const std::string& warning : documents_.description.warnings) {
        problems_.push_back({Severity::warning, 0, warning, file});
    }
    // Works on the description already stored in documents_, since it writes each component's
    // index into the elements in place.
    resolveComponents(documents_.description.root, documents_.description.root.name);
}

// Decodes the source, strips a file: scheme, joins the rest to the base folder and checks that the
// result exists. The path may be a folder as well as a file, so an unpacked FMU can be named too.
Result<fs::path> SystemPackage::resolve(const std::string& source) const {
    // Looked for before decoding, so that an escaped "%23" stays an ordinary '#' in a file name.
    if (source.find('#') != std::string::npos) {
        return fail("cosim cannot use references with a fragment (a system of this file, or a "
                    "variant of a nested package)");
    }
    const std::optional<std::string> decoded = percentDecoded(source);
    if (!decoded || decoded->empty()) {
        return fail("not a reference that can be decoded");
    }
    std::string path = *decoded;
    const std::string scheme = schemeOf(path);
    if (!scheme.empty()) {
        if (packaged_ || scheme != "file") {
            return fail(packaged_ ? "a package's components name their files relatively, "
                                    "without a scheme"
                                  : "cosim resolves relative references and file: URIs only");
        }
        // Drops "file:". What follows may be a plain path: "file:a.fmu" becomes "a.fmu" and is
        // resolved against the base folder.
        path = path.substr(5);
        if (path.rfind("//", 0) == 0) {
            // The host lies between the two slashes and the next one. In "///a/b.fmu" the next
            // slash is at 2, so the host is empty and the path is "/a/b.fmu"; "//localhost/a" has
            // it at 11, which gives "localhost" and "/a".
            const std::size_t slash = path.find('/', 2);
            const std::string authority = path.substr(2, slash - 2);
            if (authority != "" && authority != "localhost") {
                return fail("the file: URI names another host");
            }
            path = slash == std::string::npos ? "/" : path.substr(slash);
        }
    }
    // Normalizing folds the ".." steps before the check below: "resources/../../x" becomes a path
    // beside the base folder, whose relative form starts with "..".
    const fs::path resolved =
        (fs::path(path).is_absolute() ? fs::path(path) : base_ / path).lexically_normal();
    if (packaged_) {
        const fs::path relative = resolved.lexically_relative(base_);
        if (fs::path(path).is_absolute() || relative.empty() || *relative.begin() == "..") {
            return fail("it leads out of the package: refused");
        }
    }
    std::error_code error;
    if (!fs::exists(resolved, error)) {
        return fail(packaged_ ? "the package has no such entry"
                              : "there is no " + resolved.string());
    }
    return resolved;
}

std::string SystemPackage::label(const fs::path& file) const {
    return packaged_ ? file.lexically_relative(base_).string() : file.string();
}

// Visits nested systems too, extending the dotted path that messages show, such as "root.inner".
// Sources that resolve to the same path share one entry of documents_.fmus.
void SystemPackage::resolveComponents(ssp::Element& system, const std::string& path) {
    for (ssp::Element& element : system.elements) {
        if (element.kind == ssp::ElementKind::system) {
            resolveComponents(element, path + "." + element.name);
            continue;
        }
        if (element.kind != ssp::ElementKind::component || element.source.empty() ||
            (!element.type.empty() && element.type != ssp::fmuType)) {
            continue; // the checks refuse or skip these
        }
        Result<fs::path> resolved = resolve(element.source);
        if (!resolved) {
            // The component keeps its index untouched, and the walk goes on so that all bad
            // sources are reported together.
            problems_.push_back({Severity::error, element.line,
                                 "system '" + path + "', element '" + element.name + "': source '" +
                                     element.source + "': " + resolved.error(),
                                 documents_.description.file});
            continue;
        }
        const std::string fmu = resolved->string();
        std::vector<std::string>& fmus = documents_.fmus;
        const auto found = std::find(fmus.begin(), fmus.end(), fmu);
        // For a new file this is the size of the list before the push, the very place it then
        // takes: with two files listed, the third gets index 2.
        element.fmu = static_cast<std::size_t>(found - fmus.begin());
        if (found == fmus.end()) {
            fmus.push_back(fmu);
        }
    }
}

// The entries the package's root may hold: system descriptions and the
// folders resources/, documentation/ and extra/; others are kept for later
// versions of the format.
void SystemPackage::checkLayout() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(base_, error)) {
        const std::string name = entry.path().filename().string();
        const bool folder = entry.is_directory(error);
        // Name and type must both fit: a plain file called "resources" or a folder called "x.ssd"
        // is warned about.
        if ((folder && (name == "resources" || name == "documentation" || name == "extra")) ||
            (!folder && endsWith(name, ".ssd"))) {
            continue;
        }
        problems_.push_back({Severity::warning, 0,
                             "the package's root holds '" + name +
                                 "', which is none of *.ssd, resources/, documentation/, extra/",
                             name});
    }
    if (fs::is_directory(base_ / "documentation", error) &&
        !fs::is_regular_file(base_ / "documentation" / "index.html", error)) {
        problems_.push_back({Severity::warning, 0,
                             "the package has documentation/ without documentation/index.html",
                             "documentation"});
    }
}

} // namespace cosim
