// cosim writes its rows without taking memory from the heap: a run of twice
// as many rows allocates exactly as often as the shorter one, of one FMU or
// of a system on one thread or several.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench/cosim_runs.h"
#include "fmi/opened_fmu.h"
#include "output/csv_sink.h"
#include "plan/system_plan.h"
#include "simulation/simulate.h"
#include "simulation/simulate_system.h"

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

// Not inlined: gcc, seeing free() where it inlines a delete of a block
// from operator new, takes the pair for a mismatch.
__attribute__((noinline)) void operator delete(void* block) noexcept {
    std::free(block);
}

__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
#endif

namespace {

// The allocations of `run(sink)`, the rows going into a temporary file.
template <class Run> std::size_t allocationsInto(bool background, Run&& run) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    std::size_t used = 0;
    {
        cosim::CsvSink sink(file, "the check's file");
        if (background) {
            sink.formatInBackground();
        }
        const std::size_t before = allocations.load();
        const cosim::RunOutcome outcome = run(sink);
        used = allocations.load() - before;
        EXPECT_TRUE(outcome.ok()) << outcome.message;
    }
    std::fclose(file);
    return used;
}

// The allocations of one run up to `stop` into a file.
std::size_t allocationsOfRun(double stop, bool background) {
    const cosim::OpenedFmu& fmu = bench::hallblockFmu();
    const cosim::Plan plan = bench::hourPlan(stop);
    return allocationsInto(
        background, [&](cosim::CsvSink& sink) { return cosim::simulate(fmu, plan, sink, {}); });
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

// The allocations of a run of a chain of six feedthrough fixtures, passing
// on a Real and a String, up to `stop`.
std::size_t allocationsOfSystem(double stop, unsigned jobs) {
    cosim::OpenedFmu& fmu = []() -> cosim::OpenedFmu& {
        static cosim::OpenedFmu opened(COSIM_FEEDTHROUGH_STAGE, cosim::OpenSettings{false});
        return opened;
    }();
    const cosim::ModelDescription& description = fmu.description();
    cosim::SystemPlan plan;
    plan.fmus = {COSIM_FEEDTHROUGH_STAGE};
    plan.run.grid = *cosim::makeTimeGrid(0.0, stop, 0.01);
    plan.jobs = jobs;
    for (std::size_t k = 0; k < 6; ++k) {
        cosim::SystemComponent component;
        component.name = "f" + std::to_string(k);
        component.plan.outputs = {*description.find("y"), *description.find("ys")};
        plan.components.push_back(component);
        if (k == 5) {
            break;
        }
        for (const auto& [from, to] :
             {std::pair<const char*, const char*>{"y", "u"}, {"ys", "s"}}) {
            cosim::SystemConnection connection;
            connection.fromComponent = k;
            connection.output = *description.find(from);
            connection.toComponent = k + 1;
            connection.input = *description.find(to);
            connection.path.linear = {true, 0.5, 1.0};
            plan.connections.push_back(connection);
        }
    }
    return allocationsInto(
        false, [&](cosim::CsvSink& sink) { return cosim::simulateSystem(plan, {&fmu}, sink, {}); });
}

TEST(CosimAllocation, NoAllocationPerStepOfASystem) {
    if (!COSIM_OWN_OPERATOR_NEW) {
        GTEST_SKIP() << "ThreadSanitizer's operator new cannot be replaced to count allocations";
    }
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        allocationsOfSystem(1.0, jobs);                             // loads what is loaded once
        const std::size_t short_ = allocationsOfSystem(10.0, jobs); // 1,000 steps
        const std::size_t long_ = allocationsOfSystem(40.0, jobs);  // 4,000 steps
        EXPECT_EQ(long_, short_);
    }
}

} // namespace
