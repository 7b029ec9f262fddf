// cosim writes its rows without taking memory from the heap: a run of twice
// as many rows allocates exactly as often as the shorter one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench/cosim_runs.h"
#include "output/csv_sink.h"
#include "simulation/simulate.h"

// ThreadSanitizer brings an operator new of its own, which cannot be
// replaced; its build skips the check.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define COSIM_OWN_OPERATOR_NEW 0
#endif
#endif
#ifndef COSIM_OWN_OPERATOR_NEW
#define COSIM_OWN_OPERATOR_NEW 1
#endif

namespace {

std::atomic<std::size_t> allocations{0};

} // namespace

#if COSIM_OWN_OPERATOR_NEW
// Every operator new of the process, the test's own included, counts; only
// the calls inside one run are compared.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
#endif

namespace {

// The allocations of one run up to `stop` into a file.
std::size_t allocationsOfRun(double stop, bool background) {
    const cosim::OpenedFmu& fmu = bench::hallblockFmu();
    const cosim::Plan plan = bench::hourPlan(stop);
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    std::size_t used = 0;
    {
        cosim::CsvSink sink(file, "the check's file");
        if (background) {
            sink.formatInBackground();
        }
        const std::size_t before = allocations.load();
        const cosim::RunOutcome outcome = cosim::simulate(fmu, plan, sink, {});
        used = allocations.load() - before;
        EXPECT_TRUE(outcome.ok()) << outcome.message;
    }
    std::fclose(file);
    return used;
}

// Written as it goes, and by the sink's own thread as cosim writes its
// output file.
TEST(CosimAllocation, NoAllocationPerRow) {
    if (!COSIM_OWN_OPERATOR_NEW) {
        GTEST_SKIP() << "ThreadSanitizer's operator new cannot be replaced to count allocations";
    }
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "as it goes");
        allocationsOfRun(1.0, background);                              // loads what is loaded once
        const std::size_t short_ = allocationsOfRun(100.0, background); // 10,001 rows
        const std::size_t long_ = allocationsOfRun(400.0, background);  // 40,001 rows
        EXPECT_GT(short_, 0u); // the run sets itself up on the heap, and the count sees it
        EXPECT_EQ(long_, short_);
    }
}

} // namespace
