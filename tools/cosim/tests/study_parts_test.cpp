// The pieces of a study that need no FMU: the runs table, the summary's
// figures and rows, the fingerprint's hash and the study's options.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "description/reader.h"
#include "plan/options.h"
#include "study/hash.h"
#include "study/runs_table.h"
#include "study/summary.h"
#include "study/summary_bytes.h"
#include "tests/run_cosim.h"

namespace {

using namespace cosim;

// The text mixes forms the reader must take: a space before a quoted header name, both line
// endings, a blank line and quoted cells. Reserved columns fill fields of StudyRun, while each
// other column becomes a pair of name and text in startValues.
TEST(StudyTable, ReadsTheReservedColumnsAndTheStartValues) {
    const Result<StudyTable> table =
        parseStudyCsv("run, \"stop-time\",limit,input-file,switchOn\r\n"
                      "\n"
                      "first,10,3,in.csv,true\r\n"
                      "\"second.b-2\",,,,\n");
    // ASSERT leaves the test here on a failed parse, since the lines below read through the Result
    // and index its runs.
    ASSERT_TRUE(table) << table.error();
    ASSERT_EQ(table->runs.size(), 2u);
    const StudyRun& first = table->runs[0];
    EXPECT_EQ(first.name, "first");
    EXPECT_EQ(first.line, 3u);
    EXPECT_EQ(first.stopTime, 10.0);
    // This table has no start-time column at all. An empty cell in a column that exists, as in the
    // second row, leaves the option unset in the same way.
    EXPECT_FALSE(first.startTime);
    EXPECT_EQ(first.inputFile, "in.csv");
    // The 3 stays text, because the parser knows no model and so no types. bindStudyColumns checks
    // the cells later.
    const std::vector<std::pair<std::string, std::string>> values = {{"limit", "3"},
                                                                     {"switchOn", "true"}};
    EXPECT_EQ(first.startValues, values);
    const StudyRun& second = table->runs[1];
    EXPECT_EQ(second.name, "second.b-2");
    EXPECT_EQ(second.line, 4u);
    EXPECT_FALSE(second.stopTime);
    EXPECT_FALSE(second.inputFile);
    // An empty cell adds no pair, not a pair with empty text, so that the command line's value can
    // still hold for that run.
    EXPECT_TRUE(second.startValues.empty());
}

TEST(StudyTable, RefusesBadTablesWithTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "the file is empty"},
        {"name,limit\na,1\n", "line 1: there is no column 'run'"},
        {"run,limit,limit\na,1,2\n", "line 1: two columns are named 'limit'"},
        {"run,,limit\na,1,2\n", "line 1: column 2 has no name"},
        {"run,limit\na,1,2\n", "line 2: 3 fields, but the header names 2 columns"},
        {"run,limit\na,1\na,2\n", "line 3: a second run named 'a'"},
        {"run\nsummary\n", "line 2: the run name 'summary'"},
        {"run\n../x\n", "line 2: the run name '../x'"},
        {"run,limit\n,1\n", "line 2: the run name '': a run needs a name"},
        {"run,stop-time\na,soon\n", "line 2: the stop-time 'soon' is not a finite number"},
        {"run,start-time\na,inf\n", "line 2: the start-time 'inf' is not a finite number"},
        {"run,output-interval\na,\"1\n", "line 2: a quoted field is not closed"},
    };
    for (const auto& c : cases) {
        const Result<StudyTable> table = parseStudyCsv(c.text);
        ASSERT_FALSE(table) << c.text;
        // Only a part of the message is looked for, so a case need not spell out the explanation
        // that may follow it.
        EXPECT_NE(table.error().find(c.message), std::string::npos) << c.text << "\n"
                                                                    << table.error();
    }
}

// A run's name becomes a file name in the output folder, so separators and leading dots are
// refused, and so is "summary", whose file would be the study's own summary.csv.
TEST(StudyTable, RunNamesStayInsideTheOutputFolder) {
    for (const char* good : {"a", "0", "_", "run-1.b_c", "A.B"}) {
        EXPECT_FALSE(whyNotARunName(good)) << good;
    }
    // The list holds std::string and not const char*, since its last entry is built from a count.
    // The entry before it is two bytes outside ASCII.
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", ".hidden", "-a", "a/b", "a\\b", "a b", "a,b",
                                  "summary", "\xc3\xa4", std::string(241, 'a')}) {
        EXPECT_TRUE(whyNotARunName(bad)) << bad;
    }
    // 240 characters are the longest name taken; the 241 in the list above are one too many.
    EXPECT_FALSE(whyNotARunName(std::string(240, 'a')));
    // The reserved name is matched with its case, so this spelling is free.
    EXPECT_FALSE(whyNotARunName("Summary"));
}

