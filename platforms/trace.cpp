// Writes the reference run of a hallblock library loaded with dlopen, one
// line per communication point as tests/data/reference_trajectory.txt holds
// them (less its last column for FMI 3.0, which does not declare that entry).
// Built for a platform the build machine runs under an emulator, so that the
// library of that platform is held to the reference bit for bit.
//
// Usage: hallblock_trace <library> 2|3
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "importer3.h"
#include "shared/model_identity.h"
#include "trajectory.h"
#include "trajectory3.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "2") != 0 && std::strcmp(argv[2], "3") != 0)) {
        std::fprintf(stderr, "usage: %s <library> 2|3\n", argv[0]);
        return 2;
    }
    try {
        std::vector<std::string> rows;
        if (argv[2][0] == '2') {
            importer::Library fmu(argv[1]);
            rows = trajectory::run(fmu, hallblock::modelGuid);
        } else {
            importer3::Library fmu(argv[1]);
            rows = trajectory3::run(fmu, hallblock::modelGuid);
        }
        for (const std::string& row : rows) {
            std::printf("%s\n", row.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
