/*
 * Serves as the library's allocation routine: allocateBlock and freeBlock share one static record
 * that counts calls, refuses the chosen one and tracks live blocks, and a test resets that record
 * between sessions.
 */
#include "failing_allocation.h"

#include <algorithm>
#include <cstdlib>

#include "fmi3/allocation.h"

namespace failing_allocation {

Record& record() {
    static Record r;
    return r;
}

} // namespace failing_allocation

namespace hallblock::fmi3 {

void* allocateBlock(size_t size) {
    failing_allocation::Record& r = failing_allocation::record();
    ++r.allocations;
    if (r.failAt != 0 && r.allocations == r.failAt) {
        return nullptr;
    }
    // Filled with a pattern: the library must not rely on a cleared block.
    void* block = std::malloc(size == 0 ? 1 : size);
    std::fill_n(static_cast<unsigned char*>(block), size, 0xA5);
    r.liveBlocks.insert(block);
    return block;
}

void freeBlock(void* block) {
    if (block == nullptr) {
        return;
    }
    failing_allocation::Record& r = failing_allocation::record();
    // A second free of the same block counts as foreign too, since the first one erased its entry.
    if (r.liveBlocks.erase(block) == 0) {
        ++r.foreignFrees;
        return;
    }
    std::free(block);
}

} // namespace hallblock::fmi3