// Reads the counter's description from its source folder, so the table tests need no built FMU.
// EXPECT stands here because gtest's ASSERT macros return without a value and cannot be used in a
// function that returns one.
ModelDescription counterDescription() {
    Result<ModelDescription> read = parseModelDescription(
        cosim_test::readText(std::string(COSIM_COUNTER_SOURCE) + "/modelDescription.xml"));
    EXPECT_TRUE(read) << read.error();
    return *read;
}

// Checking goes in two steps: each text here must parse, and only binding it to the model may
// fail. A fault of a whole column is reported without a line, a fault of one cell with its line.
// The first case also shows that an empty cell binds and that 0 is a boolean.
TEST(StudyTable, VariableColumnsMustBeSettableAndTheirCellsOfTheirType) {
    const ModelDescription description = counterDescription();
    const struct {
        const char* text;
        const char* message; // empty: accepted
    } cases[] = {
        {"run,limit,switchOn\na,3,true\nb,,0\n", ""},
        {"run,speed\na,1\n", "column 'speed': the model has no variable of that name"},
        {"run,count\na,1\n", "column 'count': the FMI 2.0 standard lets no importer set it"},
        {"run,limit\na,1\nb,2.5\n", "line 3: column 'limit': '2.5' is not a 32-bit integer"},
        {"run,switchOn\na,yes\n", "line 2: column 'switchOn': 'yes' is not a boolean"},
    };
    for (const auto& c : cases) {
        const Result<StudyTable> table = parseStudyCsv(c.text);
        ASSERT_TRUE(table) << table.error();
        const Result<bool> bound = bindStudyColumns(*table, description);
        // The empty message marks a table that must bind; any other text must appear in the error.
        if (*c.message == '\0') {
            EXPECT_TRUE(bound) << c.text << bound.error();
        } else {
            ASSERT_FALSE(bound) << c.text;
            EXPECT_NE(bound.error().find(c.message), std::string::npos) << bound.error();
        }
    }
}

// Run a fills each of its cells and run b none, so between them they show a cell winning over the
// base options and an empty cell leaving them alone.
TEST(StudyTable, ARowOverridesTheCommandLine) {
    Options base;
    base.stopTime = 5.0;
    base.outputInterval = 1.0;
    base.inputFile = "base.csv";
    base.startValues = {{"limit", "7"}, {"switchOn", "false"}};
    const Result<StudyTable> table =
        parseStudyCsv("run,stop-time,input-file,switchOn\na,9,in/x.csv,true\nb,,,\n");
    ASSERT_TRUE(table) << table.error();

    const Options a = optionsForRun(base, table->runs[0], "/studies/one");
    EXPECT_EQ(a.stopTime, 9.0);
    // The table has no output-interval column, so the base value comes through.
    EXPECT_EQ(a.outputInterval, 1.0);
    // A relative input file of a row is taken from the folder given as third argument. The base's
    // own "base.csv", checked for run b below, is not moved there.
    EXPECT_EQ(a.inputFile, "/studies/one/in/x.csv");
    // The row's switchOn replaces the base's entry instead of following it as a second one, and
    // limit, which the row does not name, keeps its 7.
    const std::vector<std::pair<std::string, std::string>> values = {{"limit", "7"},
                                                                     {"switchOn", "true"}};
    EXPECT_EQ(a.startValues, values);

    const Options b = optionsForRun(base, table->runs[1], "/studies/one");
    EXPECT_EQ(b.stopTime, 5.0);
    EXPECT_EQ(b.inputFile, "base.csv");
    EXPECT_EQ(b.startValues, base.startValues);
}

// Rows of Float64 values, for the summaries below.
std::vector<Value> floats(std::initializer_list<double> numbers) {
    std::vector<Value> values;
    for (double number : numbers) {
        // Value keeps its types in the same eight bytes and does not say which one it holds. The
        // list of VariableType given to the summary tells how to read them, so the member written
        // here must match it.
        Value value{};
        value.Float64 = number;
        values.push_back(value);
    }
    return values;
}

