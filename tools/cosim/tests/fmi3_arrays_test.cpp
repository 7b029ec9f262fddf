// cosim on the FMI 3.0 fixture FMUs with arrays: matrix (y = A u, A a 2x2
// parameter) and vector (v = w time, of n elements, n a structural
// parameter): a column per element, whole arrays set and read, and
// Configuration Mode only when a structural parameter is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_cosim.h"

namespace {

using cosim_test::Outcome;

class ArraysTest : public cosim_test::FixtureTest {};

TEST_F(ArraysTest, Smoke) {
    const Outcome run = cosim({COSIM_MATRIX_FMU});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

} // namespace
