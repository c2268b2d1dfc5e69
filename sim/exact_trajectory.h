// SPDX-License-Identifier: MIT
// The drop with quadratic drag and elastic bounces in closed form, piece by piece: the
// reference against which every scheme's error is measured.
#pragma once

#include <vector>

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

// The columns of a bounce list, as the Python module names them: name, unit, field.
struct ExactBounceColumn {
  const char* name;
  const char* unit;
  double ExactBounce::*field;
};
inline constexpr ExactBounceColumn exact_bounce_columns[] = {
    {"t_contact", "s", &ExactBounce::t_contact},
    {"v_contact", "m/s", &ExactBounce::v_contact},
    {"t_apex", "s", &ExactBounce::t_apex},
    {"y_apex", "m", &ExactBounce::y_apex},
};

// The exact drop from rest at h0 and time 0 over [0, until]: every contact at or before
// until, each with its apex, in storage the caller holds. Reading it allocates nothing.
struct ExactTrajectory {
  double h0;                  // start height, m
  double v_term;              // terminal speed, m/s
  double g_abs;               // |g|, m/s^2
  int bounces;                // contacts in [0, until]
  bool complete;              // all of them are in bounce; false: the storage was too small
  const ExactBounce* bounce;  // the caller's storage
};

// The most ground contacts of the exact drop in a run: a bounce list of 3.2 MB. A light
// ball bounces ever faster and lower: each flight with drag turns the contact speed u
// into w with 1/w^2 = 1/u^2 + 1/v_term^2, so from a first contact near v_term the n-th
// is at about v_term / sqrt(n) and N flights take about 4 v_term sqrt(N) / |g|: about
// (|g| T / (4 v_term) + 1)^2 contacts in the time T after the first.
inline constexpr int exact_contacts_max = 100000;

// The contacts of the drop of the model in [0, until], counted up to
// exact_contacts_max + 1: the storage exact_trajectory needs (sim/validation.h refuses more).
int exact_contacts(const Ball& model, double until);

// The contacts and apexes of the drop of the model (g < 0, k > 0) up to until, in
// storage[0 .. capacity). When the drop has more contacts than capacity, the trajectory
// is not complete, and exact_at gives NaN for every time: never a bounce list cut short.
ExactTrajectory exact_trajectory(const Ball& model, double until, ExactBounce* storage,
                                 int capacity);

// The exact trajectory with storage of its own, sized by exact_contacts: for the callers
// that may allocate (one run of balldrop-schemes, the Python module, the tests); the
// studies hold theirs on the stack. Not copyable: the trajectory points into it.
class ExactDrop {
 public:
  ExactDrop(const Ball& model, double until);
  ExactDrop(const ExactDrop&) = delete;
  ExactDrop& operator=(const ExactDrop&) = delete;
  const ExactTrajectory& trajectory() const { return trajectory_; }

 private:
  std::vector<ExactBounce> bounces_;
  ExactTrajectory trajectory_;
};

// The exact height and velocity at time t, 0 <= t <= until.
//
// With c = |g|/v_term and tau the time since the last apex (the start counts as one),
// a fall from rest at height H solves dv/dt = -|g| + k v^2:
//   v = -v_term tanh(c tau),  y = H - v_term^2/|g| ln cosh(c tau);
// a rise with speed u after a contact, with phi = atan(u/v_term), solves
// dv/dt = -|g| - k v^2:
//   v = v_term tan(phi - c tau),  y = v_term^2/|g| ln(cos(phi - c tau) / cos phi).
// The first fall evaluates as h0 - v_term*v_term/|g|*log(cosh(|g|*t/v_term)), in that
// order; where cosh would overflow (c tau above 700) ln cosh x is x - ln 2, which it
// equals there to the last bit. The functions come from the C library, so the last bits
// may differ between systems. Against the true drop the height is off by a few 1e-16 of
// the drag length v_term^2/|g| plus the height (2.3e-12 m for the program's ball, 2.4e-9 m
// near the largest drag length that sim/validation.h allows), and by the rounding of the
// contact times, about 1e-16 of the time at each, which adds up from bounce to bounce
// (within 1.8e-13 s over the 57 contacts of the program's ball dropped from 10 m).
ExactPoint exact_at(const ExactTrajectory& exact, double t);

}  // namespace balldrop
