// SPDX-License-Identifier: MIT
// The ball model: fixed parameters and derived quantities against hand calculation.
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

TEST(BallModel, IsTheSameBitForBitEveryTime) {
  const BallModel a = make_ball_model();
  const BallModel b = make_ball_model();
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

}  // namespace
}  // namespace balldrop
