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

    // The variables of one typed call: where each stands in variables(),
    // and its value reference.
    struct Group {
        std::vector<std::size_t> at;
        std::vector<fmi2ValueReference> refs;
    };

  protected:
    // Puts each variable into groups()[groupOf(variable)], of `count`.
    template <class GroupOf>
    VariableSet(std::vector<Variable> variables, std::size_t count, GroupOf groupOf)
        : variables_(std::move(variables)), groups_(count) {
        for (std::size_t i = 0; i < variables_.size(); ++i) {
            Group& group = groups_[groupOf(variables_[i])];
            group.at.push_back(i);
            group.refs.push_back(variables_[i].valueReference);
        }
    }

    const std::vector<Group>& groups() const { return groups_; }

  private:
    std::vector<Variable> variables_;
    std::vector<Group> groups_;
};

} // namespace cosim

#endif // COSIM_FMI_VARIABLE_SET_H
