// Prints the reference trajectory of the built library, in the form the
// trajectory test reads. Used only when the model's arithmetic is meant to
// change: tests/data/reference_trajectory.txt is then written anew.
#include <cstdio>

#include "shared/model_identity.h"
#include "trajectory.h"

int main() {
    std::printf("# time, then value references 0 to 27, at every communication point of\n"
                "# 0 to 28800 s every 300 s; heating 1, 0, 0.5, 1 for two hours each\n");
    for (const std::string& row : trajectory::run(importer::builtLibrary(), hallblock::modelGuid)) {
        std::printf("%s\n", row.c_str());
    }
    return 0;
}
