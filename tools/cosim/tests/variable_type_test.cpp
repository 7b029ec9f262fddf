// The table of variable types: every type reads its own limits exactly and
// writes them back as read, and refuses the numbers just past them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "description/reader.h"
#include "description/variable_type.h"
#include "fmi/fmi2_binary.h"
#include "output/csv_sink.h"
#include "plan/arrays.h"
#include "plan/plan.h"
#include "plan/values.h"

namespace cosim {
namespace {

Variable variableOf(VariableType type) {
    Variable variable;
    variable.name = "v";
    variable.type = type;
    return variable;
}

// The CSV a sink writes of the columns and one row at time 0.
std::string csvOf(const std::vector<Variable>& columns, const OutputValues& row) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return "";
    }
    {
        CsvSink sink(file, "rows");
        sink.header(columns);
        sink.row(0.0, row);
        sink.finish();
    }
    std::rewind(file);
    char text[256] = {};
    const std::size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    return std::string(text, size);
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

// The FMI 2.0 binary takes the types that have an FMI 2.0 name, and refuses
// each other type by its name before any call to the FMU.
TEST(VariableTypes, TheFmi2BinaryTakesExactlyTheTypesWithAnFmi2Name) {
    for (VariableType type : allVariableTypes) {
        SCOPED_TRACE(fmi3Name(type));
        if (fmi2Name(type) != nullptr) {
            EXPECT_NO_THROW(Fmi2VariableSet({variableOf(type)}));
            continue;
        }
        try {
            Fmi2VariableSet set({variableOf(type)});
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& refused) {
            EXPECT_EQ(refused.what(),
                      std::string("variable 'v': FMI 2.0 has no ") + fmi3Name(type) + " variables");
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

// From the command line through the plan's start value to the CSV, as a run
// hands a value it got back to the sink.
TEST(VariableTypes, AnInt64StartValueReachesTheCsvExactly) {
    const Result<ModelDescription> description = parseModelDescription(
        R"(<fmiModelDescription fmiVersion="3.0" modelName="m" instantiationToken="t">
  <CoSimulation modelIdentifier="m"/>
  <ModelVariables>
    <Float64 name="time" valueReference="0" causality="independent"/>
    <Int64 name="count" valueReference="1" causality="parameter" variability="fixed" start="0"/>
    <UInt64 name="mask" valueReference="2" causality="parameter" variability="fixed" start="0"/>
  </ModelVariables>
  <ModelStructure/>
</fmiModelDescription>)");
    ASSERT_TRUE(description) << description.error();
    Options options;
    options.startValues = {{"count", "9007199254740993"}, {"mask", "18446744073709551615"}};
    const Result<Plan> plan = makePlan(options, *description, std::nullopt);
    ASSERT_TRUE(plan) << plan.error();
    ASSERT_EQ(plan->startBefore.size(), 2u);

    OutputValues row;
    row.numbers = valuesOf(plan->startBefore);
    EXPECT_EQ(csvOf(variablesOf(plan->startBefore), row),
              "\"time\",\"count\",\"mask\"\n0,9007199254740993,18446744073709551615\n");
}

// A Binary column beside one element of an array: the array is read whole,
// and the row takes the element's number and the Binary's bytes from their
// places among the values read.
TEST(VariableTypes, ABinaryColumnBesideAnArrayElement) {
    const Result<ModelDescription> description = parseModelDescription(
        R"(<fmiModelDescription fmiVersion="3.0" modelName="m" instantiationToken="t">
  <CoSimulation modelIdentifier="m"/>
  <ModelVariables>
    <Float64 name="time" valueReference="0" causality="independent"/>
    <Float64 name="y" valueReference="1" causality="output"><Dimension start="2"/></Float64>
    <Binary name="b" valueReference="2" causality="output"/>
  </ModelVariables>
  <ModelStructure/>
</fmiModelDescription>)");
    ASSERT_TRUE(description) << description.error();
    const Result<std::optional<Variable>> element = findElement(*description, "y[2]");
    ASSERT_TRUE(element && *element);
    const std::vector<Variable> columns = {**element, *description->find("b")};
    const ColumnReads reads = readsOf(columns);
    ASSERT_EQ(reads.variables.size(), 2u);
    ASSERT_FALSE(reads.picks.empty());

    OutputValues read; // y[1], y[2], b, as a component gets them
    read.numbers.resize(3);
    read.numbers[0].Float64 = 1.5;
    read.numbers[1].Float64 = 2.5;
    read.bytes = {{}, {}, {0xab, 0x01}};
    OutputValues row;
    pickColumns(reads, read, row);

    EXPECT_EQ(csvOf(columns, row), "\"time\",\"y[2]\",\"b\"\n0,2.5,ab01\n");
}

// What the output file writes for a value read (whole numbers a double
// holds as before, when every value travelled as a double; floats in their
// own shortest form), and what a refusal says: the type, and its range.
TEST(VariableTypes, WriteAsTheDoublesDidAndRefuseNamingTheRange) {
    const struct {
        VariableType type;
        const char* text;
        const char* outcome; // the text written, or the message of the refusal
        bool read;
    } cases[] = {
        {VariableType::Int32, "1000000", "1e+06", true},
        {VariableType::Int64, "-9007199254740992", "-9007199254740992", true},
        {VariableType::Int64, "100000000000000000", "100000000000000000", true},
        {VariableType::Float32, "0.1", "0.1", true},
        {VariableType::Float64, "0.1", "0.1", true},
        {VariableType::Boolean, "true", "1", true},
        {VariableType::Enumeration, "3", "3", true},
        {VariableType::Int32, "-2147483648", "-2147483648", true},
        {VariableType::Int8, "300", "'300' is not an Int8 (-128 to 127)", false},
        {VariableType::UInt32, "-1", "'-1' is not a UInt32 (0 to 4294967295)", false},
        {VariableType::Int32, "2.5", "'2.5' is not a 32-bit integer", false},
        {VariableType::Float32, "3.5e38", "3.5e+38 is beyond the range of a Float32", false},
        {VariableType::Boolean, "yes", "'yes' is not a boolean (true, false, 1 or 0)", false},
        {VariableType::Float64, "1.5.2", "'1.5.2' is not a number", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<Value> value = parseValue(variableOf(c.type), c.text);
        ASSERT_EQ(value.ok(), c.read);
        EXPECT_EQ(c.read ? formatValue(c.type, *value) : value.error(), c.outcome);
    }
    EXPECT_TRUE(whyNotAValue(variableOf(VariableType::UInt8), 255.0) == std::nullopt);
    EXPECT_EQ(whyNotAValue(variableOf(VariableType::UInt8), 256.0),
              "256 is not a UInt8 (0 to 255)");
    EXPECT_EQ(whyNotAValue(variableOf(VariableType::Int16), 0.5),
              "0.5 is not an Int16 (-32768 to 32767)");
}

// Every byte goes out as two lowercase digits and comes back from either
// case; what is refused says why, and the limit is the variable's maxSize.
TEST(VariableTypes, BinaryValuesInHexadecimal) {
    Bytes every;
    for (int byte = 0; byte < 256; ++byte) {
        every.push_back(static_cast<unsigned char>(byte));
    }
    std::string text;
    appendHex(text, every);
    ASSERT_EQ(text.size(), 512u);
    EXPECT_EQ(text.substr(0, 8), "00010203");
    EXPECT_EQ(text.substr(18, 8), "090a0b0c");
    EXPECT_EQ(text.substr(504), "fcfdfeff");
    std::string upper = text;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const std::string& digits : {text, upper}) {
        const Result<Bytes> read = parseHex(digits);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(*read, every);
    }

    Variable limited = variableOf(VariableType::Binary);
    limited.maxSize = 2;
    const struct {
        const char* text;
        const char* outcome; // the value written back, or the refusal
        bool read;
    } cases[] = {
        {"", "", true},
        {"aB0c", "ab0c", true},
        {"a", "an odd number of hexadecimal digits (1): a byte takes two", false},
        {"0a 0b", "the character ' ' at position 3 is no hexadecimal digit (0-9, a-f, A-F)", false},
        {"0x0a", "the character 'x' at position 2 is no hexadecimal digit (0-9, a-f, A-F)", false},
        {"010203", "3 bytes are more than the maxSize 2 of 'v'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<Bytes> bytes = parseBytes(limited, c.text);
        ASSERT_EQ(bytes.ok(), c.read);
        std::string written;
        if (c.read) {
            appendHex(written, *bytes);
        }
        EXPECT_EQ(c.read ? written : bytes.error(), c.outcome);
    }
}

} // namespace
} // namespace cosim