// Doubles and Values compared by their bits, so that -0 and NaN count.
template <class Number> std::vector<std::uint64_t> bitsOf(const std::vector<Number>& values) {
    // The copy below fills one 64-bit word per element, so a type of another size must not
    // compile.
    static_assert(sizeof(Number) == 8);
    std::vector<std::uint64_t> bits(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Copying the bytes is the defined way to see a double as an integer. Comparing the
        // doubles themselves would take -0 for 0 and find a NaN unequal to itself.
        std::memcpy(&bits[i], &values[i], sizeof bits[i]);
    }
    return bits;
}

const std::vector<VariableType> twoFloat64 = {VariableType::Float64, VariableType::Float64};

// Figures worked out by hand: rows (1, -2), (4, 0.5), (-3, 0.25).
TEST(StudySummary, FiguresOfTheRowsAndTheirRows) {
    // The first column sums to 1 + 4 - 3 = 2 and the second to -2 + 0.5 + 0.25 = -1.25, which
    // gives the means 2/3 and -1.25/3 below.
    ColumnSummary summary(twoFloat64);
    // add gets a bare pointer, so the row must hold a value for each type given to the
    // constructor. The temporary vector lives until the call is over.
    summary.add(floats({1.0, -2.0}).data());
    summary.add(floats({4.0, 0.5}).data());
    summary.add(floats({-3.0, 0.25}).data());
    EXPECT_EQ(summary.rows(), 3u);
    EXPECT_EQ(bitsOf(summary.last()), bitsOf(floats({-3.0, 0.25})));
    EXPECT_EQ(summary.minimum(), (std::vector<double>{-3.0, -2.0}));
    EXPECT_EQ(summary.maximum(), (std::vector<double>{4.0, 0.5}));
    EXPECT_EQ(summary.mean(0), 2.0 / 3.0);
    EXPECT_EQ(summary.mean(1), -1.25 / 3.0);

    // The order differs from the usual min, max, mean on purpose of the check: columns follow the
    // list as given, with the figures of one variable together before those of the next.
    const std::vector<std::string> statistics = {"mean", "min"};
    EXPECT_EQ(summaryHeader({"x", "say \"y\""}, statistics),
              "\"run\",\"status\",\"message\",\"x\",\"say \"\"y\"\"\","
              "\"x.mean\",\"x.min\",\"say \"\"y\"\".mean\",\"say \"\"y\"\".min\"\n");
    // After the final values -3 and 0.25 come mean and min of x, then mean and min of y. The
    // failed run below has none of these, so its row is filled up from the column types and the
    // number of statistics: 2 finals and 2 x 2 figures make six empty cells.
    EXPECT_EQ(summaryRow("r1", successSummary(summary, statistics), twoFloat64, statistics.size()),
              "\"r1\",\"ok\",\"\",-3,0.25,0.6666666666666666,-3,-0.4166666666666667,-2\n");
    // A message on one line, whatever the FMU wrote.
    EXPECT_EQ(
        summaryRow("r2", failureSummary("fmi2DoStep said\n\"no\""), twoFloat64, statistics.size()),
        "\"r2\",\"failed\",\"fmi2DoStep said \"\"no\"\"\",,,,,,\n");
}

// The final values are written in their columns' types, as the run's file
// writes them: a Float32 as the shortest text of the float, a 64-bit integer
// past 2^53 in all its digits; the figures are of the values as doubles.
TEST(StudySummary, FinalValuesKeepTheirTypes) {
    const std::vector<VariableType> types = {VariableType::Float32, VariableType::Int64,
                                             VariableType::Boolean};
    ColumnSummary summary(types);
    std::vector<Value> row(3);
    row[0].Float32 = 0.1f;
    // 2^53 + 1 is 9007199254740993, which no double can hold. The final value keeps the last
    // digit, while the maximum, taken as a double, is 9007199254740992.
    row[1].Int64 = (std::int64_t{1} << 53) + 1;
    row[2].Boolean = true;
    summary.add(row.data());
    EXPECT_EQ(summaryRow("r", successSummary(summary, {"max"}), types, 1),
              "\"r\",\"ok\",\"\",0.1,9007199254740993,1,0.10000000149011612,"
              "9007199254740992,1\n");
}

