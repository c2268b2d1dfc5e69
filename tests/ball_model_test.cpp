// The ball model: fixed parameters and derived quantities against hand calculation.
#include "sim/ball_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace balldrop {
namespace {

constexpr double pi_exact = 3.14159265358979323846;

TEST(BallModel, DerivedValuesMatchHandCalculation) {
  const BallModel b = make_ball_model();
  EXPECT_EQ(b.h0, 10000.0);
  EXPECT_EQ(b.dt, 0.005);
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
