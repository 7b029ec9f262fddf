// A small FMI 3.0 importer for the tests: loads a library with dlopen
// (LoadLibrary on Windows), resolves all 75 functions into their typed
// pointers, and supplies a logger that records every message.
#ifndef HALLBLOCK_TESTS_FMI3_IMPORTER3_H
#define HALLBLOCK_TESTS_FMI3_IMPORTER3_H

#include <string>
#include <vector>

#include "fmi3/fmi3_function_types.h"
#include "library_loading.h"

namespace importer3 {

class Library : importer::LoadedLibrary {
  public:
    explicit Library(const std::string& path) : LoadedLibrary(path) {}

#define HALLBLOCK_IMPORTER3_POINTER(name) name##TYPE* name = function<name##TYPE>(#name);
    HALLBLOCK_FMI3_FUNCTIONS(HALLBLOCK_IMPORTER3_POINTER)
#undef HALLBLOCK_IMPORTER3_POINTER
};

// The FMI 3.0 library built alongside the tests, loaded once per program.
Library& builtLibrary();

struct Message {
    fmi3InstanceEnvironment environment;
    fmi3Status status;
    std::string category;
    std::string text;
};

// Every message the logger received, in order.
std::vector<Message>& messages();

void logMessage(fmi3InstanceEnvironment environment, fmi3Status status, fmi3String category,
                fmi3String message);

// The environment the tests pass, told apart from null.
extern int environment;

// The token of the model description.
extern const char* const token;

} // namespace importer3

#endif // HALLBLOCK_TESTS_FMI3_IMPORTER3_H