// Between ranks the summaries go as bytes: every figure comes back with its
// bits, a message with any byte, and bytes cut anywhere are refused.
TEST(StudySummary, TravelsAsBytesAndBack) {
    // -0.0 and the subnormal 1e-310 are values that a detour through rounding or a plain
    // comparison could change or miss.
    ColumnSummary figures(twoFloat64);
    figures.add(floats({0.1, -0.0}).data());
    figures.add(floats({1e-310, 3.0}).data());
    // The indexes have gaps, so each must travel with its summary and cannot be derived from its
    // place. The message is given with its length because it holds a nul: 26 characters and the
    // literal's closing nul make 27. The last summary has no columns and no statistics, so its
    // lists are empty.
    const std::vector<NumberedSummary> sent = {
        {3, successSummary(figures, {"mean", "max"})},
        {7, failureSummary(std::string("a \"quote\", a comma,\0 and \xff", 27))},
        {12, successSummary(ColumnSummary(), {})},
    };
    const std::string bytes = encodeSummaries(sent);
    const Result<std::vector<NumberedSummary>> got = decodeSummaries(bytes);
    ASSERT_TRUE(got) << got.error();
    ASSERT_EQ(got->size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const RunSummary& a = sent[i].summary;
        const RunSummary& b = (*got)[i].summary;
        EXPECT_EQ((*got)[i].index, sent[i].index);
        EXPECT_EQ(b.status, a.status);
        EXPECT_EQ(b.message, a.message);
        EXPECT_EQ(bitsOf(b.finals), bitsOf(a.finals));
        EXPECT_EQ(bitsOf(b.statistics), bitsOf(a.statistics));
    }
    // No bytes at all are a valid list without summaries.
    EXPECT_TRUE(decodeSummaries(""));
    // The summaries stand one after another with no total count in front, so the bytes cut after
    // the first or the second are themselves a shorter valid list. These two sizes are the only
    // cuts that may decode.
    const std::size_t first = encodeSummaries({sent[0]}).size();
    const std::size_t second = encodeSummaries({sent[0], sent[1]}).size();
    for (std::size_t size = 1; size < bytes.size(); ++size) {
        // Only a cut between two whole summaries reads.
        const bool between = size == first || size == second;
        EXPECT_EQ(static_cast<bool>(decodeSummaries(std::string_view(bytes.data(), size))), between)
            << "cut at " << size;
    }
    // The byte at offset 8 is the status in the layout encodeSummaries writes, and 2 is none of
    // its values. A change of that layout must move this offset too.
    std::string badStatus = encodeSummaries({sent[1]});
    badStatus[8] = 2;
    EXPECT_FALSE(decodeSummaries(badStatus));
}

// The mean is the sum in row order over the count: 0.1 + 0.2 + 0.3 in that
// order is 0.6000000000000001, where another order gives 0.6.
TEST(StudySummary, TheMeanSumsInRowOrder) {
    // 0.1 + 0.2 gives 0.30000000000000004, and 0.3 more gives 0.6000000000000001; starting with
    // 0.2 + 0.3 = 0.5 would give 0.6. The comparison is exact, so any reordering of the sum shows.
    ColumnSummary summary({VariableType::Float64});
    for (double value : {0.1, 0.2, 0.3}) {
        summary.add(floats({value}).data());
    }
    EXPECT_EQ(summary.mean(0), 0.6000000000000001 / 3.0);
}

Variable column(const char* name, VariableType type) {
    Variable variable;
    variable.name = name;
    variable.type = type;
    return variable;
}

