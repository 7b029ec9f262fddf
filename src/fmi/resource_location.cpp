#include "fmi/resource_location.h"

#include <string.h>

namespace hallblock {

namespace {

bool startsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// A test of a position at or past the end counts as false.
bool charAt(const char* text, size_t length, size_t index, char expected) {
    return index < length && text[index] == expected;
}

// Hexadecimal digit value, or -1. Bytes above 127 are no digits.
int hexValue(char c) {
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

// How many leading characters of the location are scheme rather than path.
// A drive letter after the slashes (file:///C:/dir) drops the slash before it;
// otherwise the slashes stay, so file://host/share keeps both.
size_t schemeLength(const char* location, size_t length) {
    if (startsWith(location, "file:///")) {
        return charAt(location, length, 9, ':') ? 8 : 7;
    }
    if (startsWith(location, "file://")) {
        return 5;
    }
    if (startsWith(location, "file:/")) {
        return charAt(location, length, 7, ':') ? 6 : 5;
    }
    return 0;
}

} // namespace

char* resourceLocationToPath(ModelInstance* instance, const char* location) {
    if (location == nullptr || instance == nullptr || location[0] == '\0') {
        return nullptr;
    }
    const size_t length = strlen(location);
    const size_t skip = schemeLength(location, length);
    const size_t n = length - skip;
    if (n == 0) {
        return nullptr;
    }
    // Room for the path, a trailing separator and the terminating NUL.
    auto* path = static_cast<char*>(instance->functions->allocateMemory(n + 2, 1));
    if (path == nullptr) {
        return nullptr;
    }
    size_t out = 0;
    for (size_t i = skip; i < length; ++i) {
        const char c = location[i];
        // A '%' needs two characters after it to start an escape.
        if (c == '%' && i + 2 < length) {
            const int high = hexValue(location[i + 1]);
            const int low = hexValue(location[i + 2]);
            if (high >= 0 && low >= 0) {
                // A decoded byte is written as it is: %2F gives '/', and %00
                // ends the stored string there.
                path[out++] = static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        path[out++] = c == '/' ? '\\' : c;
    }
    // One trailing separator, not doubled when the path already ends in one.
    path[out] = path[out - 1] == '\\' ? '\0' : '\\';
    path[out + 1] = '\0';
    return path;
}

} // namespace hallblock
