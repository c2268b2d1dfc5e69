// SPDX-License-Identifier: MIT
// Other schemes for the same drop with drag, beside the program's leapfrog: each a step
// of the drag ball's height and velocity, with three ways to treat the bounce.
#pragma once

#include "sim/ball_model.h"

namespace balldrop {

// The schemes. leapfrog is the program's own, run through its step sequence
// (simulate in sim/time_step.h); the others hold height and velocity at whole steps and
// are stepped by scheme_step below.
enum class Scheme {
  leapfrog,      // kick-drift, drag at the velocity half a step old: first order
  euler,         // explicit Euler: first order
  kdk_implicit,  // kick-drift-kick, drag linearly implicit in each half kick: second order
  rk4,           // the classic fourth-order Runge-Kutta scheme
};

// How a step treats the ground and, for the non-smooth drag law, the apex.
enum class BounceTreatment {
  mirror,   // as the program: a height at or below 0 after a step is mirrored with its velocity
  contact,  // the contact located inside the step, the velocity reversed there
  events,   // the contact and the apex (v = 0, where k v |v| is not smooth) located
};

// The drag ball at a whole step.
struct DropState {
  double y;          // height, m
  double v;          // vertical velocity at the same time, m/s
  double W;          // work done by drag so far, J (a positive number)
  long evaluations;  // evaluations of g - k v|v| or closed-form drag solves so far
};

// The events inside one step.
struct StepEvents {
  int contacts;          // ground contacts (mirrored or located) in the step
  double contact_after;  // time from the step's start to its first contact, s (mirror: dt)
};

// The drop from rest at h0.
DropState drop_start(const BallModel& model);

// One step of dt = model.dt of a whole-step scheme (not leapfrog) with the treatment.
//
// dv/dt = g - k v|v|, dy/dt = v, and the drag work dW/dt = m k |v|^3 beside them, each
// scheme integrating W by a rule of its own order: euler by the rectangle at the step's
// start, kdk_implicit by the midpoint with its drift velocity, rk4 as a third component
// of its state.
//
// A located event is the root of the scheme's own step, taken as a function of its
// length h in (0, dt]: the height for a contact, the velocity for an apex. The Illinois
// variant of regula falsi finds it, stopping within 1e-12 (m or m/s) of the root, and
// every evaluation it spends is counted. At a contact the height is set to 0 and the
// velocity reversed; at an apex the velocity is set to 0; the rest of the step follows.
StepEvents scheme_step(DropState& s, const BallModel& model, Scheme scheme,
                       BounceTreatment treatment);

// Energy of the drag ball at a whole step, J: m v^2/2 + m |g| y.
double drop_energy(double y, double v, const BallModel& model);

}  // namespace balldrop
