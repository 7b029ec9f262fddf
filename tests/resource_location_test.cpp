#include <gtest/gtest.h>

#include <string>

#include "fmi/resource_location.h"
#include "importer.h"

namespace {

class ResourceLocationTest : public ::testing::Test {
  protected:
    hallblock::ModelInstance instance{};

    void SetUp() override {
        importer::recorder().clear();
        instance.functions = &importer::callbacks;
    }

    // The stored path, or "<null>"; the block goes back at once.
    std::string convert(const char* location) {
        char* path = hallblock::resourceLocationToPath(&instance, location);
        if (path == nullptr) {
            return "<null>";
        }
        std::string result = path;
        importer::freeMemory(path);
        return result;
    }
};

TEST_F(ResourceLocationTest, TurnsLocationsIntoBackslashPaths) {
    const struct {
        const char* location;
        const char* path;
    } cases[] = {
        {"file:///C:/Temp/My%20Model/resources", "C:\\Temp\\My Model\\resources\\"},
        {"file:///home/u/res/", "\\home\\u\\res\\"},
        {"file://server/share/res", "\\\\server\\share\\res\\"},
        {"file:/D:/x", "D:\\x\\"},
        {"file:/home/u/res", "\\home\\u\\res\\"},
        {"C:/x", "C:\\x\\"},
        {"relative/dir", "relative\\dir\\"},
        {"file:///", "\\"},
        {"file://", "\\\\"},
        {"file:/", "\\"},
        {"file:", "file:\\"},
        {"", "<null>"},
        {"abc%4", "abc%4\\"},
        {"abc%", "abc%\\"},
        {"a%zzb", "a%zzb\\"},
        {"a%4zb", "a%4zb\\"},
        {"%41%62c", "Abc\\"},
        {"x%2Fy", "x/y\\"}, // a decoded slash stays a slash
        {"x%5C", "x\\"},    // a decoded backslash at the end is not doubled
        {"x%00y", "x"},     // a decoded zero byte ends the string
        {"x%c3%a9", "x\xc3\xa9\\"},
        {"x%\xc3\xa9", "x%\xc3\xa9\\"}, // bytes above 127 are no digits
        // The prefix tests are case-sensitive.
        {"FILE:///C:/x", "FILE:\\\\\\C:\\x\\"},
        // The drive-letter test looks at the raw characters, before decoding.
        {"file:///%43:/x", "\\C:\\x\\"},
        {"file:///C", "\\C\\"},
        {"file:///C:", "C:\\"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(convert(k.location), k.path) << k.location;
    }
    EXPECT_TRUE(importer::recorder().liveBlocks.empty());
}

TEST_F(ResourceLocationTest, NullInputsAndAFailedAllocationGiveNull) {
    EXPECT_EQ(hallblock::resourceLocationToPath(&instance, nullptr), nullptr);
    EXPECT_EQ(hallblock::resourceLocationToPath(nullptr, "file:///x"), nullptr);
    importer::recorder().failAt = 1;
    EXPECT_EQ(hallblock::resourceLocationToPath(&instance, "file:///x"), nullptr);
    EXPECT_TRUE(importer::recorder().liveBlocks.empty());
}

} // namespace
