// Arbitrary bytes as the resource location. The location is handed over in a
// block of exactly its length plus the terminating NUL, and the path goes
// into a block of exactly the size the conversion asks for, so that
// AddressSanitizer sees any read past the one or write past the other.
// Beyond that, the path must have the form the conversion promises.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fmi/resource_location.h"

namespace {

// The one block the conversion may allocate, and what it asked for.
struct Allocation {
    void* block = nullptr;
    std::size_t size = 0;
    int calls = 0;
    bool fail = false;
};

Allocation allocation;

void* allocateExactly(std::size_t nobj, std::size_t size) {
    ++allocation.calls;
    if (allocation.fail || (size != 0 && nobj > SIZE_MAX / size)) {
        return nullptr;
    }
    allocation.size = nobj * size;
    // Not cleared: the conversion must write every byte it relies on.
    allocation.block = std::malloc(allocation.size == 0 ? 1 : allocation.size);
    std::memset(allocation.block, 0xA5, allocation.size);
    return allocation.block;
}

void freeBlock(void* obj) {
    std::free(obj);
}

void logNothing(fmi2ComponentEnvironment, fmi2String, fmi2Status, fmi2String, fmi2String, ...) {
    std::fprintf(stderr, "the conversion must not log\n");
    std::abort();
}

const fmi2CallbackFunctions callbacks = {logNothing, allocateExactly, freeBlock, nullptr, nullptr};

void require(bool condition, const char* what, const char* location) {
    if (!condition) {
        std::fprintf(stderr, "%s, for location \"%s\"\n", what, location);
        std::abort();
    }
}

bool contains(const char* text, const char* part) {
    return std::strstr(text, part) != nullptr;
}

// The location as the path would spell it without escapes: every '/' a '\'.
std::string withBackslashes(const char* location) {
    std::string text = location;
    for (char& c : text) {
        c = c == '/' ? '\\' : c;
    }
    return text;
}

void checkPath(const char* location, const char* path) {
    const std::size_t length = std::strlen(location);
    require(allocation.calls == 1, "one allocation", location);
    // n + 2 bytes for the n characters after the scheme, which is at most
    // "file:///" long.
    require(allocation.size <= length + 2 && allocation.size + 8 >= length + 2,
            "the block holds the characters after the scheme and two more", location);
    require(std::memchr(path, '\0', allocation.size) != nullptr, "NUL within the block", location);
    const std::size_t pathLength = std::strlen(path);
    require(pathLength + 1 <= allocation.size, "the path fits its block", location);

    // Only a decoded zero byte cuts the path short of its trailing separator.
    if (!contains(location, "%00")) {
        require(pathLength >= 1 && path[pathLength - 1] == '\\', "ends with a backslash", location);
    }
    // A '/' in the path can only come from an escape.
    if (!contains(location, "%2F") && !contains(location, "%2f")) {
        require(std::strchr(path, '/') == nullptr, "no slash but a decoded one", location);
    }
    // Without escapes the path is the tail of the location, every '/' turned
    // into '\', with one '\' added unless it ends in one already.
    if (std::strchr(location, '%') == nullptr) {
        const std::string whole = withBackslashes(location);
        std::string tail = path;
        if (whole.back() != '\\') {
            require(tail.back() == '\\', "a separator added", location);
            tail.pop_back();
        }
        require(tail.size() <= whole.size() && tail.size() + 8 >= whole.size() &&
                    whole.compare(whole.size() - tail.size(), tail.size(), tail) == 0,
                "the path is the tail of the location", location);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The location ends at the first zero byte of the input, and its block
    // right after its terminating NUL.
    const std::size_t length = strnlen(reinterpret_cast<const char*>(data), size);
    char* location = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(location, data, length);
    location[length] = '\0';

    hallblock::ModelInstance instance{};
    instance.functions = &callbacks;

    allocation = Allocation{};
    char* path = hallblock::resourceLocationToPath(&instance, location);
    if (length == 0) {
        // Every non-empty location leaves at least one character after the
        // scheme; only the empty one gives no path.
        require(path == nullptr && allocation.calls == 0, "no path for an empty location",
                location);
    } else {
        require(path != nullptr && path == allocation.block, "a path in the block allocated",
                location);
        checkPath(location, path);
        freeBlock(path);
    }

    // A failed allocation gives null and nothing else.
    allocation = Allocation{};
    allocation.fail = true;
    require(hallblock::resourceLocationToPath(&instance, location) == nullptr,
            "null when the allocation fails", location);
    require(hallblock::resourceLocationToPath(nullptr, location) == nullptr,
            "null without an instance", location);

    std::free(location);
    return 0;
}
