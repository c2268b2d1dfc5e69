// SPDX-License-Identifier: MIT
// The drop with quadratic drag and elastic bounces in closed form, piece by piece: the
// reference against which every scheme's error is measured.
#pragma once

#include "sim/ball_model.h"

namespace balldrop {

// Height and velocity of the exact drop at one time.
struct ExactPoint {
  double y;  // height, m
  double v;  // vertical velocity, m/s (positive upward)
};

// One bounce: the ground contact of a fall and the apex of the rise that follows it.
struct ExactBounce {
  double t_contact;  // time of the contact, s
  double v_contact;  // speed at the contact, m/s (the same before and after it)
  double t_apex;     // time of the apex of the rise, s
  double y_apex;     // height of that apex, m
};

// Room for the bounces of any run the studies make (150 s has four).
inline constexpr int exact_bounce_capacity = 32;

// The exact drop from rest at h0 and time 0 over [0, until]: every contact at or before
// until, each with its apex. Built once per run; reading it allocates nothing.
struct ExactTrajectory {
  double h0;      // start height, m
  double v_term;  // terminal speed, m/s
  double g_abs;   // |g|, m/s^2
  int bounces;    // contacts up to until
  ExactBounce bounce[exact_bounce_capacity];
};

// The contacts and apexes of the drop of the model (g, k > 0, v_term, h0) up to until.
ExactTrajectory exact_trajectory(const BallModel& model, double until);

// The exact height and velocity at time t, 0 <= t <= until.
//
// With c = |g|/v_term and tau the time since the last apex (the start counts as one),
// a fall from rest at height H solves dv/dt = -|g| + k v^2:
//   v = -v_term tanh(c tau),  y = H - v_term^2/|g| ln cosh(c tau);
// a rise with speed u after a contact, with phi = atan(u/v_term), solves
// dv/dt = -|g| - k v^2:
//   v = v_term tan(phi - c tau),  y = v_term^2/|g| ln(cos(phi - c tau) / cos phi).
// The first fall evaluates as h0 - v_term*v_term/|g|*log(cosh(|g|*t/v_term)), in that
// order. The functions come from the C library, so the last bits may differ between
// systems; against the exact value the result is about 1e-12 m off.
ExactPoint exact_at(const ExactTrajectory& exact, double t);

}  // namespace balldrop
