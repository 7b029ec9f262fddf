// The input file as a Model Exchange run uses it: continuous Real inputs are
// interpolated linearly between rows and set at every time the solver
// evaluates; the others hold their row's value and are set only at events.
// A time that occurs twice marks a step change (the last row of that time
// applies from it on); before the first row the first holds, after the last
// the last. Times of a step change or of a change of a discrete input are
// time events, at which the solver stops.
#ifndef COSIM_CORE_INPUT_SCHEDULE_H
#define COSIM_CORE_INPUT_SCHEDULE_H

#include <cstddef>
#include <vector>

#include "input_table.h"
#include "model_description.h"

namespace cosim {

class InputSchedule {
  public:
    // `inputs` are the table's columns as variables (from bindInputs).
    InputSchedule(const InputTable& table, const std::vector<Variable>& inputs);

    // The columns of each kind, as variables, in column order.
    const std::vector<Variable>& continuousInputs() const { return continuous_; }
    const std::vector<Variable>& discreteInputs() const { return discrete_; }

    // The values of the continuous or the discrete columns from `time` on.
    void continuousAt(double time, std::vector<double>& values) const;
    void discreteAt(double time, std::vector<double>& values) const;

    // The first time event of the inputs after `time`; infinity when none.
    double nextEventAfter(double time) const;

  private:
    // The row in force from `time` on.
    std::size_t rowAt(double time) const;

    const InputTable& table_;
    std::vector<Variable> continuous_, discrete_;
    std::vector<std::size_t> continuousColumns_, discreteColumns_;
    std::vector<double> events_; // increasing
};

} // namespace cosim

#endif // COSIM_CORE_INPUT_SCHEDULE_H
