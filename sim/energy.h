// SPDX-License-Identifier: MIT
// The ball's energy: the one home of its formulas for the program's step, the schemes,
// the studies and the tests.
#pragma once

#include "sim/ball_model.h"

namespace balldrop {

// m v^2/2, J, evaluated as ((0.5*m)*v)*v.
inline double kinetic_energy(double v, const Ball& model) { return 0.5 * model.m * v * v; }

// m |g| y, J, the ground at 0. |g| is -g: the negation is exact.
inline double potential_energy(double y, const Ball& model) {
  const double g_abs = -model.g;
  return model.m * g_abs * y;
}

// Kinetic plus potential energy of a ball at height y with velocity v, J.
inline double drop_energy(double y, double v, const Ball& model) {
  return kinetic_energy(v, model) + potential_energy(y, model);
}

// The energy a contact takes from the ball: the kinetic energy it arrives with less the one
// it leaves with, 1/2 m (1 - e^2) v^2 at a coefficient of restitution e; exactly 0 for the
// elastic bounce, where the leaving velocity is -v_arrive.
inline double contact_loss(double v_arrive, double v_leave, const Ball& model) {
  return kinetic_energy(v_arrive, model) - kinetic_energy(v_leave, model);
}

}  // namespace balldrop
