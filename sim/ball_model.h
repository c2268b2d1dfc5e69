// SPDX-License-Identifier: MIT
// The fixed parameters of the drop and the quantities derived from them once.
#pragma once

#include "sim/exact_arithmetic.h"

namespace balldrop {

// Built once before the first step and only read afterwards. SI units throughout;
// height is measured upward from the ground, so g is negative.
struct BallModel {
  double h0;        // start height of both integrated trajectories and of the closed form, m
  double dt;        // time step, s
  double duration;  // simulated time of a run, s: a study that changes dt keeps it
  double g;         // gravitational acceleration, m/s^2 (negative: pointing down)
  double r;         // ball radius, m
  double m;         // ball mass, kg
  double A;         // cross-section of the ball, m^2
  double k;         // drag factor per unit mass, 1/m: drag deceleration at speed v is k*v^2
  double v_term;    // terminal speed, m/s: where k*v^2 equals |g|
};

BallModel make_ball_model();

}  // namespace balldrop
