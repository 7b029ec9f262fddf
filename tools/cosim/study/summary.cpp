/*
 * Reduces a run's rows to per-column figures and formats them as lines of CSV. Rows enter a
 * ColumnSummary through add, and summarizeRunFile feeds a finished run file through the same add,
 * so its figures come from the same arithmetic. successSummary or failureSummary turns the outcome
 * into a RunSummary, which summaryRow writes out. summaryHeader and summaryRow must agree on the
 * order and number of fields.
 */
#include "study/summary.h"

#include <algorithm>
#include <utility>

#include "output/csv.h"
#include "plan/input_table.h"
#include "plan/values.h"

namespace cosim {

ColumnSummary::ColumnSummary(std::vector<VariableType> types)
    : types_(std::move(types)), last_(types_.size()), minimum_(types_.size()),
      maximum_(types_.size()), sum_(types_.size()) {}

void ColumnSummary::add(const Value* values) {
    for (std::size_t c = 0; c < types_.size(); ++c) {
        last_[c] = values[c];
        const double value = toDouble(types_[c], values[c]);
        // The first row sets both bounds. Starting from the vectors' zeros instead, the values 3
        // and 5 would give a minimum of 0.
        if (rows_ == 0) {
            minimum_[c] = maximum_[c] = value;
        } else {
            minimum_[c] = value < minimum_[c] ? value : minimum_[c];
            maximum_[c] = value > maximum_[c] ? value : maximum_[c];
        }
        sum_[c] += value;
    }
    ++rows_;
}

// Needs at least one added row: with none this divides zero by zero. summarizeRunFile refuses a
// file without rows for its part.
double ColumnSummary::mean(std::size_t column) const {
    return sum_[column] / static_cast<double>(rows_);
}

RunSummary successSummary(const ColumnSummary& summary,
                          const std::vector<std::string>& statistics) {
    RunSummary row;
    row.status = RunSummary::Status::ok;
    row.finals = summary.last();
    for (std::size_t c = 0; c < summary.last().size(); ++c) {
        for (const std::string& statistic : statistics) {
            // Anything but "min" and "max" gives the mean. Two columns with min and max give four
            // figures: min and max of the first column, then of the second.
            row.statistics.push_back(statistic == "min"   ? summary.minimum()[c]
                                     : statistic == "max" ? summary.maximum()[c]
                                                          : summary.mean(c));
        }
    }
    return row;
}

// The status stays at RunSummary's default, failed. The cast to unsigned char keeps UTF-8 bytes:
// as negative chars they would compare below 0x20 and turn into blanks.
RunSummary failureSummary(std::string message) {
    // One line per run in the summary, whatever the FMU wrote.
    std::replace_if(
        message.begin(), message.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; },
        ' ');
    RunSummary row;
    row.message = std::move(message);
    return row;
}

std::string summaryHeader(const std::vector<std::string>& columns,
                          const std::vector<std::string>& statistics) {
    CsvLine line;
    line.text("run").text("status").text("message");
    for (const std::string& column : columns) {
        line.text(column);
    }
    for (const std::string& column : columns) {
        for (const std::string& statistic : statistics) {
            line.text(column + '.' + statistic);
        }
    }
    return line.end();
}

std::string summaryRow(std::string_view run, const RunSummary& summary,
                       const std::vector<VariableType>& types, std::size_t statistics) {
    CsvLine line;
    line.text(run);
    if (!summary.ok()) {
        // Fills the row up to the header's width: two columns with two statistics take 2 * (1 + 2)
        // = 6 empty fields after the first three, nine in all.
        line.text("failed").text(summary.message).empty(types.size() * (1 + statistics));
        return line.end();
    }
    line.text("ok").text("");
    for (std::size_t c = 0; c < summary.finals.size(); ++c) {
        line.value(types[c], summary.finals[c]);
    }
    for (double value : summary.statistics) {
        line.number(value);
    }
    return line.end();
}

Result<ColumnSummary> summarizeRunFile(std::string_view text,
                                       const std::vector<Variable>& columns) {
    Result<InputTable> table = parseInputCsv(text);
    if (!table) {
        return fail(table.error());
    }
    // The names leave out "time". Their order must match too, since cells are paired with columns
    // by position below.
    if (table->names.size() != columns.size()) {
        return fail("its columns are not the study's");
    }
    std::vector<VariableType> types;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (table->names[c] != columns[c].name) {
            return fail("its columns are not the study's");
        }
        types.push_back(columns[c].type);
    }
    if (table->rows.empty()) {
        return fail("it has no rows");
    }
    // Each cell as its column's value, as the run handed it to the file.
    ColumnSummary summary(std::move(types));
    // One buffer serves every row, because add copies what it keeps. A single bad cell refuses the
    // whole file, and the study then runs that row again.
    std::vector<Value> values(columns.size());
    for (const InputRow& row : table->rows) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            Result<Value> value = parseValue(columns[c], row.texts[c]);
            if (!value) {
                return fail("line " + std::to_string(row.line) + ": column '" + columns[c].name +
                            "': " + value.error());
            }
            values[c] = *value;
        }
        summary.add(values.data());
    }
    return summary;
}

} // namespace cosim
