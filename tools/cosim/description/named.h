// The look-up by name that the descriptions' lists share.
#ifndef COSIM_DESCRIPTION_NAMED_H
#define COSIM_DESCRIPTION_NAMED_H

#include <string_view>
#include <vector>

namespace cosim {

// The first of the list with that name, or null.
template <class Named> const Named* named(const std::vector<Named>& list, std::string_view name) {
    for (const Named& item : list) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace cosim

#endif // COSIM_DESCRIPTION_NAMED_H
