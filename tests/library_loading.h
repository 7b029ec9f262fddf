// Loading a library the way an importer loads it: dlopen, or LoadLibrary on
// Windows. The FMI 2.0 and the FMI 3.0 importers of the tests both load
// through it and resolve their own lists of functions.
#ifndef HALLBLOCK_TESTS_LIBRARY_LOADING_H
#define HALLBLOCK_TESTS_LIBRARY_LOADING_H

#include <string>

namespace importer {

// The handle of the library at `path`; throws when it cannot be loaded.
void* loadLibrary(const std::string& path);
void unloadLibrary(void* handle);

// A function of any type, to be cast to its own.
using AnyFunction = void (*)();

// The function `name` of the library; throws when the library lacks it.
AnyFunction requiredFunction(void* handle, const char* name);

// A library kept loaded while the object lives. The importers derive from it
// and look up each function of their list into a pointer of its own type.
class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::string& path) : handle_(loadLibrary(path)) {}
    ~LoadedLibrary() { unloadLibrary(handle_); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  protected:
    template <typename Function> Function* function(const char* name) const {
        return reinterpret_cast<Function*>(requiredFunction(handle_, name));
    }

  private:
    void* handle_;
};

} // namespace importer

#endif // HALLBLOCK_TESTS_LIBRARY_LOADING_H
