/*
 * Translates between whole arrays, as they are read, and the single-element columns of a run.
 * columnsOf and findElement make element columns, which keep the array's dimensions and value
 * reference and carry a flat row-major index in `element`. readsOf turns such columns back into
 * whole-array reads through arrayOf, and pickColumns then takes each row out of the values read.
 * elementName and findElement must agree on the index order, as one undoes the other.
 */
#include "plan/arrays.h"

#include <algorithm>
#include <map>

#include "base/numbers.h"
#include "plan/values.h"

namespace cosim {

std::string elementName(const Variable& array, std::size_t element) {
    // The last dimension varies fastest.
    std::vector<std::size_t> indices(array.dimensions.size());
    // Peels off the indices from the last dimension to the first. In a 2x3 array, element 4 gives
    // 4 % 3 = 1, then 1 % 2 = 1, so the suffix is "[2,2]". A size of 0 is caught to avoid dividing
    // by it.
    for (std::size_t d = array.dimensions.size(); d-- > 0;) {
        const auto size = static_cast<std::size_t>(array.dimensions[d].size);
        indices[d] = size == 0 ? 0 : element % size;
        element = size == 0 ? 0 : element / size;
    }
    std::string name = array.name + "[";
    for (std::size_t d = 0; d < indices.size(); ++d) {
        name += (d == 0 ? "" : ",") + std::to_string(indices[d] + 1);
    }
    return name + "]";
}

std::vector<Variable> columnsOf(const Variable& variable) {
    // A variable that already is an element still has its dimensions, so `element` must be tested
    // too, or it would be expanded again.
    if (variable.dimensions.empty() || variable.element) {
        return {variable};
    }
    std::vector<Variable> columns;
    const std::size_t count = valueCount(variable);
    columns.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        Variable column = variable;
        // Named from `variable`, whose name has no index yet. An array with no values gives no
        // columns.
        column.name = elementName(variable, k);
        column.element = k;
        columns.push_back(std::move(column));
    }
    return columns;
}

Variable arrayOf(const Variable& column) {
    Variable array = column;
    // Only an element loses its suffix, so a scalar that is itself called "b[1]" keeps its name.
    // The last bracket is the one to cut at, as the array's own name may contain others:
    // "a[3][1,2]" becomes "a[3]".
    if (array.element) {
        array.element.reset();
        array.name.erase(array.name.rfind('['));
    }
    return array;
}

Result<std::optional<Variable>> findElement(const ModelDescription& description,
                                            std::string_view name) {
    const std::size_t open = name.rfind('[');
    if (open == std::string_view::npos || open == 0 || name.back() != ']') {
        return std::optional<Variable>();
    }
    // An unknown name or a scalar before the bracket is no error here, just not an element; from
    // this point on, a bad index is one.
    const Variable* array = description.find(name.substr(0, open));
    if (array == nullptr || array->dimensions.empty()) {
        return std::optional<Variable>();
    }
    std::vector<std::string_view> indices;
    // For "A[1,2]", `open` is 1 and the length 6, which leaves the three characters "1,2".
    std::string_view rest = name.substr(open + 1, name.size() - open - 2);
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos;) {
        indices.push_back(rest.substr(0, comma));
        rest.remove_prefix(comma + 1);
    }
    indices.push_back(rest);
    const std::string refusal = "'" + std::string(name) + "' is no element of " +
                                describeArray(*array) + " (indices from 1, one per dimension)";
    if (indices.size() != array->dimensions.size()) {
        return fail(refusal);
    }
    std::size_t element = 0;
    // The reverse of elementName: "[2,2]" in a 2x3 array gives 0 * 2 + 1 = 1, then 1 * 3 + 1 = 4.
    // The range check comes first, so the subtraction cannot wrap below zero.
    for (std::size_t d = 0; d < indices.size(); ++d) {
        const std::optional<std::uint64_t> index = parseWhole<std::uint64_t>(trim(indices[d]));
        const std::uint64_t size = array->dimensions[d].size;
        if (!index || *index < 1 || *index > size) {
            return fail(refusal);
        }
        element = element * static_cast<std::size_t>(size) + static_cast<std::size_t>(*index - 1);
    }
    Variable column = *array;
    // Built anew so that the column has the usual spelling even when the given indices had spaces
    // around them.
    column.name = elementName(*array, element);
    column.element = element;
    return std::optional<Variable>(std::move(column));
}

