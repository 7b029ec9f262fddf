#include "study/summary.h"

#include <algorithm>
#include <utility>

#include "output/csv.h"
#include "plan/input_table.h"

namespace cosim {

ColumnSummary::ColumnSummary(std::size_t columns)
    : last_(columns), minimum_(columns), maximum_(columns), sum_(columns) {}

void ColumnSummary::add(const std::vector<double>& values) {
    for (std::size_t c = 0; c < values.size(); ++c) {
        const double value = values[c];
        if (rows_ == 0) {
            minimum_[c] = maximum_[c] = value;
        } else {
            minimum_[c] = value < minimum_[c] ? value : minimum_[c];
            maximum_[c] = value > maximum_[c] ? value : maximum_[c];
        }
        sum_[c] += value;
        last_[c] = value;
    }
    ++rows_;
}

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
            row.statistics.push_back(statistic == "min"   ? summary.minimum()[c]
                                     : statistic == "max" ? summary.maximum()[c]
                                                          : summary.mean(c));
        }
    }
    return row;
}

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

std::string summaryRow(std::string_view run, const RunSummary& summary, std::size_t columns,
                       std::size_t statistics) {
    CsvLine line;
    line.text(run);
    if (!summary.ok()) {
        line.text("failed").text(summary.message).empty(columns * (1 + statistics));
        return line.end();
    }
    line.text("ok").text("");
    for (double value : summary.finals) {
        line.number(value);
    }
    for (double value : summary.statistics) {
        line.number(value);
    }
    return line.end();
}

Result<ColumnSummary> summarizeRunFile(std::string_view text,
                                       const std::vector<std::string>& columns) {
    Result<InputTable> table = parseInputCsv(text);
    if (!table) {
        return fail(table.error());
    }
    if (table->names != columns) {
        return fail("its columns are not the study's");
    }
    if (table->rows.empty()) {
        return fail("it has no rows");
    }
    ColumnSummary summary(columns.size());
    // The rows read back hold each cell as the Float64 it reads as.
    std::vector<double> numbers(columns.size());
    for (const std::vector<Value>& row : table->rows) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            numbers[i] = row[i].Float64;
        }
        summary.add(numbers);
    }
    return summary;
}

} // namespace cosim
