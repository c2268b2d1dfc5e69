// SPDX-License-Identifier: MIT
// The parameters of the drop and the quantities derived from them once.
#include "sim/ball_model.h"

#include <cmath>

namespace balldrop {

namespace {

// 4/3*pi as a double: 4.0 / 3.0 * pi evaluated in double arithmetic gives exactly this.
constexpr double four_thirds_pi = 4.1887902047863905;
constexpr double pi = 3.141592653589793;
// Halving is exact, so the default air's half density is the double 0.6125 that the
// program's k has always been computed with.
static_assert(0.5 * BallParams{}.rho_air == 0.6125);

}  // namespace

Ball derive_ball(const BallParams& p, RestRule rest) {
  // Each product is evaluated left to right as written; the trace depends on the rounding.
  const double m = four_thirds_pi * p.r * p.r * p.r * p.rho_ball;  // volume times density
  const double A = pi * p.r * p.r;
  // Drag force 1/2*rho_air*c_w*A*v^2 divided by the mass, as ((rho_air/2 / m) * c_w) * A.
  const double half_rho_air = 0.5 * p.rho_air;
  const double k = half_rho_air / m * p.c_w * A;
  // k*v^2 = |g| at terminal speed. Gravity is held once, in g; its magnitude -g is exact.
  const double g_abs = -p.g;
  const double v_term = std::sqrt(g_abs / k);
  return Ball{p.h0, p.g, p.r, m, A, k, v_term, p.restitution, rest};
}

BallModel derive_model(const BallParams& p, const TimeGrid& grid, RestRule rest) {
  return BallModel{derive_ball(p, rest), grid.dt, grid.duration};
}

BallModel make_ball_model() { return derive_model(BallParams{}, TimeGrid{}); }

BallModel model_at_dt(double dt) {
  TimeGrid grid;
  grid.dt = dt;
  return derive_model(BallParams{}, grid);
}

double grid_steps(double duration, double dt) {
  const double q = duration / dt;
  return std::floor(q * (1.0 + 1e-12));
}

int grid_step_count(const TimeGrid& grid) {
  return static_cast<int>(grid_steps(grid.duration, grid.dt));
}

}  // namespace balldrop
