// CSV as cosim writes it, in every file: fields separated by commas, a line
// ends with '\n', texts in double quotes with each quote inside doubled, and
// numbers in the shortest form that reads back to the same double.
#ifndef COSIM_OUTPUT_CSV_H
#define COSIM_OUTPUT_CSV_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "description/model_description.h"

namespace cosim {

// Hands `text` as a quoted field to `append(const char*, std::size_t)` in
// pieces, so that a writer with a buffer of its own copies it only once.
template <class Append> void appendQuotedField(std::string_view text, Append&& append) {
    append("\"", 1);
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
         quote = text.find('"')) {
        append(text.data(), quote + 1);
        append("\"", 1);
        text.remove_prefix(quote + 1);
    }
    append(text.data(), text.size());
    append("\"", 1);
}

// One line of CSV, built field by field.
class CsvLine {
  public:
    CsvLine& text(std::string_view field);
    CsvLine& number(double field);
    // A value as a run's file writes it in the column of its type.
    CsvLine& value(VariableType type, Value field);
    // `count` empty fields.
    CsvLine& empty(std::size_t count = 1);

    // The line with its '\n'; the line is empty again after.
    std::string end();

  private:
    void separate();

    std::string line_;
    bool first_ = true;
};

// The header of a run's file: "time", then the names of `outputs`.
std::string csvHeader(const std::vector<Variable>& outputs);

} // namespace cosim

#endif // COSIM_OUTPUT_CSV_H
