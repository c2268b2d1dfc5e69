// SPDX-License-Identifier: MIT
// The ball model: parameters and derived quantities against hand calculation, and the
// grid's one rule for its steps.
#include "sim/ball_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "sim/time_step.h"

namespace balldrop {
namespace {

constexpr double pi_exact = 3.14159265358979323846;

TEST(BallModel, DerivedValuesMatchHandCalculation) {
  const BallModel b = make_ball_model();
  EXPECT_EQ(b.h0, 10000.0);
  EXPECT_EQ(b.dt, 0.005);
  // 150 s, the program's 30000 steps of dt: the one duration of every run.
  EXPECT_EQ(b.duration, 150.0);
  EXPECT_EQ(static_cast<double>(step_count) * b.dt, b.duration);
  EXPECT_EQ(b.g, -9.81);
  EXPECT_EQ(b.r, 0.25);
  // m = 4/3*pi*(1/4)^3*2700 = 56.25*pi; A = pi/16.
  EXPECT_NEAR(b.m, 56.25 * pi_exact, 1e-12);
  EXPECT_NEAR(b.A, pi_exact / 16.0, 1e-15);
  // k = rho_air/2*c_w*A/m = 0.6125*0.47*3/(4*r*2700): pi cancels.
  EXPECT_NEAR(b.k, 0.6125 * 0.47 * 3.0 / (4.0 * 0.25 * 2700.0), 1e-18);
  // v_term = sqrt(9.81/k) = sqrt(9.81*2700/0.863625) = 175.127...
  EXPECT_NEAR(b.v_term, 175.12727, 1e-5);
}

TEST(BallModel, DerivedValuesArePinnedBitForBit) {
  // Each value is its expression evaluated left to right in IEEE-754 double, computed
  // independently of this program (Python's float.hex on the same expressions):
  //   m = 4.1887902047863905 * 0.25 * 0.25 * 0.25 * 2700  = 176.71458676442586
  //   A = 3.141592653589793 * 0.25 * 0.25                  = 0.19634954084936207
  //   k = 0.6125 / m * 0.47 * A                            = 0.00031986111111111115
  //   v_term = sqrt(9.81 / k)                              = 175.12727212401248
  // One ulp off in any of them changes the trace; here it fails by name.
  const BallModel b = make_ball_model();
  EXPECT_EQ(b.m, 0x1.616dde50feba2p+7);
  EXPECT_EQ(b.A, 0x1.921fb54442d18p-3);
  EXPECT_EQ(b.k, 0x1.4f66102f0a502p-12);
  EXPECT_EQ(b.v_term, 0x1.5e4129cfd4a6fp+7);
}

TEST(BallModel, TerminalSpeedBalancesGravity) {
  const BallModel b = make_ball_model();
  // Only the square root's rounding (half an ulp) and the two products separate these.
  EXPECT_NEAR(b.k * b.v_term * b.v_term, 9.81, 4 * 9.81 * 1e-16);
}

TEST(BallModel, OtherParametersDeriveByTheSameFormulas) {
  // A ball of radius 0.1 m and density 1000 kg/m^3 in air of 0.02 kg/m^3 on a planet of
  // g = -3.71 m/s^2: m = 4/3*pi*0.001*1000, k = 0.01*0.47*3/(4*0.1*1000), pi cancelling.
  BallParams p;
  p.h0 = 500.0;
  p.g = -3.71;
  p.r = 0.1;
  p.rho_ball = 1000.0;
  p.rho_air = 0.02;
  p.c_w = 0.8;
  TimeGrid grid;
  grid.dt = 0.125;
  grid.duration = 400.0;
  const BallModel b = derive_model(p, grid);
  EXPECT_EQ(b.h0, 500.0);
  EXPECT_EQ(b.g, -3.71);
  EXPECT_EQ(b.dt, 0.125);
  EXPECT_EQ(b.duration, 400.0);
  EXPECT_NEAR(b.m, 4.0 / 3.0 * pi_exact * 1.0, 1e-14);
  EXPECT_NEAR(b.A, pi_exact * 0.01, 1e-16);
  EXPECT_NEAR(b.k, 0.01 * 0.8 * 3.0 / (4.0 * 0.1 * 1000.0), 1e-19);
  EXPECT_NEAR(b.v_term, std::sqrt(3.71 / (0.01 * 0.8 * 3.0 / 400.0)), 1e-10);
  // The program's model is the defaults' derivation, and another dt changes dt alone.
  const BallModel d = make_ball_model(), d1 = derive_model(BallParams{}, TimeGrid{}),
                  d2 = model_at_dt(0.01);
  // Field by field: the rest rule's enum leaves padding that memcmp would read.
  using Field = const double BallModel::*;
  for (const Field f :
       std::initializer_list<Field>{&BallModel::h0, &BallModel::g, &BallModel::r, &BallModel::m,
                                    &BallModel::A, &BallModel::k, &BallModel::v_term, &BallModel::e,
                                    &BallModel::dt, &BallModel::duration}) {
    EXPECT_EQ(std::memcmp(&(d.*f), &(d1.*f), sizeof(double)), 0);
  }
  EXPECT_EQ(d.rest, d1.rest);
  EXPECT_EQ(d2.dt, 0.01);
  EXPECT_EQ(d2.k, d.k);
  EXPECT_EQ(d2.duration, 150.0);
}

// The steps of a grid: floor(duration / dt), a quotient a rounding short of a whole
// number counting as that number.
struct StepsCase {
  double duration, dt, steps;
};

TEST(GridSteps, CountWholeStepsAndForgiveTheQuotientsRounding) {
  const StepsCase cases[] = {
      {150.0, 0.005, 30000},      // 150 / 0.005 is 30000 in doubles, not one below
      {150.0, 0.4, 375},          // 0.4 is a little above 2/5: the quotient a little below
      {40.0, 0.0003125, 128000},  // dyadic: exact
      {150.0, 0.7, 214},          // 214.28...: the steps that fit, the rest not a row
      {1.0, 0.3, 3},              // 3.33...
      {0.1, 0.1, 1},              // the step is the duration
      {150.0, 1e-5, 15000000},    // beyond the bound, still counted
  };
  for (const StepsCase& c : cases) {
    EXPECT_EQ(grid_steps(c.duration, c.dt), c.steps) << c.duration << " / " << c.dt;
  }
  // The program's 30000 steps are its grid's.
  EXPECT_EQ(grid_step_count(TimeGrid{}), step_count);
  // Every rung of the studies' ladders at 150 s and 40 s is whole: the rule and rounding
  // to the nearest agree on them.
  for (const double dt :
       {0.4, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.0025, 0.00125, 0.000625, 0.0003125}) {
    for (const double t : {150.0, 40.0}) {
      EXPECT_EQ(grid_steps(t, dt), std::round(t / dt)) << t << " / " << dt;
    }
  }
}

}  // namespace
}  // namespace balldrop
