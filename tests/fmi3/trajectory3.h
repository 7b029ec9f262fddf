// The reference run through FMI 3.0: the experiment and heating schedule of
// tests/data/reference_trajectory.txt, the importer's order of calls (read,
// then write the input, then step).
#ifndef HALLBLOCK_TESTS_FMI3_TRAJECTORY3_H
#define HALLBLOCK_TESTS_FMI3_TRAJECTORY3_H

#include <string>
#include <vector>

#include "importer3.h"

namespace trajectory3 {

// One line per communication point: the time of the importer's grid and the
// declared entries 0 to 26 as hex floats, as in the reference file less its
// last column (entry 27, not declared in FMI 3.0). Throws when a call fails
// or when lastSuccessfulTime is not the model clock.
std::vector<std::string> run(importer3::Library& fmu, const char* token);

// The reference file's rows, with that last column dropped.
std::vector<std::string> referenceRows(const char* path);

} // namespace trajectory3

#endif // HALLBLOCK_TESTS_FMI3_TRAJECTORY3_H