// Columns A[1], A[3] and x, with A of three elements, give the reads A and x, the counts 3 and 1,
// and the picks 0, 2 and 3.
ColumnReads readsOf(const std::vector<Variable>& columns) {
    ColumnReads reads;
    // Where each array's values begin among those read, by value reference.
    std::map<fmi2ValueReference, std::size_t> arrays;
    std::size_t values = 0;
    bool inOrder = true;
    for (const Variable& column : columns) {
        std::size_t at = values;
        if (column.element) {
            // emplace leaves an existing entry alone, so later elements of the same array find
            // where its values begin and add no second read.
            const auto [held, added] = arrays.emplace(column.valueReference, values);
            if (added) {
                reads.variables.push_back(arrayOf(column));
                reads.counts.push_back(valueCount(reads.variables.back()));
                values += reads.counts.back();
            }
            at = held->second + *column.element;
        } else {
            reads.variables.push_back(column);
            reads.counts.push_back(1);
            values += 1;
        }
        inOrder = inOrder && at == reads.picks.size();
        reads.picks.push_back(at);
    }
    // Order alone is not enough: A[1], A[2] of a three-element array are in order, but three
    // values are read for two columns.
    if (inOrder && values == columns.size()) {
        reads.picks.clear();
    }
    return reads;
}

// `row` must be another object than `read`, as it is resized before the values are copied. With
// empty picks the row comes out empty, so that case is for the caller to handle.
void pickColumns(const ColumnReads& reads, const OutputValues& read, OutputValues& row) {
    const std::size_t n = reads.picks.size();
    row.numbers.resize(n);
    for (std::size_t c = 0; c < n; ++c) {
        row.numbers[c] = read.numbers[reads.picks[c]];
    }
    if (read.texts.empty()) {
        // Clears what an earlier row may have left, since the same object can be filled again and
        // again.
        row.texts.clear();
    } else {
        row.texts.resize(n);
        for (std::size_t c = 0; c < n; ++c) {
            row.texts[c] = read.texts[reads.picks[c]];
        }
    }
    if (read.bytes.empty()) {
        row.bytes.clear();
    } else {
        row.bytes.resize(n);
        for (std::size_t c = 0; c < n; ++c) {
            row.bytes[c] = read.bytes[reads.picks[c]];
        }
    }
}

Result<std::vector<Value>> parseElements(const Variable& array, std::string_view text,
                                         const SimpleType* type) {
    std::vector<std::string_view> words;
    std::string_view rest = text;
    // Trimming before each word makes runs of blanks and blanks at the end yield no empty words.
    while (!(rest = trim(rest)).empty()) {
        const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        words.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    // Checked before any value is parsed, so a wrong count is reported ahead of a malformed value.
    if (words.size() != valueCount(array)) {
        return fail(std::to_string(words.size()) + (words.size() == 1 ? " value" : " values") +
                    " given for " + describeArray(array) +
                    ", which takes one for each element, space-separated and row-major");
    }
    std::vector<Value> values;
    for (std::string_view word : words) {
        Result<Value> value = parseValue(array, word, type);
        if (!value) {
            // Counts from 1 in the flat order, not by dimension: a bad third word is "element 3".
            return fail("element " + std::to_string(values.size() + 1) + ": " + value.error());
        }
        values.push_back(*value);
    }
    return values;
}

std::string describeArray(const Variable& array) {
    std::string dimensions;
    for (const Dimension& dimension : array.dimensions) {
        dimensions += (dimensions.empty() ? "" : "x") + std::to_string(dimension.size);
    }
    const std::size_t count = valueCount(array);
    // The sizes are spelled out only for several dimensions; with one they would repeat the count,
    // as in "the array 'y' of 3 elements".
    return "the array '" + array.name + "' of " +
           (array.dimensions.size() > 1 ? dimensions + " = " : std::string()) +
           std::to_string(count) + (count == 1 ? " element" : " elements");
}

} // namespace cosim
