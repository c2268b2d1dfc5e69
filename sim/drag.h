// SPDX-License-Identifier: MIT
// The drag law, the one home of k v|v| and of the drag's power, for every scheme.
#pragma once

#include <cmath>

#include "sim/ball_model.h"

namespace balldrop {

// The drag deceleration k v|v|, evaluated as (k*v)*|v|: it has the sign of v, so
// v - drag_deceleration(v)*dt always slows the ball, falling or rising. Negating a double
// is exact and rounding is symmetric, so for v <= 0 this is -(k*v*v) bit for bit.
inline double drag_deceleration(double v, const Ball& model) { return model.k * v * std::fabs(v); }

// The power the drag takes from the ball, m k |v|^3, W, evaluated as (m*k)*|v*v*v|.
inline double drag_power(double v, const Ball& model) {
  return model.m * model.k * std::fabs(v * v * v);
}

// The same on one branch of the law: k v (sign v) and (m*k) (sign v^3), for the sign
// (+1 or -1) of a velocity. Where v has that sign, sign*v is |v| exactly and these are
// the law bit for bit; past v = 0 they are its smooth continuation, on which the schemes
// that find the apex on an interpolant step up to it.
inline double drag_deceleration_on(double v, double sign, const Ball& model) {
  return model.k * v * (sign * v);
}

inline double drag_power_on(double v, double sign, const Ball& model) {
  return model.m * model.k * (sign * (v * v * v));
}

}  // namespace balldrop
