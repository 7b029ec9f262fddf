// What cosim's fixture FMUs share whatever their FMI version. Each fixture is
// one source file that includes this header once.
#ifndef HALLBLOCK_COSIM_TESTS_FIXTURE_FMU_H
#define HALLBLOCK_COSIM_TESTS_FIXTURE_FMU_H

#include <cstdio>
#include <string>
#include <type_traits>

// The fixtures' exported definitions; the declarations of their FMI header
// give them default visibility.
#define FIXTURE_EXPORT extern "C"

namespace fixture {

// The number a fixture keeps in a file of its resources: false when the file
// cannot be opened or does not begin with a number.
template <class T> bool readNumber(const std::string& file, T& value) {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, double>);
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (in == nullptr) {
        return false;
    }
    int read = 0;
    if constexpr (std::is_same_v<T, int>) {
        read = std::fscanf(in, "%d", &value);
    } else {
        read = std::fscanf(in, "%lf", &value);
    }
    std::fclose(in);
    return read == 1;
}

} // namespace fixture

#endif // HALLBLOCK_COSIM_TESTS_FIXTURE_FMU_H
