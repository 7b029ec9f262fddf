/*
 * Turns text and numbers into what an XML attribute value can hold: five markup characters become
 * entities, and doubles become decimal text.
 */
#include <charconv>

#include "package_contents.h"

namespace hallblock::package {

std::string escaped(const char* text) {
    std::string out;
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

std::string decimal(double value) {
    // Room for the longest form of a double, "-2.2250738585072014e-308".
    char text[32];
    // With no format given, std::to_chars writes the shortest digits that read back as the same
    // double, in any locale. It adds no terminating NUL, hence result.ptr as the end.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace hallblock::package
