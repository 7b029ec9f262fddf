// A small importer for the tests: loads a hallblock binary with dlopen
// (LoadLibrary on Windows), resolves every FMI function into its typed
// pointer, and supplies a logger that records each message and an allocator
// that counts blocks and can be told to fail.
#ifndef HALLBLOCK_TESTS_IMPORTER_H
#define HALLBLOCK_TESTS_IMPORTER_H

#include <cstdarg>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "fmi2/fmi2_function_types.h"
#include "library_loading.h"

namespace importer {

// The library under test, loaded the way an importer loads it.
class Library : LoadedLibrary {
  public:
    explicit Library(const std::string& path) : LoadedLibrary(path) {}

#define HALLBLOCK_IMPORTER_POINTER(name) name##TYPE* name = function<name##TYPE>(#name);
    HALLBLOCK_FMI2_FUNCTIONS(HALLBLOCK_IMPORTER_POINTER)
#undef HALLBLOCK_IMPORTER_POINTER
};

// The library built alongside the tests, loaded once per test program.
Library& builtLibrary();

// Entries 0 to count - 1 of the instance's table, read with one fmi2GetReal
// into `values`, which has `count` elements afterwards; false when the
// library refused.
bool readTable(Library& fmu, fmi2Component c, unsigned count, std::vector<double>& values);

struct LogEntry {
    fmi2ComponentEnvironment environment;
    std::string instanceName;
    fmi2Status status;
    std::string category;
    std::string format;  // the message argument as the library passed it
    std::string message; // formatted with its arguments, as an importer shows it
};

// Everything the callbacks saw. The logger has no context of its own when the
// library passes a null environment, so the record is shared by the process.
struct Recorder {
    std::vector<LogEntry> log;
    std::set<void*> liveBlocks;
    std::size_t allocations = 0;  // calls of allocateMemory, failed ones included
    std::size_t failAt = 0;       // the allocation number that fails; 0: none
    std::size_t foreignFrees = 0; // freeMemory calls with a block never handed out

    void clear();
};

Recorder& recorder();

void logger(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status,
            fmi2String category, fmi2String message, ...);
void* allocateMemory(std::size_t nobj, std::size_t size);
void freeMemory(void* obj);

// Callbacks with the recording logger and the counting allocator; the
// environment is this record's own address, so tests can tell it from null.
extern const fmi2CallbackFunctions callbacks;

// A message as an importer shows it: `format` with its arguments.
std::string formatted(const char* format, ...);
std::string formattedList(const char* format, va_list arguments);

// The clock after `steps` integration steps of 0.01 s from `start`, each step
// adding 0.01 to the clock as it stands, as the model's clock does.
double clockAfter(int steps, double start = 0.0);

// A double to 16 significant digits, as the model's documentation prints it.
std::string digits(double x);

// Formats a double so that equal strings mean equal bits.
std::string hex(double x);

} // namespace importer

#endif // HALLBLOCK_TESTS_IMPORTER_H
