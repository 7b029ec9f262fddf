#include "importer.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace importer {

Library::Library(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        throw std::runtime_error("cannot load " + path + ": " + dlerror());
    }
#define HALLBLOCK_IMPORTER_RESOLVE(name)                                            \
    name = reinterpret_cast<name##TYPE*>(dlsym(handle_, #name));                    \
    if (name == nullptr) {                                                          \
        throw std::runtime_error(std::string("missing function ") + #name);         \
    }
    HALLBLOCK_FMI2_FUNCTIONS(HALLBLOCK_IMPORTER_RESOLVE)
#undef HALLBLOCK_IMPORTER_RESOLVE
}

Library::~Library() {
    dlclose(handle_);
}

Library& builtLibrary() {
    static Library library(HALLBLOCK_LIBRARY_PATH);
    return library;
}

void Recorder::clear() {
    log.clear();
    allocations = 0;
    failAt = 0;
    foreignFrees = 0;
}

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

void logger(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status,
            fmi2String category, fmi2String message, ...) {
    char text[1024];
    va_list args;
    va_start(args, message);
    std::vsnprintf(text, sizeof text, message, args);
    va_end(args);
    recorder().log.push_back({environment, instanceName != nullptr ? instanceName : "<null>",
                              status, category != nullptr ? category : "<null>", message, text});
}

void* allocateMemory(std::size_t nobj, std::size_t size) {
    Recorder& r = recorder();
    ++r.allocations;
    if (r.failAt != 0 && r.allocations == r.failAt) {
        return nullptr;
    }
    // Filled with a pattern rather than zeros: the library must not rely on
    // a cleared block.
    const std::size_t bytes = nobj * size == 0 ? 1 : nobj * size;
    void* block = std::malloc(bytes);
    std::fill_n(static_cast<unsigned char*>(block), bytes, 0xA5);
    r.liveBlocks.insert(block);
    return block;
}

void freeMemory(void* obj) {
    Recorder& r = recorder();
    if (r.liveBlocks.erase(obj) == 0) {
        ++r.foreignFrees;
        return;
    }
    std::free(obj);
}

const fmi2CallbackFunctions callbacks = {logger, allocateMemory, freeMemory, nullptr,
                                         const_cast<fmi2CallbackFunctions*>(&callbacks)};

std::string hex(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

} // namespace importer
