// SPDX-License-Identifier: MIT
// The steps allocate nothing: the run's own output of each step formats every number into
// a stack buffer and hands it to the streams' own buffers.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

#include "app/run.h"
#include "count_allocations.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"

using balldrop::test_allocations::allocations;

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

}  // namespace
}  // namespace balldrop
