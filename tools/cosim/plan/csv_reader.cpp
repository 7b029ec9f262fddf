/*
 * Cuts CSV text into lines and lines into fields. nextLine finds the next line with content,
 * counts it and passes it to splitFields; header and next both read through nextLine, so they
 * share one position in the text and one line number. header has to succeed before next is called,
 * because it records the column count that each row is checked against.
 */
#include "plan/csv_reader.h"

#include <algorithm>
#include <set>

#include "base/numbers.h"

namespace cosim {

std::string lineLabel(std::size_t line) {
    return "line " + std::to_string(line);
}

Result<std::vector<std::string>> splitFields(std::string_view line, std::size_t number) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    // Each pass takes one field and ends at a comma or at the end of the line. A comma at the very
    // end thus yields one more, empty field: 'a,' has two.
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size()) {
                    return fail(lineLabel(number) + ": a quoted field is not closed");
                }
                if (line[i] == '"') {
                    // The look-ahead comes before the closing case, or the first quote of a pair
                    // would end the field.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
                ++i;
            }
            if (i < line.size() && line[i] != ',') {
                return fail(lineLabel(number) + ": text after a quoted field");
            }
        } else {
            // Without a further comma find returns npos, which min turns into the end of the line.
            const std::size_t end = std::min(line.find(',', i), line.size());
            field = std::string(trim(line.substr(i, end - i)));
            i = end;
        }
        fields.push_back(std::move(field));
        if (i >= line.size()) {
            return fields;
        }
        ++i; // the comma
    }
}

Result<bool> CsvReader::nextLine(std::vector<std::string>& fields) {
    while (start_ < text_.size()) {
        const std::size_t end = std::min(text_.find('\n', start_), text_.size());
        std::string_view line = text_.substr(start_, end - start_);
        start_ = end + 1;
        // Counted before the blank test, so that skipped lines keep the numbers in messages true
        // to the file.
        ++number_;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (trim(line).empty()) {
            continue;
        }
        Result<std::vector<std::string>> split = splitFields(line, number_);
        if (!split) {
            return fail(split.error());
        }
        fields = std::move(*split);
        return true;
    }
    return false;
}

Result<std::vector<std::string>> CsvReader::header(std::size_t firstNamed) {
    std::vector<std::string> fields;
    const Result<bool> read = nextLine(fields);
    if (!read) {
        return fail(read.error());
    }
    if (!*read) {
        return fail("the file is empty: it has no header line");
    }
    std::set<std::string> seen;
    for (std::size_t c = firstNamed; c < fields.size(); ++c) {
        const std::string& name = fields[c];
        if (name.empty()) {
            return fail(lineLabel(number_) + ": column " + std::to_string(c + 1) + " has no name");
        }
        if (!seen.insert(name).second) {
            return fail(lineLabel(number_) + ": two columns are named '" + name + "'");
        }
    }
    // Until this is set the count is 0, which no line matches, so next would refuse every row.
    columns_ = fields.size();
    return fields;
}

Result<bool> CsvReader::next(std::vector<std::string>& fields) {
    const Result<bool> read = nextLine(fields);
    if (!read || !*read) {
        return read;
    }
    if (fields.size() != columns_) {
        return fail(lineLabel(number_) + ": " + std::to_string(fields.size()) +
                    " fields, but the header names " + std::to_string(columns_) + " columns");
    }
    return true;
}

} // namespace cosim
