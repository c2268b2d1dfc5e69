// SPDX-License-Identifier: MIT
// The convergence study: the scheme's order from halved time steps, the twin exact up to
// rounding, the study's run the program's own, and the program's files and failures.
#include "app/convergence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "shell_run.h"
#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"
#include "sim/time_step.h"

namespace balldrop {
namespace {

using test_shell::fields;
using test_shell::lines;
using test_shell::read_file;
using test_shell::run_shell;
using test_shell::TempFolder;

class Study : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (std::size_t i = 0; i < study_rows; ++i) rows_[i] = study_row(study_dts[i]);
  }
  static StudyRow rows_[study_rows];
};

StudyRow Study::rows_[study_rows];

TEST_F(Study, HalvesTheStepFromOneRunToTheNext) {
  for (std::size_t i = 0; i < study_rows; ++i) {
    const StudyRow& r = rows_[i];
    EXPECT_EQ(r.dt, 0.02 / std::ldexp(1.0, static_cast<int>(i)));
    // 150 s and 40 s in whole steps.
    EXPECT_EQ(r.steps, static_cast<int>(7500 << i));
    EXPECT_EQ(r.step_40, static_cast<int>(2000 << i));
    BallModel at_dt = make_ball_model();
    at_dt.dt = r.dt;
    EXPECT_EQ(step_time(r.step_40, at_dt), 40.0);
  }
}

TEST_F(Study, DragBallConvergesWithOrderOne) {
  // The drag is taken at the velocity half a step old: an error of order dt per unit
  // time, so halving dt halves every error that the drag causes.
  for (std::size_t i = 1; i < study_rows; ++i) {
    const StudyRow &coarse = rows_[i - 1], &fine = rows_[i];
    EXPECT_NEAR(observed_order(coarse.err_y_40, fine.err_y_40), 1.0, 0.02) << "dt " << fine.dt;
    EXPECT_NEAR(observed_order(coarse.err_y_max, fine.err_y_max), 1.0, 0.02) << "dt " << fine.dt;
    EXPECT_NEAR(observed_order(coarse.residual_40, fine.residual_40), 1.0, 0.02)
        << "dt " << fine.dt;
  }
  // The ball falls ahead of the analytic fall: the explicit drag lags behind the speed.
  for (const StudyRow& r : rows_) {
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
  for (const StudyRow& r : rows_) EXPECT_LT(std::fabs(r.err_nodrag_40), 1e-8) << "dt " << r.dt;
}

TEST_F(Study, ItsRunAtTheProgramsStepIsTheProgramsOwn) {
  // The program's run, recorded at step 8000 (t = 40 s), through the same step sequence.
  const BallModel model = make_ball_model();
  SimState s = initial_state(model);
  SimState at_40{};
  simulate(s, model, step_count, [&](int ts, const SimState& row) {
    if (ts == 8000) at_40 = row;
  });
  const StudyRow& r = rows_[2];
  ASSERT_EQ(r.dt, model.dt);
  ASSERT_EQ(r.steps, step_count);
  EXPECT_EQ(r.step_40, 8000);
  EXPECT_EQ(r.y_40, at_40.y);
  EXPECT_EQ(r.y_nodrag_40, at_40.y_nodrag);
  EXPECT_EQ(r.err_y_40, at_40.y - exact_at(exact_trajectory(model, 150.0), 40.0).y);
}

TEST(ObservedOrder, IsTheBinaryLogarithmOfTheErrorRatio) {
  EXPECT_EQ(observed_order(-0.4, -0.2), 1.0);
  EXPECT_EQ(observed_order(0.8, -0.2), 2.0);
  EXPECT_EQ(observed_order(0.1, 0.1), 0.0);
}

// The program end to end, in a temporary folder.

TEST(ConvergenceProgram, WritesTheTableAndTheSameNumbersInFullPrecision) {
  const TempFolder folder;
  const auto o = run_shell(folder, std::string("'") + CONVERGENCE_EXE + "' --help");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::vector<std::string> table = lines(o.out);
  ASSERT_EQ(table.size(), 2 + study_rows);  // a title, the column names, a row per dt

  const std::vector<std::string> file = lines(read_file(folder.work() + "/convergence.csv"));
  ASSERT_EQ(file.size(), 1 + study_rows);
  EXPECT_EQ(file[0],
            "dt,steps,err_y_40,order_err_y_40,err_y_max,t_err_y_max,order_err_y_max,"
            "err_nodrag_40,order_err_nodrag_40,residual_40,order_residual_40");
  for (std::size_t i = 0; i < study_rows; ++i) {
    const StudyRow r = study_row(study_dts[i]);
    const std::vector<std::string> f = fields(file[i + 1]);
    ASSERT_EQ(f.size(), 11u) << file[i + 1];
    // Each number reads back as the very double: shortest round-trip digits.
    EXPECT_EQ(std::strtod(f[0].c_str(), nullptr), r.dt);
    EXPECT_EQ(std::stoi(f[1]), r.steps);
    EXPECT_EQ(std::strtod(f[2].c_str(), nullptr), r.err_y_40);
    EXPECT_EQ(std::strtod(f[4].c_str(), nullptr), r.err_y_max);
    EXPECT_EQ(std::strtod(f[5].c_str(), nullptr), r.t_err_y_max);
    EXPECT_EQ(std::strtod(f[7].c_str(), nullptr), r.err_nodrag_40);
    EXPECT_EQ(std::strtod(f[9].c_str(), nullptr), r.residual_40);
    if (i == 0) {
      EXPECT_EQ(f[3], "nan");  // no coarser run: no order, and no empty field
    } else {
      const StudyRow coarse = study_row(study_dts[i - 1]);
      EXPECT_EQ(std::strtod(f[3].c_str(), nullptr), observed_order(coarse.err_y_40, r.err_y_40));
      // The table shows the same order to three decimals.
      EXPECT_NE(table[i + 2].find(" 1.000 "), std::string::npos) << table[i + 2];
    }
  }
}

}  // namespace
}  // namespace balldrop
