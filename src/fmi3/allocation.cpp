/*
 * Passes requests straight to malloc and free; new blocks hold indeterminate bytes.
 */
#include "fmi3/allocation.h"

#include <stdlib.h>

namespace hallblock::fmi3 {

void* allocateBlock(size_t size) {
    return malloc(size);
}

void freeBlock(void* block) {
    free(block);
}

} // namespace hallblock::fmi3
