// The table of variable types: every type reads its own limits exactly and
// writes them back as read, and refuses the numbers just past them.
#include <gtest/gtest.h>

#include <string>

#include "description/variable_type.h"
#include "plan/values.h"

namespace cosim {
namespace {

Variable variableOf(VariableType type) {
    Variable variable;
    variable.name = "v";
    variable.type = type;
    return variable;
}

TEST(VariableTypes, EachReadsItsLimitsExactlyAndRefusesWhatLiesPast) {
    const struct {
        VariableType type;
        const char* low;
        const char* high;
        const char* belowLow; // nullptr where no number of the kind lies past
        const char* aboveHigh;
    } cases[] = {
        {VariableType::Int8, "-128", "127", "-129", "128"},
        {VariableType::UInt8, "0", "255", "-1", "256"},
        {VariableType::Int16, "-32768", "32767", "-32769", "32768"},
        {VariableType::UInt16, "0", "65535", "-1", "65536"},
        {VariableType::Int32, "-2147483648", "2147483647", "-2147483649", "2147483648"},
        {VariableType::UInt32, "0", "4294967295", "-1", "4294967296"},
        {VariableType::Int64, "-9223372036854775808", "9223372036854775807", "-9223372036854775809",
         "9223372036854775808"},
        {VariableType::UInt64, "0", "18446744073709551615", "-1", "18446744073709551616"},
        {VariableType::Enumeration, "-2147483648", "2147483647", "-2147483649", "2147483648"},
        {VariableType::Float32, "-3.4028235e+38", "3.4028235e+38", "-3.5e+38", "3.5e+38"},
        {VariableType::Float64, "-1.7976931348623157e+308", "1.7976931348623157e+308", nullptr,
         nullptr},
        {VariableType::Boolean, "0", "1", "-1", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmi3Name(c.type));
        const Variable variable = variableOf(c.type);
        for (const char* limit : {c.low, c.high}) {
            const Result<Value> value = parseValue(variable, limit);
            ASSERT_TRUE(value) << limit << ": " << value.error();
            EXPECT_EQ(formatValue(c.type, *value), limit);
        }
        for (const char* past : {c.belowLow, c.aboveHigh}) {
            if (past != nullptr) {
                EXPECT_FALSE(parseValue(variable, past)) << past;
            }
        }
    }
}

// Past 2^53 a double skips whole numbers: 9007199254740993 would become
// ...992. Values travel in their own type, so it arrives as it was given.
TEST(VariableTypes, SixtyFourBitIntegersStayExactPastTheDoubles) {
    const Result<Value> odd = parseValue(variableOf(VariableType::Int64), "9007199254740993");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->Int64, 9007199254740993);
    EXPECT_EQ(formatValue(VariableType::Int64, *odd), "9007199254740993");
    const Result<Value> big = parseValue(variableOf(VariableType::UInt64), "18446744073709551615");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->UInt64, 18446744073709551615u);
}

// Whole numbers a double holds are written as before, when every value
// travelled as a double; floats in their own shortest form.
TEST(VariableTypes, FormatsAsTheDoublesDid) {
    const struct {
        VariableType type;
        const char* text;
        const char* written;
    } cases[] = {
        {VariableType::Int32, "1000000", "1e+06"},
        {VariableType::Int64, "-9007199254740992", "-9007199254740992"},
        {VariableType::Int64, "100000000000000000", "100000000000000000"},
        {VariableType::Float32, "0.1", "0.1"},
        {VariableType::Float64, "0.1", "0.1"},
        {VariableType::Boolean, "true", "1"},
        {VariableType::Enumeration, "3", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<Value> value = parseValue(variableOf(c.type), c.text);
        ASSERT_TRUE(value);
        EXPECT_EQ(formatValue(c.type, *value), c.written);
    }
}

TEST(VariableTypes, RangesNameTheType) {
    const struct {
        VariableType type;
        const char* text;
        const char* message;
    } cases[] = {
        {VariableType::Int8, "300", "'300' is not an Int8 (-128 to 127)"},
        {VariableType::UInt32, "-1", "'-1' is not a UInt32 (0 to 4294967295)"},
        {VariableType::Int32, "2.5", "'2.5' is not a 32-bit integer"},
        {VariableType::Int32, "-2147483648", nullptr},
        {VariableType::Float32, "3.5e38", "3.5e+38 is beyond the range of a Float32"},
        {VariableType::Boolean, "yes", "'yes' is not a boolean (true, false, 1 or 0)"},
        {VariableType::Float64, "1.5.2", "'1.5.2' is not a number"},
    };
    for (const auto& c : cases) {
        const Result<Value> value = parseValue(variableOf(c.type), c.text);
        if (c.message == nullptr) {
            EXPECT_TRUE(value) << c.text;
        } else {
            ASSERT_FALSE(value) << c.text;
            EXPECT_EQ(value.error(), c.message);
        }
    }
    EXPECT_TRUE(whyNotAValue(variableOf(VariableType::UInt8), 255.0) == std::nullopt);
    EXPECT_EQ(whyNotAValue(variableOf(VariableType::UInt8), 256.0),
              "256 is not a UInt8 (0 to 255)");
    EXPECT_EQ(whyNotAValue(variableOf(VariableType::Int16), 0.5),
              "0.5 is not an Int16 (-32768 to 32767)");
}

} // namespace
} // namespace cosim
