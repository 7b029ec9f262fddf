/*
 * Ties a dlopen handle to one object: the constructor gets a handle or throws, so the lookups and
 * the destructor's dlclose use it without a null check.
 */
#include "fmi/shared_library.h"

#include <dlfcn.h>

#include "base/failure.h"

namespace cosim {

SharedLibrary::SharedLibrary(const std::filesystem::path& file) : file_(file) {
    // RTLD_NOW makes an unresolved symbol fail here, not in a later call.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw Failure("cannot load " + file.string() + ": " + (reason ? reason : "unknown"));
    }
}

SharedLibrary::~SharedLibrary() {
    if (unload_) {
        dlclose(handle_);
    }
}

void* SharedLibrary::address(const char* name) const {
    return dlsym(handle_, name);
}

void* SharedLibrary::requiredAddress(const char* name) const {
    void* found = dlsym(handle_, name);
    if (found == nullptr) {
        throw Failure(file_.string() + " does not export " + name);
    }
    return found;
}

} // namespace cosim
