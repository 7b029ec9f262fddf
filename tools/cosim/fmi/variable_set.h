// Variables read or written together, in either FMI version, their
// references sorted once into the groups of the typed calls that read and
// write them, so that each communication point costs one call per group.
#ifndef COSIM_FMI_VARIABLE_SET_H
#define COSIM_FMI_VARIABLE_SET_H

#include <cstddef>
#include <utility>
#include <vector>

#include "description/model_description.h"

namespace cosim {

class VariableSet {
  public:
    const std::vector<Variable>& variables() const { return variables_; }

    // The number of values of all variables: one per scalar, an array's
    // elements in a row.
    std::size_t valueCount() const { return valueCount_; }

    // The variables of one typed call: where each stands in variables(),
    // its value reference, and where each of the call's values stands among
    // the set's values (an array's elements row-major, one after the other).
    struct Group {
        std::vector<std::size_t> at;
        std::vector<fmi2ValueReference> refs;
        std::vector<std::size_t> values;
    };

  protected:
    // Puts each variable into groups()[groupOf(variable)], of `count`; the
    // i-th variable has counts[i] values (1 each when `counts` is empty).
    template <class GroupOf>
    VariableSet(std::vector<Variable> variables, std::size_t count, GroupOf groupOf,
                const std::vector<std::size_t>& counts = {})
        : variables_(std::move(variables)), groups_(count) {
        for (std::size_t i = 0; i < variables_.size(); ++i) {
            Group& group = groups_[groupOf(variables_[i])];
            group.at.push_back(i);
            group.refs.push_back(variables_[i].valueReference);
            const std::size_t n = counts.empty() ? 1 : counts[i];
            for (std::size_t k = 0; k < n; ++k) {
                group.values.push_back(valueCount_ + k);
            }
            valueCount_ += n;
        }
    }

    const std::vector<Group>& groups() const { return groups_; }

  private:
    std::vector<Variable> variables_;
    std::vector<Group> groups_;
    std::size_t valueCount_ = 0;
};

} // namespace cosim

#endif // COSIM_FMI_VARIABLE_SET_H
