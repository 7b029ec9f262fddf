// Arbitrary bytes as the input file cosim reads: bad quoting, ragged lines,
// non-numbers, times that run back. Reading must end with a table or with a
// message that names the line; a table it accepts must be what the run
// relies on, and binding it to a model's inputs must end the same way.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "cosim_table_fuzz_support.h"
#include "description/model_description.h"
#include "plan/input_table.h"
#include "plan/options.h"
#include "plan/plan.h"

using fuzz_support::readModel;
using fuzz_support::readTable;
using fuzz_support::require;
using fuzz_support::startsWith;

namespace {

// A model with an input of every type cosim takes, one it refuses, and
// variables that are no inputs, to bind the columns to.
const char* const modelXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<fmiModelDescription fmiVersion="2.0" modelName="inputs" guid="{00000000-0000-0000-0000-000000000000}">
  <CoSimulation modelIdentifier="inputs" canHandleVariableCommunicationStepSize="true"/>
  <DefaultExperiment startTime="0" stopTime="10" stepSize="0.5"/>
  <ModelVariables>
    <ScalarVariable name="controlSignal" valueReference="0" causality="input"><Real start="0"/></ScalarVariable>
    <ScalarVariable name="count" valueReference="1" causality="input" variability="discrete"><Integer start="0"/></ScalarVariable>
    <ScalarVariable name="on" valueReference="2" causality="input" variability="discrete"><Boolean start="false"/></ScalarVariable>
    <ScalarVariable name="mode" valueReference="3" causality="input" variability="discrete"><Enumeration declaredType="Mode" start="1"/></ScalarVariable>
    <ScalarVariable name="label" valueReference="4" causality="input" variability="discrete"><String start=""/></ScalarVariable>
    <ScalarVariable name="gain" valueReference="5" causality="parameter" variability="fixed"><Real start="1"/></ScalarVariable>
    <ScalarVariable name="y" valueReference="6" causality="output"><Real/></ScalarVariable>
  </ModelVariables>
</fmiModelDescription>
)";

// An FMI 3.0 model whose inputs are arrays, one sized by a structural
// parameter, and a Binary with a maxSize: the columns of an array's elements
// and hexadecimal cells.
const char* const arraysXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<fmiModelDescription fmiVersion="3.0" modelName="arrays" instantiationToken="{00000000-0000-0000-0000-000000000000}">
  <CoSimulation modelIdentifier="arrays" canHandleVariableCommunicationStepSize="true"/>
  <DefaultExperiment startTime="0" stopTime="10" stepSize="0.5"/>
  <ModelVariables>
    <UInt64 name="n" valueReference="1" causality="structuralParameter" variability="fixed" start="3" min="1" max="4"/>
    <Float64 name="u" valueReference="2" causality="input" start="0 0 0 0"><Dimension start="2"/><Dimension start="2"/></Float64>
    <Int32 name="k" valueReference="3" causality="input" variability="discrete" start="0 0 0"><Dimension valueReference="1"/></Int32>
    <Binary name="chunk" valueReference="4" causality="input" maxSize="3"><Start value=""/></Binary>
    <Float64 name="y" valueReference="5" causality="output"><Dimension valueReference="1"/></Float64>
  </ModelVariables>
</fmiModelDescription>
)";

// Binds the table to the model's inputs and makes the plan of a run with it:
// each ends with what the run relies on or with a message.
void bindTo(const cosim::ModelDescription& model, const cosim::InputTable& table) {
    cosim::InputTable typed = table;
    const cosim::Result<std::vector<cosim::Variable>> bound = cosim::bindInputs(typed, model);
    if (bound) {
        // Between and beyond the rows every input has a value of its type.
        std::vector<cosim::Value> values;
        for (const cosim::InputRow& row : typed.rows) {
            require(row.values.size() == bound->size() && row.texts.size() == bound->size() &&
                        (row.bytes.empty() || row.bytes.size() == bound->size()),
                    "a value for every bound column");
            for (const double time : {row.time, std::nextafter(row.time, INFINITY)}) {
                cosim::inputValuesAt(typed, *bound, time, 0.0, values);
                require(values.size() == bound->size(), "a value for every input");
            }
        }
        const std::vector<double> changes = cosim::inputChangeTimes(typed, *bound);
        require(std::is_sorted(changes.begin(), changes.end()) &&
                    std::adjacent_find(changes.begin(), changes.end()) == changes.end(),
                "changes ascend, each once");
    }
    require(bound.ok() || !bound.error().empty(), "a refused binding says why");
    cosim::Options options;
    options.fmu = "inputs.fmu";
    options.inputFile = "input.csv";
    const cosim::Result<cosim::Plan> plan = cosim::makePlan(options, model, table);
    require(plan.ok() == bound.ok(), "the plan takes the table exactly when its columns bind");
    if (!plan) {
        require(startsWith(plan.error(), "input.csv: "), "a refused plan names the file");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cosim::ModelDescription model = readModel(modelXml);
    static const cosim::ModelDescription arrays = readModel(arraysXml);
    const std::optional<cosim::InputTable> parsed = readTable(cosim::parseInputCsv, data, size);
    if (!parsed) {
        return 0;
    }
    const cosim::InputTable& table = *parsed;
    std::set<std::string> names;
    for (const std::string& name : table.names) {
        require(!name.empty() && names.insert(name).second, "column names present and distinct");
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const cosim::InputRow& row = table.rows[r];
        require(row.values.size() == table.names.size() && row.texts.size() == table.names.size(),
                "a value for every column");
        require(std::isfinite(row.time), "finite times");
        if (r > 0) {
            require(row.time >= table.rows[r - 1].time, "times never run back");
            require(row.line > table.rows[r - 1].line, "rows in the order of their lines");
        }
        // The row in force at a row's own time is that row or a later one
        // with the same time.
        const std::optional<std::size_t> at = cosim::rowAt(table, row.time, 0.0);
        require(at && *at >= r && table.rows[*at].time == row.time,
                "a row is in force at its time");
    }
    if (!table.rows.empty()) {
        require(!cosim::rowAt(table, std::nextafter(table.rows[0].time, -INFINITY), 0.0),
                "no row before the first");
    }
    bindTo(model, table);
    bindTo(arrays, table);
    return 0;
}
