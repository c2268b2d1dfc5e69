// SPDX-License-Identifier: MIT
// The studies allocate nothing: every run, its exact trajectory and its rows live on the
// stack or in the caller's storage.
#include <gtest/gtest.h>

#include "count_allocations.h"
#include "study/convergence_study.h"
#include "study/schemes_study.h"

using balldrop::test_allocations::allocations;

namespace balldrop {
namespace {

TEST(Allocation, TheConvergenceStudyAllocatesNothing) {
  const long before = allocations.load();
  double sink = 0.0;
  for (double dt : halving_dts) sink += convergence_row(dt).err_y_40;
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
