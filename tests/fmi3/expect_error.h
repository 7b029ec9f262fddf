// The check the FMI 3.0 importer-style tests make after a refusal, for the
// room's library and the thermostat's alike.
#ifndef HALLBLOCK_TESTS_FMI3_EXPECT_ERROR_H
#define HALLBLOCK_TESTS_FMI3_EXPECT_ERROR_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer3.h"

namespace importer3 {

// The one message of the log, as an error in logStatusError with the tests'
// environment.
inline void expectOneError(const std::vector<Message>& log, const std::string& text) {
    ASSERT_EQ(log.size(), 1u) << text;
    EXPECT_EQ(log[0].environment, &environment);
    EXPECT_EQ(log[0].status, fmi3Error);
    EXPECT_EQ(log[0].category, "logStatusError");
    EXPECT_EQ(log[0].text, text);
}

} // namespace importer3

#endif // HALLBLOCK_TESTS_FMI3_EXPECT_ERROR_H
