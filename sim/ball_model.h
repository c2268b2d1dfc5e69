// SPDX-License-Identifier: MIT
// The parameters of the drop, the time grid it is stepped on, and the model derived from
// both once: the program's values as defaults.
#pragma once

#include "sim/exact_arithmetic.h"

namespace balldrop {

// What a user may choose of the ball and the planet, SI units; the defaults are the
// program's. Height is measured upward from the ground, so g is negative.
struct BallParams {
  double h0 = 10000.0;       // start height, m
  double g = -9.81;          // gravitational acceleration, m/s^2 (negative: pointing down)
  double r = 0.25;           // ball radius, m
  double rho_ball = 2700.0;  // density of the ball, kg/m^3 (aluminium)
  double rho_air = 1.225;    // density of the air, kg/m^3 (sea level)
  double c_w = 0.47;         // drag coefficient (a smooth sphere)
  double restitution = 1.0;  // leaving speed / arrival speed at a contact, in (0, 1]: elastic
};

// The numerical settings of a run: the step and the simulated time it covers.
struct TimeGrid {
  double dt = 0.005;        // time step, s
  double duration = 150.0;  // simulated time, s
};

// Whether the rest rule of sim/bounce.h holds: the ball rests once its next flight is too
// short to resolve (rule, the default), or never (none: to show what a scheme does without
// it, chattering on the ground or sinking below it, an adaptive pair giving up).
enum class RestRule { rule, none };

// The ball and the planet as the physics reads them: the parameters a run needs and the
// quantities derived from them once, by derive_ball, and only read afterwards. Every field
// is const, so no input can change without its derived values. It holds no time grid: the
// exact trajectory, the drag law, the adaptive schemes and their checks read it alone.
struct Ball {
  const double h0;      // start height of both integrated trajectories and of the closed form, m
  const double g;       // gravitational acceleration, m/s^2 (negative: pointing down)
  const double r;       // ball radius, m
  const double m;       // ball mass, kg
  const double A;       // cross-section of the ball, m^2
  const double k;       // drag factor per unit mass, 1/m: drag deceleration at speed v is k*v^2
  const double v_term;  // terminal speed, m/s: where k*v^2 equals |g|
  // The coefficient of restitution: the ball leaves a contact at e times its arrival speed
  // (1: elastic, the program's).
  const double e = 1.0;
  const RestRule rest = RestRule::rule;  // whether the rest rule holds (never fires at e = 1)
};

// The model a fixed-step run reads: the ball on its time grid. The program's record, with
// the ball's fields and the grid's.
struct BallModel : Ball {
  const double dt;        // time step, s
  const double duration;  // simulated time of a run, s
};

// The ball of the parameters. Each product is evaluated left to right as written (the
// trace depends on the rounding): m = 4/3*pi * r*r*r * rho_ball, A = pi * r*r,
// k = (rho_air/2) / m * c_w * A, v_term = sqrt(|g| / k). It checks nothing: see
// sim/validation.h.
Ball derive_ball(const BallParams& params, RestRule rest = RestRule::rule);

// The ball of the parameters on the grid.
BallModel derive_model(const BallParams& params, const TimeGrid& grid,
                       RestRule rest = RestRule::rule);

// The program's model: the default parameters at dt = 0.005 s over 150 s.
BallModel make_ball_model();

// The program's model at another time step, over the same 150 s.
BallModel model_at_dt(double dt);

// The steps of dt in duration: floor(duration / dt), where a quotient within 1e-12 of a
// whole number counts as that number (150 / 0.005 is meant as 30000). A run of N steps
// has N + 1 rows, at t = n*dt for n = 0 .. N, its last row the state at N*dt. A double,
// so that a grid far too fine can be refused before it is counted in an int.
double grid_steps(double duration, double dt);

// The steps of a valid grid (sim/validation.h bounds them).
int grid_step_count(const TimeGrid& grid);

}  // namespace balldrop
