/*
 * Splits the input columns into continuous and discrete ones and collects the event times once, in
 * the constructor; the queries then only search the sorted times. Entry k of a value vector
 * belongs to entry k of the variable list and of the column list of its kind. The table is held by
 * reference, so it must outlive the schedule and stay unchanged.
 */
#include "input_schedule.h"

#include <algorithm>
#include <limits>

namespace cosim {

namespace {

bool isContinuous(const Variable& variable) {
    return variable.type == VariableType::Real && variable.variability == Variability::continuous;
}

} // namespace

InputSchedule::InputSchedule(const InputTable& table, const std::vector<Variable>& inputs)
    : table_(table) {
    for (std::size_t c = 0; c < inputs.size(); ++c) {
        if (isContinuous(inputs[c])) {
            continuous_.push_back(inputs[c]);
            continuousColumns_.push_back(c);
        } else {
            discrete_.push_back(inputs[c]);
            discreteColumns_.push_back(c);
        }
    }
    for (std::size_t r = 1; r < table.times.size(); ++r) {
        bool event = table.times[r] == table.times[r - 1];
        for (std::size_t c : discreteColumns_) {
            event = event || table.rows[r][c] != table.rows[r - 1][c];
        }
        // Times 0, 5, 5 with a discrete change at the first 5 would give that event twice; the
        // test against the last entry keeps the list strictly increasing.
        if (event && (events_.empty() || events_.back() != table.times[r])) {
            events_.push_back(table.times[r]);
        }
    }
}

std::size_t InputSchedule::rowAt(double time) const {
    // With times 0, 5, 5, 8 a time of 5 finds index 3 and gives row 2, the later of the equal
    // ones.
    const auto after = std::upper_bound(table_.times.begin(), table_.times.end(), time);
    return after == table_.times.begin()
               ? 0
               : static_cast<std::size_t>(after - table_.times.begin()) - 1;
}

void InputSchedule::continuousAt(double time, std::vector<double>& values) const {
    values.resize(continuousColumns_.size());
    if (table_.times.empty()) {
        return;
    }
    const std::size_t r = rowAt(time);
    // Row r is the last one not after the time, so the next row lies strictly later and t1 - t0
    // below cannot be zero.
    const bool between = r + 1 < table_.times.size() && time > table_.times[r];
    for (std::size_t k = 0; k < continuousColumns_.size(); ++k) {
        const std::size_t c = continuousColumns_[k];
        const double u0 = table_.rows[r][c];
        if (!between) {
            values[k] = u0;
            continue;
        }
        const double t0 = table_.times[r];
        const double t1 = table_.times[r + 1];
        const double u1 = table_.rows[r + 1][c];
        // Rows of 0 at time 0 and 5 at time 10 give 0 + 4 * 5 / 10 = 2 at time 4.
        values[k] = u0 + (time - t0) * (u1 - u0) / (t1 - t0);
    }
}

void InputSchedule::discreteAt(double time, std::vector<double>& values) const {
    values.resize(discreteColumns_.size());
    if (table_.times.empty()) {
        return;
    }
    const std::size_t r = rowAt(time);
    for (std::size_t k = 0; k < discreteColumns_.size(); ++k) {
        values[k] = table_.rows[r][discreteColumns_[k]];
    }
}

double InputSchedule::nextEventAfter(double time) const {
    // Strictly after: asked at an event's own time, it gives the following one.
    const auto next = std::upper_bound(events_.begin(), events_.end(), time);
    return next == events_.end() ? std::numeric_limits<double>::infinity() : *next;
}

} // namespace cosim
