/*
 * Turns the summaries of a study's runs into its two end products, a CSV table and a plot. Both
 * functions pair `summaries[i]` with `table.runs[i]` by position alone, so the two lists must have
 * the same order and the table at least as many runs. The table is built whole in memory before it
 * goes to the atomic writer. The plot leaves out runs that failed or have no readable x, and its
 * data file has number rows only, without a header.
 */
#include "study/summary_file.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "base/failure.h"
#include "base/numbers.h"
#include "output/csv.h"
#include "output/plot.h"
#include "plan/values.h"
#include "study/atomic_file.h"

namespace cosim {

namespace fs = std::filesystem;

void writeSummaryFile(const fs::path& dir, const StudyTable& table,
                      const std::vector<Variable>& columns,
                      const std::vector<std::string>& statistics,
                      const std::vector<RunSummary>& summaries) {
    std::vector<std::string> names;
    std::vector<VariableType> types;
    for (const Variable& column : columns) {
        names.push_back(column.name);
        types.push_back(column.type);
    }
    std::string text = summaryHeader(names, statistics);
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        text += summaryRow(table.runs[i].name, summaries[i], types, statistics.size());
    }
    writeFileAtomically(dir, "summary.csv", text);
}

void plotFinalValues(const StudyTable& table, const Variable* xVariable, const std::string& xName,
                     const std::vector<Variable>& columns, const std::vector<RunSummary>& summaries,
                     const std::string& png, const fs::path& folder) {
    // `xName` must be one of the table's columns, since the index found here picks the cell of
    // each run unchecked.
    const std::size_t xColumn = static_cast<std::size_t>(
        std::find(table.columns.begin(), table.columns.end(), xName) - table.columns.begin());
    std::string data;
    std::size_t points = 0;
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        const std::string& cell = table.runs[i].cells[xColumn];
        std::optional<double> x;
        if (xVariable != nullptr) {
            if (Result<Value> value = parseValue(*xVariable, cell)) {
                x = toDouble(xVariable->type, *value);
            }
        } else {
            x = parseReal(cell);
        }
        // This test has to come before `finals` is indexed, because a failed run carries no final
        // values.
        if (!x || !summaries[i].ok()) {
            continue;
        }
        CsvLine line;
        line.number(*x);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            line.number(toDouble(columns[c].type, summaries[i].finals[c]));
        }
        data += line.end();
        ++points;
    }
    // Thrown before plot.csv is created, so a plot without points leaves no data file behind.
    if (points == 0) {
        throw Failure("--plot: no successful run has a value in the column " + xName);
    }
    const fs::path dataFile = folder / "plot.csv";
    std::ofstream(dataFile, std::ios::binary) << data;
    drawFinalValues(dataFile, xName, columns, png, folder);
}

} // namespace cosim
