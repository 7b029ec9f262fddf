#include "fmi/file_uri.h"

namespace cosim {

std::string fileUri(std::string_view absoluteDirectory) {
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : absoluteDirectory) {
        // Unsigned, since a negative char would shift to a negative index into hexDigits; byte
        // 0xE9 must give 'E' (14) and then '9'.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~' || c == '/';
        if (unreserved) {
            uri += c;
        } else {
            uri += '%';
            uri += hexDigits[byte >> 4];
            uri += hexDigits[byte & 0xF];
        }
    }
    if (uri.back() != '/') {
        uri += '/';
    }
    return uri;
}

} // namespace cosim
