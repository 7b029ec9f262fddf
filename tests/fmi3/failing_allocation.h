// The allocation routine of the FMI 3.0 library as the allocation test links
// it: it counts blocks and fails the allocation it is told to.
#ifndef HALLBLOCK_TESTS_FMI3_FAILING_ALLOCATION_H
#define HALLBLOCK_TESTS_FMI3_FAILING_ALLOCATION_H

#include <cstddef>
#include <set>

namespace failing_allocation {

struct Record {
    std::set<void*> liveBlocks;
    std::size_t allocations = 0;  // calls, failed ones included
    std::size_t failAt = 0;       // the allocation that fails; 0: none
    std::size_t foreignFrees = 0; // frees of blocks never handed out
};

Record& record();

} // namespace failing_allocation

#endif // HALLBLOCK_TESTS_FMI3_FAILING_ALLOCATION_H