// The rows are those of the hand-worked test above, now as the text of a run file, and must give
// the same final values and mean. The time column is checked for but enters no figure.
TEST(StudySummary, ARunFileReadBackGivesTheSameFigures) {
    const std::vector<Variable> ab = {column("a", VariableType::Float64),
                                      column("b", VariableType::Float64)};
    const Result<ColumnSummary> read =
        summarizeRunFile("\"time\",\"a\",\"b\"\n0,1,-2\n1,4,0.5\n2,-3,0.25\n", ab);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(bitsOf(read->last()), bitsOf(floats({-3.0, 0.25})));
    EXPECT_EQ(read->mean(1), -1.25 / 3.0);
    // Refused in turn are a file that lacks a column, one with the columns in another order, one
    // with a header but no row, and one with a row that is too short.
    EXPECT_FALSE(summarizeRunFile("\"time\",\"a\"\n0,1\n", ab));
    EXPECT_FALSE(summarizeRunFile("\"time\",\"b\",\"a\"\n0,1,2\n", ab));
    EXPECT_FALSE(summarizeRunFile("\"time\",\"a\",\"b\"\n", ab));
    EXPECT_FALSE(summarizeRunFile("\"time\",\"a\",\"b\"\n0,1\n", ab));

    // Each cell read back in its column's type gives what the run had: the
    // same text again, and a cell that is none of the type is refused.
    const std::vector<Variable> typed = {column("f", VariableType::Float32),
                                         column("n", VariableType::Int64),
                                         column("x", VariableType::Float64)};
    // The integer is again 2^53 + 1, which would lose its last digit if the cell were read as a
    // double first. A nan is a valid Float64 cell.
    const Result<ColumnSummary> back =
        summarizeRunFile("\"time\",\"f\",\"n\",\"x\"\n0,0.1,9007199254740993,nan\n", typed);
    ASSERT_TRUE(back) << back.error();
    // Without statistics the row ends after the final values. The types come from the summary
    // itself, as taken from the variables.
    EXPECT_EQ(summaryRow("r", successSummary(*back, {}), back->types(), 0),
              "\"r\",\"ok\",\"\",0.1,9007199254740993,nan\n");
    const Result<ColumnSummary> bad =
        summarizeRunFile("\"time\",\"f\",\"n\",\"x\"\n0,0.1,2.5,1\n", typed);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("line 2: column 'n'"), std::string::npos) << bad.error();
}

// The published FNV-1a 64 test values.
TEST(StudyHash, IsFnv1a64) {
    EXPECT_EQ(hashText(""), "cbf29ce484222325");
    EXPECT_EQ(hashText("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(hashText("foobar"), "85944171f73967e8");
    // Adding a text in pieces gives the hash of the whole, so nothing marks where one piece ends:
    // "foo" and "bar" hash like "foobar".
    EXPECT_EQ(hex64(Fnv1a64().add("foo").add("bar").value()), "85944171f73967e8");
}

// Each refused command line has one fault, and its message names the option to blame. The first
// case is the only accepted one, so the values checked in the loop are its own; a second accepted
// case would need checks of its own.
TEST(StudyOptions, BelongTogether) {
    const struct {
        std::vector<std::string> arguments;
        const char* message; // empty: accepted
    } cases[] = {
        {{"--runs", "r.csv", "--output-dir", "d", "--summary", "max,min", "--jobs", "3", "--resume",
          "--plot", "p.png", "--plot-x", "limit", "x.fmu"},
         ""},
        {{"--runs", "r.csv", "x.fmu"}, "--runs needs --output-dir DIR"},
        {{"--output-dir", "d", "x.fmu"}, "--output-dir needs --runs"},
        {{"--jobs", "2", "x.fmu"}, "--jobs belongs to a study"},
        {{"--resume", "x.fmu"}, "--resume belongs to a study"},
        {{"--summary", "min", "x.fmu"}, "--summary belongs to a study"},
        {{"--runs", "r", "--output-dir", "d", "--jobs", "0", "x.fmu"}, "--jobs: '0' is not"},
        {{"--runs", "r", "--output-dir", "d", "--jobs", "two", "x.fmu"}, "--jobs: 'two' is not"},
        {{"--runs", "r", "--output-dir", "d", "--summary", "min,median", "x.fmu"},
         "--summary: 'median' is none of min, max, mean"},
        {{"--runs", "r", "--output-dir", "d", "--summary", "min,min", "x.fmu"},
         "--summary: 'min' is given twice"},
        {{"--runs", "r", "--output-dir", "d", "--output-file", "o.csv", "x.fmu"},
         "--output-file does not go with --runs"},
        {{"--runs", "r", "--output-dir", "d", "--plot", "p.png", "x.fmu"},
         "--plot with --runs needs --plot-x NAME"},
        {{"--runs", "r", "--output-dir", "d", "--plot-x", "limit", "x.fmu"},
         "--plot-x needs --plot FILE.png"},
    };
    for (const auto& c : cases) {
        const Result<Options> options = parseCommandLine(c.arguments);
        if (*c.message == '\0') {
            ASSERT_TRUE(options) << options.error();
            // The statistics keep the order of the command line, max before min.
            EXPECT_EQ(options->summaryStatistics, (std::vector<std::string>{"max", "min"}));
            EXPECT_EQ(options->jobs, 3u);
            EXPECT_TRUE(options->resume);
        } else {
            ASSERT_FALSE(options) << c.message;
            EXPECT_NE(options.error().find(c.message), std::string::npos) << options.error();
        }
    }
}

} // namespace
