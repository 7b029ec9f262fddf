// An FMU's shared library: loaded with its own symbols, looked up by name
// into typed function pointers, and unloaded when it goes, unless an
// instance reported a fatal error, after which the standard allows no
// further call (the library's own unloading code is one).
#ifndef COSIM_FMI_SHARED_LIBRARY_H
#define COSIM_FMI_SHARED_LIBRARY_H

#include <atomic>
#include <filesystem>
#include <string>

namespace cosim {

class SharedLibrary {
  public:
    // Throws Failure: "cannot load <file>: <the loader's reason>".
    explicit SharedLibrary(const std::filesystem::path& file);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The function `name` as its type, or nullptr when the library lacks it.
    template <class Function> Function* find(const char* name) const {
        return reinterpret_cast<Function*>(address(name));
    }
    // The same, throwing Failure "<file> does not export <name>" without it.
    template <class Function> Function* require(const char* name) const {
        return reinterpret_cast<Function*>(requiredAddress(name));
    }

    // Keeps the library loaded until the process ends.
    void keepLoaded() const { unload_ = false; }
    // Whether keepLoaded was called: an instance reported a fatal error, and
    // no instance of the FMU may be called again.
    bool fatalReported() const { return !unload_; }

  private:
    void* address(const char* name) const;
    void* requiredAddress(const char* name) const;

    std::filesystem::path file_;
    void* handle_ = nullptr;
    mutable std::atomic<bool> unload_{true};
};

} // namespace cosim

#endif // COSIM_FMI_SHARED_LIBRARY_H
