/*
 * Builds a line in memory: each field first calls separate(), which writes the comma due before
 * it, and end() hands the line out and resets the state for the next.
 */
#include "output/csv.h"

#include "base/numbers.h"

namespace cosim {

void CsvLine::separate() {
    // A flag, as line_ stays empty after an empty first field: empty(2) then number(1) must give
    // ",,1".
    if (!first_) {
        line_ += ',';
    }
    first_ = false;
}

CsvLine& CsvLine::text(std::string_view field) {
    separate();
    appendQuotedField(field,
                      [this](const char* part, std::size_t size) { line_.append(part, size); });
    return *this;
}

CsvLine& CsvLine::number(double field) {
    separate();
    line_ += formatReal(field);
    return *this;
}

CsvLine& CsvLine::value(VariableType type, Value field) {
    separate();
    line_ += formatValue(type, field);
    return *this;
}

CsvLine& CsvLine::empty(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        separate();
    }
    return *this;
}

std::string CsvLine::end() {
    line_ += '\n';
    first_ = true;
    return std::exchange(line_, std::string());
}

std::string csvHeader(const std::vector<Variable>& outputs) {
    CsvLine line;
    line.text("time");
    for (const Variable& variable : outputs) {
        line.text(variable.name);
    }
    return line.end();
}

} // namespace cosim
