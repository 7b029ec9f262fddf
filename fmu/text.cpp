/*
 * Turns strings and numbers into XML attribute text and writes finished text to disk. A value is
 * escaped before it is quoted; a number goes through decimal first. Nothing is kept between calls.
 */
#include <charconv>
#include <cstdio>
#include <fstream>

#include "package_contents.h"

namespace hallblock::package {

std::string escaped(const char* text) {
    std::string out;
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += *p;
            break;
        }
    }
    return out;
}

void attribute(std::string& xml, const char* name, const std::string& value) {
    xml += ' ';
    xml += name;
    xml += "=\"" + escaped(value.c_str()) + '"';
}

std::string decimal(double value) {
    // Room for the longest form of a double, "-2.2250738585072014e-308".
    char text[32];
    // The shortest digits that read back as the same double, whatever the locale: 3600.0 gives
    // 3600. No null is added, so result.ptr marks the end.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary, so the lines end in a line feed on every host.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closed before the check, so a failed last flush is reported too.
    file.close();
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace hallblock::package
