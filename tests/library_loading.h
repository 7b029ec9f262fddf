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

} // namespace importer

#endif // HALLBLOCK_TESTS_LIBRARY_LOADING_H
