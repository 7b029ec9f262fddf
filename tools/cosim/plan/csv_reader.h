// The CSV text that cosim reads (the input file, a study's RUNS.csv): a
// header of column names, then rows with as many fields, one line each.
#ifndef COSIM_PLAN_CSV_READER_H
#define COSIM_PLAN_CSV_READER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace cosim {

// "line N", as messages about a line start.
std::string lineLabel(std::size_t line);

// Splits one line of CSV text at its commas. A field may be quoted, with ""
// for a quote inside; blanks around a field are dropped. `number` is the
// line's number for the messages. A line has at least one field.
Result<std::vector<std::string>> splitFields(std::string_view line, std::size_t number);

// Reads CSV text a line at a time, skipping blank lines; a line may end in
// "\r\n". Messages start with "line N: ".
class CsvReader {
  public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    // The header's fields. The columns from `firstNamed` on each need a name
    // of their own; those before it (a time column) need not.
    Result<std::vector<std::string>> header(std::size_t firstNamed);

    // The next row's fields into `fields`, as many as the header's; false
    // after the last row.
    Result<bool> next(std::vector<std::string>& fields);

    // Hands each row's fields and its line's number to `row`, which
    // returns why it refuses the row or nothing; returns the first such
    // error, or the reader's own.
    template <class Row> std::optional<Error> eachRow(Row row) {
        std::vector<std::string> fields;
        while (true) {
            const Result<bool> read = next(fields);
            if (!read) {
                return fail(read.error());
            }
            if (!*read) {
                return std::nullopt;
            }
            if (std::optional<Error> refused = row(fields, number_)) {
                return refused;
            }
        }
    }

    // The number of the line read last.
    std::size_t line() const { return number_; }

  private:
    // The next line that is not blank into `fields`; false at the end.
    Result<bool> nextLine(std::vector<std::string>& fields);

    std::string_view text_;
    std::size_t start_ = 0;
    std::size_t number_ = 0;
    std::size_t columns_ = 0;
};

} // namespace cosim

#endif // COSIM_PLAN_CSV_READER_H
