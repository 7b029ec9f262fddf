#include "study/summary.h"

#include "base/numbers.h"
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

std::string quoteField(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string summaryHeader(const std::vector<std::string>& columns,
                          const std::vector<std::string>& statistics) {
    std::string line = "\"run\",\"status\",\"message\"";
    for (const std::string& column : columns) {
        line += ',' + quoteField(column);
    }
    for (const std::string& column : columns) {
        for (const std::string& statistic : statistics) {
            line += ',' + quoteField(column + '.' + statistic);
        }
    }
    return line + '\n';
}

std::string summaryRow(std::string_view run, const ColumnSummary& summary,
                       const std::vector<std::string>& statistics) {
    std::string line = quoteField(run) + ",\"ok\",\"\"";
    for (double value : summary.last()) {
        line += ',' + formatReal(value);
    }
    for (std::size_t c = 0; c < summary.last().size(); ++c) {
        for (const std::string& statistic : statistics) {
            const double value = statistic == "min"   ? summary.minimum()[c]
                                 : statistic == "max" ? summary.maximum()[c]
                                                      : summary.mean(c);
            line += ',' + formatReal(value);
        }
    }
    return line + '\n';
}

std::string failedSummaryRow(std::string_view run, std::string_view message, std::size_t columns,
                             const std::vector<std::string>& statistics) {
    std::string line = quoteField(run) + ",\"failed\"," + quoteField(message);
    line.append(columns * (1 + statistics.size()), ',');
    return line + '\n';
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
    for (const InputRow& row : table->rows) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            numbers[i] = row.values[i].Float64;
        }
        summary.add(numbers);
    }
    return summary;
}

} // namespace cosim
