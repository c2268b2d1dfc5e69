// SPDX-License-Identifier: MIT
// The steps allocate nothing: the run's own output of each step formats every number into
// a stack buffer and hands it to the streams' own buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>

#include "app/convergence.h"
#include "app/run.h"
#include "app/schemes.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of the test program.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// GCC takes the pointer of a replaced operator delete for one from operator new and warns
// that free() does not match it; here both sides are malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace balldrop {
namespace {

TEST(Allocation, StepsWithTheirOutputsAllocateNothing) {
  std::ofstream sink("/dev/null");
  ASSERT_TRUE(sink);
  std::streambuf* const console = std::cout.rdbuf(sink.rdbuf());
  const BallModel model = make_ball_model();
  SimState state = initial_state(model);

  const long before = allocations.load();
  ASSERT_GT(before, 0);  // the counter is live: the test framework has allocated
  int steps = 0;
  simulate(state, model, step_count, [&](int ts, const SimState& s) {
    report_step(sink, ts, model, s);
    ++steps;
  });
  const long during = allocations.load() - before;
  std::cout.rdbuf(console);
  EXPECT_EQ(steps, 30000);
  EXPECT_EQ(during, 0);
}

TEST(Allocation, TheConvergenceStudyAllocatesNothing) {
  const long before = allocations.load();
  double sink = 0.0;
  for (double dt : study_dts) sink += study_row(dt).err_y_40;
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_LT(sink, 0.0);
}

TEST(Allocation, TheSchemesStudyAllocatesNothing) {
  static SchemeRow rows[schemes_rows];
  const long before = allocations.load();
  schemes_study(rows);
  const BudgetParts parts = trace_budget_parts();
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_GT(rows[schemes_rows - 1].steps, 0);
  EXPECT_LT(parts.trace, 0.0);
}

}  // namespace
}  // namespace balldrop
