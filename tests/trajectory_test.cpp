#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "trajectory.h"

namespace {

std::vector<std::string> referenceRows() {
    std::ifstream file(HALLBLOCK_REFERENCE_TRAJECTORY);
    std::vector<std::string> rows;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') {
            rows.push_back(line);
        }
    }
    return rows;
}

using TrajectoryTest = ImporterTest;

// Every build type and compiler must give these bits; the test runs in each
// configuration the test script builds.
TEST_F(TrajectoryTest, MatchesTheReferenceBitForBit) {
    const std::vector<std::string> expected = referenceRows();
    ASSERT_EQ(expected.size(), 97u);
    const std::vector<std::string> actual = trajectory::run(fmu, hallblock::modelGuid);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "communication point " << i;
    }
}

} // namespace
