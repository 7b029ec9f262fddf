// What the checks of the FMI 2.0 and the FMI 3.0 DLL share: each failed check
// is printed and counted, the trajectory is held to the reference row by row,
// and the program takes the unpacked package and the reference file, runs its
// checks and ends with a verdict.
#ifndef HALLBLOCK_WINDOWS_CHECK_REPORT_H
#define HALLBLOCK_WINDOWS_CHECK_REPORT_H

#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace check_report {

// The checks that failed so far in this program.
inline int failures = 0;

inline void expect(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

inline void expectEqual(const std::string& actual, const std::string& expected,
                        const std::string& what) {
    expect(actual == expected, what + ": got \"" + actual + "\", expected \"" + expected + "\"");
}

// As many rows as the reference, and the first that differs, if any.
inline void expectSameRows(const std::vector<std::string>& actual,
                           const std::vector<std::string>& expected) {
    expect(actual.size() == expected.size(), "as many communication points as the reference");
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            expectEqual(actual[i], expected[i], "communication point " + std::to_string(i));
            break;
        }
    }
}

// Runs checks(unpacked folder, reference file) from the command line; an
// exception, such as a DLL that does not load, fails the program.
template <typename Checks> int run(int argc, char** argv, const char* passed, Checks checks) {
    if (argc != 3) {
        std::printf("usage: %s <unpacked FMU folder> <reference trajectory>\n", argv[0]);
        return 2;
    }
    try {
        checks(std::string(argv[1]), argv[2]);
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        return 1;
    }
    if (failures != 0) {
        std::printf("%d checks failed\n", failures);
        return 1;
    }
    std::printf("%s passed every check\n", passed);
    return 0;
}

} // namespace check_report

#endif // HALLBLOCK_WINDOWS_CHECK_REPORT_H
