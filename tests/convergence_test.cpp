// SPDX-License-Identifier: MIT
// The convergence study: the scheme's order from halved time steps, the twin exact up to
// rounding, and the study's run the program's own. The program's table and file are
// tested end to end with the other study program's.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"
#include "sim/time_step.h"
#include "study/convergence_study.h"

namespace balldrop {
namespace {

class Study : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { convergence_study(rows_); }
  static ConvergenceRow rows_[convergence_rows];
};

ConvergenceRow Study::rows_[convergence_rows];

TEST_F(Study, HalvesTheStepFromOneRunToTheNext) {
  for (std::size_t i = 0; i < convergence_rows; ++i) {
    const ConvergenceRow& r = rows_[i];
    EXPECT_EQ(r.dt, 0.02 / std::ldexp(1.0, static_cast<int>(i)));
    // 150 s and 40 s in whole steps.
    EXPECT_EQ(r.steps, static_cast<int>(7500 << i));
    EXPECT_EQ(r.step_40, static_cast<int>(2000 << i));
    EXPECT_EQ(step_time(r.step_40, model_at_dt(r.dt)), 40.0);
  }
}

TEST_F(Study, DragBallConvergesWithOrderOne) {
  // The drag is taken at the velocity half a step old: an error of order dt per unit
  // time, so halving dt halves every error that the drag causes.
  for (std::size_t i = 1; i < convergence_rows; ++i) {
    const ConvergenceRow &coarse = rows_[i - 1], &fine = rows_[i];
    EXPECT_NEAR(observed_order(coarse.err_y_40, fine.err_y_40), 1.0, 0.02) << "dt " << fine.dt;
    EXPECT_NEAR(observed_order(coarse.err_y_max, fine.err_y_max), 1.0, 0.02) << "dt " << fine.dt;
    EXPECT_NEAR(observed_order(coarse.residual_40, fine.residual_40), 1.0, 0.02)
        << "dt " << fine.dt;
    // The study's own order columns are these orders.
    EXPECT_EQ(fine.order_err_y_40, observed_order(coarse.err_y_40, fine.err_y_40));
    EXPECT_EQ(fine.order_err_y_max, observed_order(coarse.err_y_max, fine.err_y_max));
    EXPECT_EQ(fine.order_residual_40, observed_order(coarse.residual_40, fine.residual_40));
    EXPECT_EQ(fine.order_err_nodrag_40, observed_order(coarse.err_nodrag_40, fine.err_nodrag_40));
  }
  // The ball falls ahead of the analytic fall: the explicit drag lags behind the speed.
  for (const ConvergenceRow& r : rows_) {
    EXPECT_LT(r.err_y_40, 0.0);
    EXPECT_LT(r.err_y_max, 0.0);
    // The largest error comes just before the first contact, which the analytic fall
    // reaches at v_term/|g| acosh(exp(h0 |g|/v_term^2)) = 69.468 s.
    EXPECT_NEAR(r.t_err_y_max, 69.468, 0.02 + r.dt);
  }
}

TEST_F(Study, TwinIsExactUpToRounding) {
  // Leapfrog integrates constant acceleration exactly: what is left is the rounding of
  // up to 128000 additions near 10 km (an ulp of 10000 is 1.8e-12 m).
  for (const ConvergenceRow& r : rows_)
    EXPECT_LT(std::fabs(r.err_nodrag_40), 1e-8) << "dt " << r.dt;
}

TEST_F(Study, ItsRunAtTheProgramsStepIsTheProgramsOwn) {
  // The program's run, recorded at step 8000 (t = 40 s), through the same step sequence:
  // the study must read the program's own state at the right row. The state itself is
  // pinned by StepDigest.EveryBitAsPinned, the study's figures by convergence_table.txt.
  const BallModel model = make_ball_model();
  SimState s = initial_state(model);
  SimState at_40{};
  simulate(s, model, step_count, [&](int ts, const SimState& row) {
    if (ts == 8000) at_40 = row;
  });
  const ConvergenceRow& r = rows_[2];
  ASSERT_EQ(r.dt, model.dt);
  ASSERT_EQ(r.steps, step_count);
  EXPECT_EQ(r.step_40, 8000);
  EXPECT_EQ(r.y_40, at_40.y);
  EXPECT_EQ(r.y_nodrag_40, at_40.y_nodrag);
  ExactBounce bounces[study_exact_capacity];
  const ExactTrajectory exact = exact_trajectory(model, 150.0, bounces, study_exact_capacity);
  EXPECT_EQ(r.err_y_40, at_40.y - exact_at(exact, 40.0).y);
  // The first row has no coarser one: no orders.
  EXPECT_TRUE(std::isnan(rows_[0].order_err_y_40));
}

TEST(ObservedOrder, IsTheBinaryLogarithmOfTheErrorRatio) {
  EXPECT_EQ(observed_order(-0.4, -0.2), 1.0);
  EXPECT_EQ(observed_order(0.8, -0.2), 2.0);
  EXPECT_EQ(observed_order(0.1, 0.1), 0.0);
}

}  // namespace
}  // namespace balldrop
