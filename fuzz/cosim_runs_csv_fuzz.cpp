// Arbitrary bytes as a study's RUNS.csv. Reading must end with a table or a
// message that names the line; a table it accepts must hold only run names
// that stay inside the output folder, each once, and binding its columns to
// a model must end with the columns bound or a message.
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "cosim_table_fuzz_support.h"
#include "description/model_description.h"
#include "plan/options.h"
#include "plan/plan.h"
#include "study/runs_table.h"

using fuzz_support::readModel;
using fuzz_support::readTable;
using fuzz_support::require;

namespace {

const char* const modelXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<fmiModelDescription fmiVersion="2.0" modelName="room" guid="{00000000-0000-0000-0000-000000000000}">
  <CoSimulation modelIdentifier="room"/>
  <ModelVariables>
    <ScalarVariable name="area" valueReference="0" causality="parameter" variability="tunable"><Real start="1"/></ScalarVariable>
    <ScalarVariable name="count" valueReference="1" causality="parameter" variability="fixed"><Integer start="0"/></ScalarVariable>
    <ScalarVariable name="on" valueReference="2" causality="input" variability="discrete"><Boolean start="false"/></ScalarVariable>
    <ScalarVariable name="heat" valueReference="3" causality="local" initial="exact"><Real start="0"/></ScalarVariable>
    <ScalarVariable name="y" valueReference="4" causality="output"><Real/></ScalarVariable>
  </ModelVariables>
</fmiModelDescription>
)";

// An FMI 3.0 model with a structural parameter that sizes an array
// parameter and an output, a matrix parameter and a Binary parameter: a row
// sets whole arrays, sized by its own structural parameter, and hexadecimal
// values.
const char* const arraysXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<fmiModelDescription fmiVersion="3.0" modelName="arrays" instantiationToken="{00000000-0000-0000-0000-000000000000}">
  <CoSimulation modelIdentifier="arrays"/>
  <ModelVariables>
    <UInt64 name="n" valueReference="1" causality="structuralParameter" variability="fixed" start="2" min="1" max="1000"/>
    <Float64 name="w" valueReference="2" causality="parameter" variability="fixed" start="1 1"><Dimension valueReference="1"/></Float64>
    <Int8 name="A" valueReference="3" causality="parameter" variability="tunable" start="1 2 3 4"><Dimension start="2"/><Dimension start="2"/></Int8>
    <Binary name="seed" valueReference="4" causality="parameter" variability="fixed" maxSize="4"><Start value="a1"/></Binary>
    <Float64 name="y" valueReference="5" causality="output"><Dimension valueReference="1"/></Float64>
  </ModelVariables>
</fmiModelDescription>
)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cosim::ModelDescription model = readModel(modelXml);
    static const cosim::ModelDescription arrays = readModel(arraysXml);
    const std::optional<cosim::StudyTable> parsed = readTable(cosim::parseStudyCsv, data, size);
    if (!parsed) {
        return 0;
    }
    const cosim::StudyTable& table = *parsed;
    std::set<std::string> names;
    for (const cosim::StudyRun& run : table.runs) {
        require(!cosim::whyNotARunName(run.name), "only good run names");
        require(run.name.find('/') == std::string::npos && run.name[0] != '.',
                "a run's file stays in the output folder");
        require(names.insert(run.name).second, "each run name once");
        require(run.cells.size() == table.columns.size(), "a cell for every column");
        for (const auto& time : {run.startTime, run.stopTime, run.outputInterval}) {
            require(!time || std::isfinite(*time), "finite times");
        }
        const cosim::Options options = cosim::optionsForRun(cosim::Options{}, run, "folder");
        require(options.startValues.size() == run.startValues.size(), "the row's start values");
    }
    const cosim::Result<bool> bound = cosim::bindStudyColumns(table, model);
    require(bound.ok() || !bound.error().empty(), "a refused binding says why");
    // Bound to the FMI 3.0 model, each row makes the plan of its run or says
    // why not; the arrays of a plan are sized by the row's structural
    // parameter.
    if (cosim::bindStudyColumns(table, arrays)) {
        for (const cosim::StudyRun& run : table.runs) {
            cosim::Options options = cosim::optionsForRun(cosim::Options{}, run, "folder");
            options.fmu = "arrays.fmu";
            const cosim::Result<cosim::Plan> plan = cosim::makePlan(options, arrays, std::nullopt);
            require(plan.ok() || !plan.error().empty(), "a refused run says why");
        }
    }
    return 0;
}
