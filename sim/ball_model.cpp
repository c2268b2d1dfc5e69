// SPDX-License-Identifier: MIT
// The fixed parameters of the drop and the quantities derived from them once.
#include "sim/ball_model.h"

#include <cmath>

namespace balldrop {

namespace {

// 4/3*pi as a double: 4.0 / 3.0 * pi evaluated in double arithmetic gives exactly this.
constexpr double four_thirds_pi = 4.1887902047863905;
constexpr double pi = 3.141592653589793;
constexpr double rho_ball = 2700.0;      // density of the ball, kg/m^3 (aluminium)
constexpr double half_rho_air = 0.6125;  // half the density of air at sea level, kg/m^3
constexpr double c_w = 0.47;             // drag coefficient of a smooth sphere

}  // namespace

BallModel make_ball_model() {
  BallModel b{};
  b.h0 = 10000.0;
  b.dt = 0.005;
  b.duration = 150.0;  // step_count steps of dt
  b.g = -9.81;
  b.r = 0.25;
  // Each product is evaluated left to right as written; the trace depends on the rounding.
  b.m = four_thirds_pi * b.r * b.r * b.r * rho_ball;  // volume 4/3*pi*r^3 times density
  b.A = pi * b.r * b.r;
  // Drag force 1/2*rho_air*c_w*A*v^2 divided by the mass, as ((half_rho_air / m) * c_w) * A.
  b.k = half_rho_air / b.m * c_w * b.A;
  // k*v^2 = |g| at terminal speed. Gravity is held once, in g; its magnitude -g is exact.
  const double g_abs = -b.g;
  b.v_term = std::sqrt(g_abs / b.k);
  return b;
}

}  // namespace balldrop
