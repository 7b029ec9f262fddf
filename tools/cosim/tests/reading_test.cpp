// The reading code on its own: FMI 2.0 model descriptions (descriptions of
// both versions that are refused are in description_test.cpp), the input file, the
// command line, the communication points, the resource URI and numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "base/numbers.h"
#include "description/reader.h"
#include "fmi/file_uri.h"
#include "plan/input_table.h"
#include "plan/options.h"
#include "plan/time_grid.h"
#include "tests/descriptions.h"
#include "tests/run_cosim.h"

namespace {

using namespace cosim;

// Writes a double in hexadecimal floating point, which loses no bits, so comparing two of these
// strings tells apart values that differ in the last bit. It also tells -0.0 from 0.0, which == on
// doubles takes for equal.
std::string hex(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

using cosim_test::description;

// Reads the counter fixture's own description from the source tree, so a change to that XML has to
// be matched here. Like the tests below, it asserts that the read succeeded before using ->,
// because a refused Result holds an error and no description.
TEST(ModelDescription, ReadsTheFixture) {
    const Result<ModelDescription> read = parseModelDescription(
        cosim_test::readText(std::string(COSIM_COUNTER_SOURCE) + "/modelDescription.xml"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->modelName, "counter");
    EXPECT_EQ(read->guid, "{3f1c2b9e-5d4a-4c7e-9b8f-0a1e2d3c4b5a}");
    EXPECT_EQ(read->modelIdentifier, "counter");
    EXPECT_FALSE(read->canHandleVariableCommunicationStepSize);
    EXPECT_EQ(read->defaultExperiment.startTime, 0.0);
    EXPECT_EQ(read->defaultExperiment.stopTime, 5.0);
    EXPECT_EQ(read->defaultExperiment.stepSize, 1.0);
    // The tolerance is checked for presence and not for a value: a description that gives none
    // must stay distinguishable from one that gives 0.
    EXPECT_FALSE(read->defaultExperiment.tolerance);
    ASSERT_EQ(read->variables.size(), 3u);
    const Variable* limit = read->find("limit");
    // An ASSERT, because the lines below dereference the pointer; find() answers an unknown name
    // with a null pointer, as the last line of this test checks.
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->valueReference, 2u);
    EXPECT_EQ(limit->type, VariableType::Int32);
    EXPECT_EQ(limit->causality, Causality::parameter);
    EXPECT_EQ(limit->variability, Variability::fixed);
    EXPECT_EQ(limit->initial, Initial::exact); // the default of a parameter
    EXPECT_EQ(read->find("count")->initial, Initial::calculated);
    EXPECT_EQ(read->find("switchOn")->type, VariableType::Boolean);
    EXPECT_EQ(read->find("speed"), nullptr);
}

// A Model Exchange description around the variables and Derivatives entries.
std::string modelExchange(const std::string& variables, const std::string& derivatives) {
    // The blanks around the 3 are deliberate: the test below expects the number 3, so the reader
    // has to accept white space around a number in an attribute.
    return "<?xml version=\"1.0\"?>\n<fmiModelDescription fmiVersion=\"2.0\" modelName=\"m\" "
           "guid=\"{g}\" numberOfEventIndicators=\" 3 \">\n<ModelExchange modelIdentifier=\"me\" "
           "completedIntegratorStepNotNeeded=\"true\"/>\n<ModelVariables>\n" +
           variables + "</ModelVariables>\n<ModelStructure><Derivatives>" + derivatives +
           "</Derivatives></ModelStructure>\n</fmiModelDescription>\n";
}

// The states are the variables the Derivatives entries' derivative
// attributes point to, in the entries' order.
TEST(ModelDescription, ReadsTheModelExchangeInterface) {
    // In FMI 2.0 both the derivative attribute and an Unknown's index are positions in
    // ModelVariables counted from 1, not value references. Here v is 1, h is 2, der(h) is 3 and
    // der(v) is 4, while the value references run from 0 to 3, so confusing the two would show up
    // in the results.
    const std::string variables =
        "<ScalarVariable name=\"v\" valueReference=\"0\"><Real/></ScalarVariable>\n"
        "<ScalarVariable name=\"h\" valueReference=\"1\"><Real/></ScalarVariable>\n"
        "<ScalarVariable name=\"der(h)\" valueReference=\"2\"><Real derivative=\"2\"/>"
        "</ScalarVariable>\n"
        "<ScalarVariable name=\"der(v)\" valueReference=\"3\"><Real derivative=\"1\"/>"
        "</ScalarVariable>\n";
    // The entries name der(h) before der(v), the reverse of the order in which v and h are
    // declared, so a reader that listed states by declaration would fail.
    const Result<ModelDescription> read = parseModelDescription(
        modelExchange(variables, "<Unknown index=\"3\"/><Unknown index=\"4\"/>"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->coSimulation);
    ASSERT_TRUE(read->modelExchange);
    EXPECT_EQ(read->modelExchange->modelIdentifier, "me");
    EXPECT_TRUE(read->modelExchange->completedIntegratorStepNotNeeded);
    EXPECT_EQ(read->modelExchange->numberOfEventIndicators, 3u);
    // Both lists hold positions counted from 0 and run in parallel: entry i of one belongs to
    // entry i of the other. Index 3 is der(h) at position 2, whose derivative 2 points to h at
    // position 1; index 4 is der(v) at position 3, whose derivative 1 points to v at position 0.
    EXPECT_EQ(read->modelExchange->states, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(read->modelExchange->derivatives, (std::vector<std::size_t>{2, 3}));

    // FMI 3.0 names the variables by value reference, also through the
    // derivative attribute, and counts the EventIndicator elements; without
    // needsCompletedIntegratorStep the step need not be completed.
    const Result<ModelDescription> read3 = parseModelDescription(
        "<fmiModelDescription fmiVersion=\"3.0\" instantiationToken=\"t\">"
        "<ModelExchange modelIdentifier=\"me3\"/><ModelVariables>"
        "<Float64 name=\"time\" valueReference=\"0\" causality=\"independent\"/>"
        "<Float64 name=\"der(v)\" valueReference=\"7\" derivative=\"9\"/>"
        "<Float64 name=\"v\" valueReference=\"9\"><Alias name=\"speed\"/></Float64>"
        "<Float64 name=\"h\" valueReference=\"5\"/>"
        "<Float64 name=\"der(h)\" valueReference=\"6\" derivative=\"5\"/>"
        "</ModelVariables><ModelStructure>"
        "<ContinuousStateDerivative valueReference=\"6\"/>"
        "<ContinuousStateDerivative valueReference=\"7\"/>"
        "<EventIndicator valueReference=\"5\"/><EventIndicator valueReference=\"9\"/>"
        "</ModelStructure></fmiModelDescription>");
    ASSERT_TRUE(read3) << read3.error();
    EXPECT_FALSE(read3->coSimulation);
    ASSERT_TRUE(read3->modelExchange);
    EXPECT_EQ(read3->modelExchange->modelIdentifier, "me3");
    EXPECT_TRUE(read3->modelExchange->completedIntegratorStepNotNeeded);
    EXPECT_EQ(read3->modelExchange->numberOfEventIndicators, 2u);
    // The alias takes a position of its own: time 0, der(v) 1, v 2, speed 3, h 4, der(h) 5. Value
    // reference 6 is der(h) at 5, whose derivative 5 leads to h at 4; value reference 7 is der(v)
    // at 1, whose derivative 9 leads to v at 2. The lists hold positions although the XML speaks
    // of value references.
    EXPECT_EQ(read3->modelExchange->states, (std::vector<std::size_t>{4, 2}));
    EXPECT_EQ(read3->modelExchange->derivatives, (std::vector<std::size_t>{5, 1}));

    // The counter fixture offers co-simulation alone.
    const Result<ModelDescription> counter = parseModelDescription(
        cosim_test::readText(std::string(COSIM_COUNTER_SOURCE) + "/modelDescription.xml"));
    ASSERT_TRUE(counter) << counter.error();
    EXPECT_TRUE(counter->coSimulation);
    EXPECT_FALSE(counter->modelExchange);
}

// Covers the spellings of XML Schema numbers: surrounding blanks, either case of the exponent
// letter, and INF for infinity. The value reference is 2^32 - 1, the largest that 32 unsigned bits
// hold, so reading it through a signed 32-bit type would fail.
TEST(ModelDescription, ReadsXmlNumbersAndUnits) {
    const Result<ModelDescription> read = parseModelDescription(
        description("<ScalarVariable name=\"x\" valueReference=\" 4294967295 \">"
                    "<Real unit=\"K\"/></ScalarVariable>\n",
                    "<DefaultExperiment startTime=\" -1.5e1 \" stopTime=\"INF\" "
                    "tolerance=\"1E-6\"/>\n"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->defaultExperiment.startTime, -15.0);
    // The reader passes an infinite stop time on as it stands; it is makeTimeGrid that refuses to
    // step towards one.
    EXPECT_EQ(read->defaultExperiment.stopTime, std::numeric_limits<double>::infinity());
    EXPECT_EQ(read->defaultExperiment.tolerance, 1e-6);
    EXPECT_EQ(read->variables[0].valueReference, 4294967295u);
    EXPECT_EQ(read->variables[0].unit, "K");
    // Neither attribute is in the XML: local and continuous are the FMI 2.0 defaults for a Real
    // variable.
    EXPECT_EQ(read->variables[0].causality, Causality::local);
    EXPECT_EQ(read->variables[0].variability, Variability::continuous);
}

// Which variables an importer may give a start value, by the FMI 2.0 rules.
TEST(ModelDescription, TellsWhichVariablesMayBeSet) {
    // Pairs that differ only in initial show what decides: an output or a calculatedParameter is
    // calculated by default and cannot be set, but becomes settable with initial exact or approx.
    // A constant can never be set, whatever its causality, and neither can the independent
    // variable.
    const struct {
        const char* attributes;
        bool settable;
    } cases[] = {
        {"causality=\"parameter\" variability=\"fixed\"", true},
        {"causality=\"parameter\" variability=\"tunable\" initial=\"exact\"", true},
        {"causality=\"calculatedParameter\" variability=\"fixed\"", false},
        {"causality=\"calculatedParameter\" variability=\"fixed\" initial=\"approx\"", true},
        {"causality=\"input\"", true},
        {"causality=\"output\"", false},
        {"causality=\"output\" initial=\"exact\"", true},
        {"causality=\"local\" initial=\"approx\"", true},
        {"causality=\"local\"", false},
        {"causality=\"local\" variability=\"constant\"", false},
        {"causality=\"output\" variability=\"constant\"", false},
        {"causality=\"independent\"", false},
    };
    for (const auto& c : cases) {
        const Result<ModelDescription> read = parseModelDescription(
            description(std::string("<ScalarVariable name=\"v\" valueReference=\"0\" ") +
                        c.attributes + "><Real/></ScalarVariable>\n"));
        ASSERT_TRUE(read) << read.error();
        // whyNotSettable gives a reason when the variable may not be set, so the negation reads as
        // "may be set". The attributes are printed on failure because the loop would not otherwise
        // show which case failed.
        EXPECT_EQ(!whyNotSettable(read->variables[0]), c.settable) << c.attributes;
    }
}

// A row's values as doubles: each cell's Float64 before the table is bound,
// each as its column's type after.
std::vector<double> numbers(const InputRow& row, const std::vector<Variable>* columns = nullptr) {
    // Cell c of the row belongs to entry c of columns, so the variables must come in the order of
    // the table's columns and be at least as many as the row's values. A null columns means that
    // the table is not bound yet.
    std::vector<double> result;
    for (std::size_t c = 0; c < row.values.size(); ++c) {
        result.push_back(columns ? toDouble((*columns)[c].type, row.values[c])
                                 : row.values[c].Float64);
    }
    return result;
}

TEST(InputTable, ReadsQuotedNamesBlankLinesAndEqualTimes) {
    // One text gathers the forms the parser must take: blanks around fields, quoted names with
    // doubled quotes inside, both line endings mixed, a blank line, a plus sign, and a last line
    // without a line ending.
    const Result<InputTable> table = parseInputCsv(" \"time\" , \"a \"\"b\"\"\",c\r\n"
                                                   "\n"
                                                   "0, 1.5, true\r\n"
                                                   "+2,-0,false\n"
                                                   "2,1e3,7");
    ASSERT_TRUE(table) << table.error();
    // The time column is not among the names, so names[0] and values[0] both belong to the first
    // column after it.
    EXPECT_EQ(table->names, (std::vector<std::string>{"a \"b\"", "c"}));
    ASSERT_EQ(table->rows.size(), 3u);
    const struct {
        double time;
        std::vector<double> values;
        std::size_t line;
    } rows[] = {{0.0, {1.5, 1.0}, 3}, {2.0, {-0.0, 0.0}, 4}, {2.0, {1000.0, 7.0}, 5}};
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(table->rows[r].time, rows[r].time);
        EXPECT_EQ(numbers(table->rows[r]), rows[r].values);
        EXPECT_EQ(table->rows[r].line, rows[r].line);
    }
}

TEST(InputTable, RefusesWhatDoesNotParse) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "the file is empty: it has no header line"},
        {"time,a,a\n", "line 1: two columns are named 'a'"},
        {"time,,b\n", "line 1: column 2 has no name"},
        {"time,\"a\n", "line 1: a quoted field is not closed"},
        {"time,\"a\"b\n", "line 1: text after a quoted field"},
        {"time,a\n\n0,1\nnan,2\n", "line 4: the time 'nan' is not a finite number"},
        {"time,a\n0,1\n1,2,3\n", "line 3: 3 fields, but the header names 2 columns"},
        {"time,a\n0,1\n-1,2\n", "line 3: the time -1 is before the time 0 of line 2"},
    };
    for (const auto& c : cases) {
        const Result<InputTable> table = parseInputCsv(c.text);
        ASSERT_FALSE(table) << c.text;
        EXPECT_EQ(table.error(), c.message);
    }
}

// A model with an input of each type, for binding input files to.
ModelDescription inputModel() {
    // u and d are both Real, but only u is continuous, which is the default, so the pair separates
    // interpolation from holding. The items of Level have the values 1 and 5, so taking the
    // position of "high", which is 2, for its value would be noticed. The output y is there to be
    // refused as a column.
    const Result<ModelDescription> read = parseModelDescription(
        description("<ScalarVariable name=\"u\" valueReference=\"0\" causality=\"input\">"
                    "<Real start=\"0\"/></ScalarVariable>\n"
                    "<ScalarVariable name=\"d\" valueReference=\"1\" causality=\"input\" "
                    "variability=\"discrete\"><Real start=\"0\"/></ScalarVariable>\n"
                    "<ScalarVariable name=\"n\" valueReference=\"2\" causality=\"input\" "
                    "variability=\"discrete\"><Integer start=\"0\"/></ScalarVariable>\n"
                    "<ScalarVariable name=\"b\" valueReference=\"3\" causality=\"input\" "
                    "variability=\"discrete\"><Boolean start=\"false\"/></ScalarVariable>\n"
                    "<ScalarVariable name=\"e\" valueReference=\"4\" causality=\"input\" "
                    "variability=\"discrete\"><Enumeration declaredType=\"Level\" start=\"1\"/>"
                    "</ScalarVariable>\n"
                    "<ScalarVariable name=\"s\" valueReference=\"5\" causality=\"input\" "
                    "variability=\"discrete\"><String start=\"\"/></ScalarVariable>\n"
                    "<ScalarVariable name=\"y\" valueReference=\"6\" causality=\"output\">"
                    "<Real/></ScalarVariable>\n",
                    "<TypeDefinitions><SimpleType name=\"Level\"><Enumeration>"
                    "<Item name=\"low\" value=\"1\"/><Item name=\"high\" value=\"5\"/>"
                    "</Enumeration></SimpleType></TypeDefinitions>\n"));
    // gtest's ASSERT macros return without a value and so do not compile in a function that
    // returns a model; hence EXPECT here.
    EXPECT_TRUE(read) << read.error();
    return *read;
}

TEST(InputTable, BindingReadsEachColumnAsItsType) {
    // The table is not const because binding rewrites its cells as values of their columns' types.
    // The two rows give the boolean and the enumeration once by name and once by number.
    Result<InputTable> table =
        parseInputCsv("time,u,d,n,b,e,s\n0,1.5,2,3,true,high,\"x, \"\"y\"\"\"\n1,-2,0,-4,0,1,\n");
    ASSERT_TRUE(table) << table.error();
    const Result<std::vector<Variable>> inputs = bindInputs(*table, inputModel());
    ASSERT_TRUE(inputs) << inputs.error();
    // "high" becomes its item value 5 and true becomes 1. The String column has no number and
    // gives 0 here; its content is in texts, which is indexed by column like values, so texts[5]
    // is the column s.
    EXPECT_EQ(numbers(table->rows[0], &*inputs),
              (std::vector<double>{1.5, 2.0, 3.0, 1.0, 5.0, 0.0}));
    EXPECT_EQ(numbers(table->rows[1], &*inputs),
              (std::vector<double>{-2.0, 0.0, -4.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(table->rows[0].texts[5], "x, \"y\"");
    EXPECT_EQ(table->rows[1].texts[5], "");
}

TEST(InputTable, BindingRefusesValuesNotOfTheType) {
    // The first six cases fail on a cell and name its line; the last two fail on the column itself
    // and name no line.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"time,u\n0,0x10\n", "line 2: the value '0x10' of 'u' is not a number"},
        {"time,u\n0,\n", "line 2: the value '' of 'u' is not a number"},
        {"time,u\n0,1\n1,inf\n",
         "line 3: the value 'inf' of 'u' is not a finite number (--allow-non-finite lets it "
         "through)"},
        {"time,n\n0,1.5\n", "line 2: 'n' is Integer: 1.5 is not a 32-bit integer"},
        {"time,b\n0,2\n", "line 2: 'b' is Boolean: 2 is not a boolean (true, false, 1 or 0)"},
        {"time,e\n0,medium\n",
         "line 2: 'e' is Enumeration: 'medium' is neither a 32-bit integer nor an item of Level "
         "(low, high)"},
        {"time,y\n0,1\n", "column 'y': the variable is no input (causality output)"},
        {"time,x\n0,1\n", "column 'x': the model has no variable of that name"},
    };
    // The model is parsed once and shared, but each case needs a fresh table, since binding works
    // on the table in place.
    const ModelDescription model = inputModel();
    for (const auto& c : cases) {
        Result<InputTable> table = parseInputCsv(c.text);
        // Parsing has to succeed even for cells such as 0x10 or medium: whether a cell is
        // acceptable depends on the type of its variable, which is known only when the table is
        // bound.
        ASSERT_TRUE(table) << table.error();
        const Result<std::vector<Variable>> inputs = bindInputs(*table, model);
        ASSERT_FALSE(inputs) << c.text;
        EXPECT_EQ(inputs.error(), c.message);
    }
}

// Hand-computed: u runs 0 -> 10 over [0, 4], steps to 30 at 4, runs to 0 at
// 10; d holds each row's value; before the first row and after the last the
// end rows hold.
TEST(InputTable, ContinuousRealsInterpolateAndTheOthersHold) {
    // Two rows share time 4, which is how an input file writes a step. Before 4, u heads for the
    // first of them (10); from 4 on it starts at the second (30). The d of the first, 8, is never
    // in force.
    Result<InputTable> table = parseInputCsv("time,u,d\n1,0,7\n4,10,8\n4,30,9\n10,0,9\n");
    ASSERT_TRUE(table) << table.error();
    const Result<std::vector<Variable>> inputs = bindInputs(*table, inputModel());
    ASSERT_TRUE(inputs) << inputs.error();
    const struct {
        double time;
        double u, d;
    } cases[] = {
        {0.0, 0.0, 7.0},
        {1.0, 0.0, 7.0},
        {2.5, 5.0, 7.0},                            // 0 + 1.5 x 10 / 3
        {3.0, 0.0 + (3.0 - 1.0) * 10.0 / 3.0, 7.0}, // 6.666..., in this order
        {4.0, 30.0, 9.0},                           // the later row of time 4
        {7.0, 15.0, 9.0},                           // 30 + 3 x (0 - 30) / 6
        {10.0, 0.0, 9.0},
        {11.0, 0.0, 9.0},
    };
    // One vector serves all calls, and each call must replace what the previous one left in it.
    std::vector<Value> values;
    for (const auto& c : cases) {
        inputValuesAt(*table, *inputs, c.time, 0.0, values);
        // Compared to the last bit, so the order of operations counts: multiplying by the
        // difference before dividing by the span can round differently from multiplying by a slope
        // computed first.
        EXPECT_EQ(hex(values[0].Float64), hex(c.u)) << c.time;
        EXPECT_EQ(values[1].Float64, c.d) << c.time;
    }
    // The held d changes at 4 (7 to 9); u only steps at 4, where the time
    // repeats; the row at 10 changes neither.
    EXPECT_EQ(inputChangeTimes(*table, *inputs), (std::vector<double>{4.0}));
    // Here u changes its slope at 2 without a jump, and d keeps its value there, so 2 is not a
    // change time. Only the change of d from 1 to 2 at time 3 is reported.
    Result<InputTable> ramps = parseInputCsv("time,u,d\n0,0,1\n2,5,1\n3,1,2\n");
    ASSERT_TRUE(ramps);
    const Result<std::vector<Variable>> bound = bindInputs(*ramps, inputModel());
    ASSERT_TRUE(bound);
    EXPECT_EQ(inputChangeTimes(*ramps, *bound), (std::vector<double>{3.0}));
}

TEST(InputTable, TheRowInForceIsTheLastNotAfterTheTime) {
    // Equal times are allowed, a time before the previous row's is not: 0.3 after 2 makes the
    // parser refuse the whole table.
    const Result<InputTable> table = parseInputCsv("time,a\n1,10\n2,20\n2,21\n0.3,1\n");
    ASSERT_FALSE(table); // 0.3 comes back in time
    const Result<InputTable> held = parseInputCsv("time,a\n1,10\n2,20\n2,21\n3.0000001,30\n");
    ASSERT_TRUE(held) << held.error();
    // Before the first row no row is in force. inputValuesAt nevertheless gives values at such
    // times, those of the first row, as the case of time 0 in the test above shows.
    EXPECT_EQ(rowAt(*held, 0.5, 0.0), std::nullopt);
    EXPECT_EQ(rowAt(*held, 1.0, 0.0), 0u);
    EXPECT_EQ(rowAt(*held, 1.99, 0.0), 0u);
    EXPECT_EQ(rowAt(*held, 2.0, 0.0), 2u); // of two rows at the same time, the later
    EXPECT_EQ(rowAt(*held, 3.0, 0.0), 2u);
    // The row's time lies 1e-7 after the time asked for, less than the slack of 1e-6, so it
    // already counts. Without slack, in the line above, row 2 still holds.
    EXPECT_EQ(rowAt(*held, 3.0, 1e-6), 3u); // within the slack
    EXPECT_EQ(rowAt(*held, 1e9, 0.0), 3u);
}

TEST(TimeGrid, PointsAreStartPlusNIntervals) {
    // A span of 1.0 in intervals of 0.1 gives 10 steps and so 11 points, although 0.1 has no exact
    // binary form; rounding must not add or lose a step.
    const Result<TimeGrid> grid = makeTimeGrid(0.5, 1.5, 0.1);
    ASSERT_TRUE(grid) << grid.error();
    EXPECT_EQ(grid->steps, 10u);
    EXPECT_TRUE(grid->uniform);
    for (std::uint64_t n = 0; n < 10; ++n) {
        // The expected point is one multiplication and one addition. Adding the interval up step
        // by step would gather rounding errors and miss these bits.
        EXPECT_EQ(hex(grid->point(n)), hex(0.5 + static_cast<double>(n) * 0.1));
        // Each step ends on the next point, not on point + interval.
        EXPECT_EQ(hex(grid->point(n) + grid->step(n)), hex(grid->point(n + 1)));
    }
    // The last point is the stop time itself and not a computed neighbour of it.
    EXPECT_EQ(grid->point(10), 1.5);
    // Between these points the doubles differ by slightly less than 0.1, so the step is taken as
    // the difference of two points and not as the interval.
    EXPECT_EQ(hex(grid->step(0)), hex(0.6 - 0.5));
    EXPECT_NE(grid->step(0), 0.1);
    EXPECT_EQ(hex(grid->step(9)), hex(1.5 - (0.5 + 9 * 0.1)));
}

TEST(TimeGrid, AnUnevenSpanEndsWithAShorterStep) {
    // From 0 to 1000 by 300 there are three whole steps up to 900 and a fourth of 100. An interval
    // longer than the span gives a single step over the whole span, however short: even 1e-12 is
    // stepped and not rounded away to nothing.
    const struct {
        double start, stop, interval;
        std::uint64_t steps;
        bool uniform;
        double lastStep;
    } cases[] = {
        {0.0, 1000.0, 300.0, 4, false, 100.0},
        {0.0, 1.0, 5.0, 1, false, 1.0},
        {0.0, 1e-12, 1.0, 1, false, 1e-12},
        {0.0, 172800.0, 60.0, 2880, true, 60.0},
    };
    for (const auto& c : cases) {
        const Result<TimeGrid> grid = makeTimeGrid(c.start, c.stop, c.interval);
        ASSERT_TRUE(grid) << grid.error();
        EXPECT_EQ(grid->steps, c.steps);
        EXPECT_EQ(grid->uniform, c.uniform);
        // Steps are numbered from 0, so steps - 1 is the last. This holds only for a grid with at
        // least one step, which each case here has.
        EXPECT_EQ(grid->step(grid->steps - 1), c.lastStep);
        EXPECT_EQ(grid->point(grid->steps), c.stop);
    }
    // Equal start and stop times are accepted and give a grid without steps; only a stop time
    // before the start time is refused, as the next test shows.
    const Result<TimeGrid> none = makeTimeGrid(3.0, 3.0, 1.0);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->steps, 0u);
}

TEST(TimeGrid, RefusesTimesItCannotStepThrough) {
    const double inf = std::numeric_limits<double>::infinity();
    // In the last case both times are finite and the interval is positive, but 1e300 / 1e-300 is
    // beyond the range of a double, let alone of a 64-bit count of steps.
    const struct {
        double start, stop, interval;
        const char* message;
    } cases[] = {
        {0.0, inf, 1.0, "the start and stop times must be finite numbers"},
        {2.0, 1.0, 1.0, "the stop time 1 is before the start time 2"},
        {0.0, 1.0, 0.0, "the output interval must be a positive number, not 0"},
        {0.0, 1.0, -1.0, "the output interval must be a positive number, not -1"},
        {0.0, 1.0, NAN, "the output interval must be a positive number, not nan"},
        {0.0, 1e300, 1e-300, "are too many communication points"},
    };
    for (const auto& c : cases) {
        const Result<TimeGrid> grid = makeTimeGrid(c.start, c.stop, c.interval);
        ASSERT_FALSE(grid);
        // Looks for a part of the message only, because the text of the last case is a fragment
        // whose beginning is not spelled out here.
        EXPECT_NE(grid.error().find(c.message), std::string::npos) << grid.error();
    }
}

TEST(FileUri, EncodesAllButUnreservedCharactersAndSlashes) {
    // The result ends in exactly one slash: it is added here, and not doubled in the next line,
    // where the path already has one.
    EXPECT_EQ(fileUri("/tmp/cosim-Ab3_x.y~z/resources"), "file:///tmp/cosim-Ab3_x.y~z/resources/");
    // A percent sign in the path is encoded like other reserved characters, as %25: the argument
    // is a plain path and is not taken for one already encoded.
    EXPECT_EQ(fileUri("/a b/100%/#?&:/"), "file:///a%20b/100%25/%23%3F%26%3A/");
    // The u with umlaut is two bytes in UTF-8, and each byte is encoded by itself, in upper-case
    // hexadecimal digits.
    EXPECT_EQ(fileUri("/f\xc3\xbcr"), "file:///f%C3%BCr/");
}

TEST(Numbers, WriteTheShortestFormThatReadsBack) {
    // The edges of the format are among the values: the smallest subnormal number 5e-324, the
    // negative zero and the largest finite double. Reading back is compared through hex so that a
    // lost sign of zero fails.
    for (double x : {0.1, 1.0 / 3.0, 5e-324, -0.0, 1e22, 16.99656238122742, 2147483647.0,
                     std::numeric_limits<double>::max()}) {
        const std::string text = formatReal(x);
        const std::optional<double> back = parseReal(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(hex(*back), hex(x)) << text;
    }
    EXPECT_EQ(formatReal(0.1), "0.1");
    EXPECT_EQ(formatReal(300.0), "300");
    // 0.1 * 3 is not the double nearest to 0.3, so a shorter text would read back as another
    // number; all 17 digits are needed.
    EXPECT_EQ(formatReal(0.1 * 3), "0.30000000000000004");
    EXPECT_EQ(parseReal("+5"), 5.0);
    // The whole text must be the number: a trailing blank is refused, and so is a second sign,
    // while a single leading plus is accepted.
    EXPECT_EQ(parseReal("5 "), std::nullopt);
    EXPECT_EQ(parseReal("+-5"), std::nullopt);
    // 2147483648 is one more than the largest 32-bit integer. The smallest is written as
    // -2147483647 - 1 below because 2147483648 is no int literal.
    EXPECT_EQ(parseInteger("2147483648"), std::nullopt);
    EXPECT_EQ(parseInteger("-2147483648"), -2147483647 - 1);
}

TEST(Options, ReadsAFullCommandLine) {
    // Options take their value as the next argument or after an equals sign, and both forms are
    // mixed here. --start-value takes two arguments, and -3 is accepted as its value despite the
    // dash. After -- nothing is an option any more, so -odd.fmu is the FMU.
    const Result<Options> options = parseCommandLine({"--start-time",
                                                      "1",
                                                      "--stop-time=2.5",
                                                      "--output-interval",
                                                      "0.5",
                                                      "--communication-step=0.25",
                                                      "--start-value",
                                                      "a",
                                                      "-3",
                                                      "--start-value",
                                                      "b",
                                                      "x",
                                                      "--input-file",
                                                      "in.csv",
                                                      "--output-file",
                                                      "out.csv",
                                                      "--output-variable",
                                                      "y",
                                                      "--output-variable=z",
                                                      "--plot",
                                                      "p.png",
                                                      "--log-fmi-calls",
                                                      "--",
                                                      "-odd.fmu"});
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->fmu, "-odd.fmu");
    EXPECT_EQ(options->startTime, 1.0);
    EXPECT_EQ(options->stopTime, 2.5);
    EXPECT_EQ(options->outputInterval, 0.5);
    EXPECT_EQ(options->communicationStep, 0.25);
    // Start values and output variables keep the order of the command line, and a repeated option
    // adds to its list instead of replacing it.
    EXPECT_EQ(options->startValues,
              (std::vector<std::pair<std::string, std::string>>{{"a", "-3"}, {"b", "x"}}));
    EXPECT_EQ(options->inputFile, "in.csv");
    EXPECT_EQ(options->outputFile, "out.csv");
    EXPECT_EQ(options->outputVariables, (std::vector<std::string>{"y", "z"}));
    EXPECT_EQ(options->plotFile, "p.png");
    EXPECT_TRUE(options->logFmiCalls);
    EXPECT_FALSE(options->help);
}

TEST(Options, ReadsSizesAndLogging) {
    // The suffixes are powers of 1024 in either case: 3k is 3 x 1024 = 3072. A suffix without a
    // number gives nothing, and neither does a negative size.
    EXPECT_EQ(parseSize("1M"), 1048576u);
    EXPECT_EQ(parseSize("3k"), 3072u);
    EXPECT_EQ(parseSize("2G"), 2147483648u);
    EXPECT_EQ(parseSize("512"), 512u);
    EXPECT_EQ(parseSize("M"), std::nullopt);
    EXPECT_EQ(parseSize("-1"), std::nullopt);
    const Result<Options> options =
        parseCommandLine({"--log-category", "a", "--log-category=b", "--allow-non-finite",
                          "--max-unpacked-size", "1K", "--validate", "x.fmu"});
    ASSERT_TRUE(options) << options.error();
    // No argument asks for debug logging by name; it is on as a consequence of the others.
    EXPECT_TRUE(options->debugLogging);
    EXPECT_EQ(options->logCategories, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(options->allowNonFinite);
    EXPECT_EQ(options->maxUnpackedSize, 1024u);
    EXPECT_TRUE(options->validate);
    // Without the option the limit is 1024 x 1024 x 1024 bytes, the same as 1G.
    EXPECT_EQ(parseCommandLine({"x.fmu"})->maxUnpackedSize, 1073741824u);
}

TEST(Options, RefusesWhatItDoesNotKnow) {
    // An option that takes no value is unknown when it is given one, as in --help=yes.
    // 99999999999G is well formed, but the product, about 1.07e20, exceeds the 1.8e19 of 64
    // unsigned bits; it has to be refused and not wrapped round to a small limit.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{}, "no FMU given"},
        {{"a.fmu", "b.fmu"}, "more than one FMU given: 'a.fmu' and 'b.fmu'"},
        {{"a.fmu", "--stop-time"}, "--stop-time needs a value"},
        {{"a.fmu", "--stop-time", "inf"}, "--stop-time: 'inf' is not a finite number"},
        {{"a.fmu", "--start-value", "x"}, "--start-value needs a name and a value"},
        {{"a.fmu", "--communication-step", "-1"},
         "--communication-step: '-1' is not a positive number"},
        {{"a.fmu", "--help=yes"}, "unknown option '--help=yes'"},
        {{"a.fmu", "--max-unpacked-size", "1T"},
         "--max-unpacked-size: '1T' is not a size (a whole number of bytes, or with K, M or G)"},
        {{"a.fmu", "--max-unpacked-size", "99999999999G"},
         "--max-unpacked-size: '99999999999G' is not a size (a whole number of bytes, or with K, "
         "M or G)"},
        {{"a.fmu", "-v"}, "unknown option '-v'"},
    };
    for (const auto& c : cases) {
        const Result<Options> options = parseCommandLine(c.arguments);
        ASSERT_FALSE(options) << c.message;
        EXPECT_EQ(options.error(), c.message);
    }
}

} // namespace
