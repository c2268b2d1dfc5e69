// SPDX-License-Identifier: MIT
// The adaptive schemes: embedded Runge-Kutta pairs whose step a controller chooses from a
// tolerance, with an interpolant over each step on which the contact and the apex are
// found, the integration started afresh at each.
#pragma once

#include <algorithm>

#include "sim/ball_model.h"
#include "sim/bounce.h"
#include "sim/rk_pairs.h"
#include "sim/schemes.h"

namespace balldrop {

// The pairs, with the values of their Scheme (see scheme_of).
enum class Pair {
  dopri5 = static_cast<int>(Scheme::dopri5),  // Dormand-Prince 5(4), interpolant of order 4
  dop853 = static_cast<int>(Scheme::dop853),  // DOP853, 8(5,3), interpolant of order 7
};

constexpr Scheme scheme_of(Pair pair) { return static_cast<Scheme>(static_cast<int>(pair)); }

// The most stages and interpolant coefficients of any pair: the sizes of AdaptiveRun's
// arrays. Each pair's code checks at compile time that its table fits.
inline constexpr int pair_stages_max =
    std::max(Dopri5Table::dense_stages, Dop853Table::dense_stages);
inline constexpr int pair_dense_max =
    std::max(Dopri5Table::dense_coefficients, Dop853Table::dense_coefficients);

// Whether the scheme is a pair (its kind in scheme_names), and which.
bool pair_of(Scheme scheme, Pair& pair);

// What the controller holds each step to: the error estimate of each of y and v within
// atol + rtol * max(|start|, |end|) of the step, in the root mean square of the two. Their
// ranges are sim/validation.h's.
struct Tolerance {
  double rtol;
  double atol;
};

// The most steps, accepted and rejected, one run may take before it gives up.
inline constexpr long adaptive_steps_max = 10000000;

// One run of a pair, from its start to where it now stands. A plain record that the
// functions below change; the fields after `last` describe the last accepted step, for
// its interpolant.
struct AdaptiveRun {
  Pair pair;
  Tolerance tol;
  Restart restart;
  double t;              // now, s
  DropState s;           // the state now; s.evaluations counts every evaluation of the run
  double sign;           // the sign of v on this piece: the drag law's branch (adaptive.cpp)
  double a;              // g - k v|v| at s, the next step's first stage
  double h;              // the next step to try, s
  bool rejected_before;  // the last trial was rejected: the next accepted one may not grow
  long accepted;         // steps accepted, one cut at an event among them
  long rejected;         // steps rejected
  long retaken;          // DOP853's steps re-taken up to an event (adaptive.cpp)
  bool failed;           // the step fell below what a double of t can resolve, or too many
  bool resting;          // the rest rule fired (sim/bounce.h): at rest from rest_from on
  double rest_from;      // the contact where it fired, s
  double t_rest;         // the rest time it gives, s

  // The last accepted step: from t0 over h_step, from s0 to s1 (before an event cut it),
  // with its stages' velocities, accelerations and drag powers, and its interpolant's
  // coefficients for y, v and W once they are made.
  double t0;
  double h_step;
  DropState s0;
  DropState s1;
  double kv[pair_stages_max];
  double ka[pair_stages_max];
  double kp[pair_stages_max];
  double dense[3][pair_dense_max];
  bool dense_ready;
};

// A run from the state s at t: the first stage evaluated, the first step chosen from the
// problem (the rule of Hairer, Norsett and Wanner, II.4, one more evaluation); after each
// event the run starts again as restart says.
AdaptiveRun adaptive_start(Pair pair, Tolerance tol, const Ball& model, double t,
                           const DropState& s, Restart restart = Restart::fresh);

// One accepted step, not past t_end, retrying rejected ones. When the step holds an
// event (the velocity from up to not up: an apex; the height from above 0 to not above:
// a contact; the apex first if both), it is found as the root of the step's interpolant
// in time, the state set there from the interpolant (DOP853: from the step re-taken up to
// there where its interpolant may be off by more than the tolerance allows), then the
// velocity set to 0 (apex) or the height to 0 and the velocity reversed (contact), and the
// run started again there as run.restart says. Returns the event, Event::none for a step
// that holds none.
//
// With e < 1 the rest rule holds at each contact with the resolution rest_resolution(t):
// the ball then rests, and from there each call steps to t_end at once, evaluating
// nothing.
Event adaptive_advance(AdaptiveRun& run, const Ball& model, double t_end);

// The state at t from the last accepted step's interpolant, t within that step (up to an
// event that cut it). DOP853 makes three more evaluations, once per step, the first time.
DropState adaptive_at(AdaptiveRun& run, const Ball& model, double t);

}  // namespace balldrop
