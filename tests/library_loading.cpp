/*
 * Wraps the platform's loader calls behind one interface, with the system chosen at compile time.
 * Each branch supplies loading, unloading and a private `resolve`, and the shared
 * `requiredFunction` at the end builds on whichever `resolve` was compiled. Failures to load or to
 * find a function become exceptions.
 */
#include "library_loading.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <stdexcept>

namespace importer {

#ifdef _WIN32
void* loadLibrary(const std::string& path) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        throw std::runtime_error("cannot load " + path + ": error " +
                                 std::to_string(GetLastError()));
    }
    return reinterpret_cast<void*>(module);
}

void unloadLibrary(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

namespace {

// GetProcAddress hands out a generic function pointer; a cast through the
// pointer type that stands for any function turns it into the typed one.
AnyFunction resolve(void* handle, const char* name) {
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), name);
    return reinterpret_cast<AnyFunction>(address);
}

} // namespace
#else
void* loadLibrary(const std::string& path) {
    // RTLD_NOW binds every undefined function at once, so an unresolved one fails here and not at
    // its first call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error("cannot load " + path + ": " + dlerror());
    }
    return handle;
}

void unloadLibrary(void* handle) {
    dlclose(handle);
}

namespace {

AnyFunction resolve(void* handle, const char* name) {
    return reinterpret_cast<AnyFunction>(dlsym(handle, name));
}

} // namespace
#endif

AnyFunction requiredFunction(void* handle, const char* name) {
    const AnyFunction function = resolve(handle, name);
    // `resolve` reports an unknown name as null.
    if (function == nullptr) {
        throw std::runtime_error(std::string("missing function ") + name);
    }
    return function;
}

} // namespace importer
