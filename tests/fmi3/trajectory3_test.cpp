#include <gtest/gtest.h>

#include "importer3.h"
#include "trajectory3.h"

namespace {

// The same bits as the FMI 2.0 library, through the FMI 3.0 calls, in every
// configuration the test script builds.
TEST(Fmi3Trajectory, MatchesTheReferenceBitForBit) {
    const std::vector<std::string> expected =
        trajectory3::referenceRows(HALLBLOCK_REFERENCE_TRAJECTORY);
    ASSERT_EQ(expected.size(), 97u);
    const std::vector<std::string> actual =
        trajectory3::run(importer3::builtLibrary(), importer3::token);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "communication point " << i;
    }
}

} // namespace
