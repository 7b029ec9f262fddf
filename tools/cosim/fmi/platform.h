// The platform folders of binaries/: the name each FMI version gives an
// operating system and processor, and the platform cosim itself is built for.
#ifndef COSIM_FMI_PLATFORM_H
#define COSIM_FMI_PLATFORM_H

#include "description/model_description.h"

namespace cosim {

enum class OperatingSystem : unsigned char { gnuLinux, windows, darwin };
enum class Processor : unsigned char { x86, x86_64, aarch64 };

// The folder of binaries/ that holds an FMU's binary for the platform, as its
// FMI version names it ("linux64", "x86_64-linux", "aarch64-linux", "win64",
// ...). FMI 1.0 and 2.0 give the same names; they name no ARM folders: their
// archives, this project's too, use FMI 3.0's names for them.
constexpr const char* platformFolder(OperatingSystem system, Processor processor,
                                     FmiVersion version) {
    struct Names {
        const char* fmi2; // and FMI 1.0's
        const char* fmi3;
    };
    // By processor, then by operating system, in the order of the enums.
    constexpr Names names[3][3] = {
        {{"linux32", "x86-linux"}, {"win32", "x86-windows"}, {"darwin32", "x86-darwin"}},
        {{"linux64", "x86_64-linux"}, {"win64", "x86_64-windows"}, {"darwin64", "x86_64-darwin"}},
        {{"aarch64-linux", "aarch64-linux"},
         {"aarch64-windows", "aarch64-windows"},
         {"aarch64-darwin", "aarch64-darwin"}},
    };
    const Names& folder = names[static_cast<int>(processor)][static_cast<int>(system)];
    return version == FmiVersion::fmi3 ? folder.fmi3 : folder.fmi2;
}

// The platform this cosim runs on, the one whose binaries it loads.
#if defined(__linux__)
inline constexpr OperatingSystem hostSystem = OperatingSystem::gnuLinux;
#else
#error "cosim loads the binaries of Linux FMUs only"
#endif
#if defined(__x86_64__)
inline constexpr Processor hostProcessor = Processor::x86_64;
#elif defined(__i386__)
inline constexpr Processor hostProcessor = Processor::x86;
#elif defined(__aarch64__)
inline constexpr Processor hostProcessor = Processor::aarch64;
#else
#error "cosim knows the binary folders of x86, x86-64 and 64-bit ARM only"
#endif

} // namespace cosim

#endif // COSIM_FMI_PLATFORM_H
