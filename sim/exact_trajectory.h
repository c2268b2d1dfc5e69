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
  double v_contact;  // speed on arriving at the contact, m/s
  double t_apex;     // time of the apex of the rise, s
  double y_apex;     // height of that apex, m
  double v_leave;    // speed on leaving the contact, m/s: e v_contact (v_contact when elastic)
};

// The columns of a bounce list, as the Python module names them: name, unit, field.
struct ExactBounceColumn {
  const char* name;
  const char* unit;
  double ExactBounce::*field;
};
inline constexpr ExactBounceColumn exact_bounce_columns[] = {
    {"t_contact", "s", &ExactBounce::t_contact}, {"v_contact", "m/s", &ExactBounce::v_contact},
    {"t_apex", "s", &ExactBounce::t_apex},       {"y_apex", "m", &ExactBounce::y_apex},
    {"v_leave", "m/s", &ExactBounce::v_leave},
};

// The exact drop from rest at h0 and time 0 over [0, until]: every contact at or before
// until, each with its apex, in storage the caller holds. Reading it allocates nothing.
//
// With a coefficient of restitution e < 1 the contacts pile up: each flight is shorter
// than the one before, and the ball comes to rest at t_rest, the limit of the contact
// times. The contacts are computed one by one while the flight after each is one that
// t resolves (at least rest_resolution(t) long, sim/bounce.h); the last of them, of leaving
// speed w, is followed by flights that fall below it, whose sum is taken in closed form:
// at such speeds the drag has faded (w/v_term is about 4 eps t |g| / v_term, 1e-16 for the
// program's ball) and the flights are ballistic, 2 w e^j/|g| for j = 0, 1, ..., so
//   t_rest = t_last + 2 w / (|g| (1 - e)).
// Against the flights with drag this tail is long by at most tail * (w/v_term)^2/(1 - e^2):
// with x = w/v_term a flight lasts (atan x + asinh x) v_term/|g| = 2w/|g| (1 - x^2/4 + ...)
// and arrives at w/sqrt(1 + x^2) = w (1 - x^2/2 + ...), which over the series of x e^j
// sums to less than that: a few 1e-32 of a tail that is itself a few units in the last
// place of t_last for the program's ball, so t_rest is as good as the contact times are.
struct ExactTrajectory {
  double h0;                  // start height, m
  double v_term;              // terminal speed, m/s
  double g_abs;               // |g|, m/s^2
  int bounces;                // contacts in [0, until] (for e < 1, those resolved one by one)
  bool complete;              // all of them are in bounce; false: the storage was too small
  const ExactBounce* bounce;  // the caller's storage
  double t_rest;              // when the ball comes to rest, s: inf unless at or before until
                              // (always for e = 1); from there on exact_at is 0, 0
};

// The most ground contacts of the exact drop in a run: a bounce list of 3.2 MB. A light
// ball bounces ever faster and lower: each flight with drag turns the contact speed u
// into w with 1/w^2 = 1/u^2 + 1/v_term^2, so from a first contact near v_term the n-th
// is at about v_term / sqrt(n) and N flights take about 4 v_term sqrt(N) / |g|: about
// (|g| T / (4 v_term) + 1)^2 contacts in the time T after the first.
inline constexpr int exact_contacts_max = 100000;

// The contacts of the drop of the model in [0, until], counted up to
// exact_contacts_max + 1: the storage exact_trajectory needs (sim/validation.h refuses more).
// For e < 1 only those computed one by one count: never the unresolved flights after them.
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
// The first fall evaluates as h0 - v_term*v_term/|g|*L(|g|*t/v_term), in that order,
// with L the ln cosh of sim/elementary.h's log_cosh_tanh (which keeps the digits of x^2/2
// near the start and is x - ln 2 where e^-2x is gone); a rise takes ln(1 + d) and the
// tangent of log_ratio_tan, with x = u/v_term and s = c tau, d = cos s - 1 + x sin s
// keeping its digits next to the contact. The functions are the engine's own, so the bits
// are the same on every system. Against the true drop the height is off by a few 1e-16 of
// the drag length v_term^2/|g| plus the height in a fall (2.3e-12 m for the program's
// ball, 7.8e-10 m near the largest drag length that sim/validation.h allows), and by the
// rounding of the contact times, about 1e-16 of the time at each, which adds up from
// bounce to bounce.
//
// With e < 1 a rise leaves with e times the speed of the contact, and from the last
// resolved contact on (t_rest and the few units in the last place before it) the state
// is y = 0, v = 0: the flights there are shorter than t resolves, their heights below
// g (4 eps t)^2.
ExactPoint exact_at(const ExactTrajectory& exact, double t);

// Where the last time asked for was: the contacts at or before it. Rows come in ascending
// time, so the next row's piece is mostly the same or the next, found without bisection.
struct ExactCursor {
  int contacts = 0;
};

// The height alone and the velocity alone at time t: the same bits as exact_at's y and v,
// without the other's operations (a run's row takes the height at t and the velocity at
// the velocity's own time), with t's piece looked for from the cursor's first; any order
// of times is right, ascending ones cost least.
double exact_height(const ExactTrajectory& exact, double t, ExactCursor& cursor);
double exact_velocity(const ExactTrajectory& exact, double t, ExactCursor& cursor);

}  // namespace balldrop
