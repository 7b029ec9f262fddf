#include "importer3.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <stdexcept>

#include "fmi/model_identity.h"

namespace importer3 {

namespace {

#ifdef _WIN32
void* load(const std::string& path) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        throw std::runtime_error("cannot load " + path + ": error " +
                                 std::to_string(GetLastError()));
    }
    return reinterpret_cast<void*>(module);
}

template <typename Function> Function* resolve(void* handle, const char* name) {
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), name);
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(address));
}

void unload(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}
#else
void* load(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error("cannot load " + path + ": " + dlerror());
    }
    return handle;
}

template <typename Function> Function* resolve(void* handle, const char* name) {
    return reinterpret_cast<Function*>(dlsym(handle, name));
}

void unload(void* handle) {
    dlclose(handle);
}
#endif

} // namespace

Library::Library(const std::string& path) {
    handle_ = load(path);
#define HALLBLOCK_IMPORTER3_RESOLVE(name)                                                          \
    name = resolve<name##TYPE>(handle_, #name);                                                    \
    if (name == nullptr) {                                                                         \
        throw std::runtime_error(std::string("missing function ") + #name);                        \
    }
    HALLBLOCK_FMI3_FUNCTIONS(HALLBLOCK_IMPORTER3_RESOLVE)
#undef HALLBLOCK_IMPORTER3_RESOLVE
}

Library::~Library() {
    unload(handle_);
}

#ifdef HALLBLOCK_FMI3_LIBRARY_PATH
Library& builtLibrary() {
    static Library library(HALLBLOCK_FMI3_LIBRARY_PATH);
    return library;
}
#endif

std::vector<Message>& messages() {
    static std::vector<Message> log;
    return log;
}

void logMessage(fmi3InstanceEnvironment env, fmi3Status status, fmi3String category,
                fmi3String message) {
    messages().push_back({env, status, category != nullptr ? category : "<null>",
                          message != nullptr ? message : "<null>"});
}

int environment = 0;

const char* const token = hallblock::modelGuid;

} // namespace importer3
