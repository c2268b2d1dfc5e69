// SPDX-License-Identifier: MIT
// What happens at the ground, the one home of it for every scheme, bounce treatment and
// the exact trajectory: the tests that a step holds a contact or an apex, and the
// velocity with which the ball leaves the ground.
#pragma once

#include <cmath>
#include <limits>

namespace balldrop {

// The events of a run at the ground and in the air: a contact, and an apex, where the
// velocity turns from up to down.
enum class Event { none, contact, apex };

// Whether a height has reached the ground: at it or below. A height of exactly 0 counts
// as touching, for the mirror and for the end of a step that holds a contact.
inline bool reached_ground(double y) { return y <= 0.0; }

// Whether a state is in flight: above the ground, or on it and leaving it (a contact
// located earlier in the same step).
inline bool in_flight(double y, double v) { return y > 0.0 || (y == 0.0 && v > 0.0); }

// Whether a step from (y0, v0) to a height y1 holds a contact.
inline bool contact_between(double y0, double v0, double y1) {
  return in_flight(y0, v0) && reached_ground(y1);
}

// Whether a step from velocity v0 to v1 holds an apex: the velocity from up to not up
// (the drop from rest is none). There the drag law k v|v| is not smooth.
inline bool apex_between(double v0, double v1) { return v0 > 0.0 && v1 <= 0.0; }

// The velocity with which the ball leaves the ground, from its velocity on arriving: the
// elastic bounce reverses it. The program's own mirror (reflect_at_ground) forms it here.
inline double velocity_after_contact(double v) { return -v; }

// The same with a coefficient of restitution e in (0, 1]: the ball leaves at e times its
// arrival speed. Every scheme, treatment and the schemes' mirror form it here. At e = 1 it
// is -v exactly (1 * v is v), so the elastic runs are those of the form above bit for bit.
inline double velocity_after_contact(double v, double e) { return -(e * v); }

// The mirror of a height below the ground after a step that holds a contact, with the
// velocity mirrored by velocity_after_contact(v, e). Near the ground the speed is about
// constant, so a ball that reached the ground a time s before the step's end lies about
// |v| s below it, and had it left at e |v| it would now lie e |v| s above it: the depth
// times e, to first order in the step as the mirror itself. At e = 1 it is -y exactly.
inline double height_after_mirror(double y, double e) { return -(e * y); }

// The shortest flight that the doubles of time resolve near t: 4 units of epsilon of t,
// about 4 to 8 units in its last place, where t plus a flight still moves by a few
// representable steps. Flights shorter than it are no longer told apart one by one: the
// exact trajectory sums them in closed form, the adaptive pairs let the ball rest.
inline double rest_resolution(double t) {
  return 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(t);
}

// The rest rule, for every scheme and treatment: a contact whose leaving speed w gives a
// flight too short to resolve ends the flights, and the ball rests on the ground, y = 0
// and v = 0, from then on. The flight is 2 w/|g| without drag (with drag it is shorter);
// too short is below resolution: a fixed-step run's step_rest_resolution, a flight inside
// one step, where the scheme could only chatter on the ground or sink through it, or one
// that the scheme's own gain per contact keeps from shrinking; an adaptive pair's
// rest_resolution(t), the flights that the doubles of t still tell apart, as the exact
// trajectory does. Never at e = 1: the elastic flights never shrink, and the elastic runs
// stay those of their pins.
inline bool comes_to_rest(double w, double g_abs, double e, double resolution) {
  return e < 1.0 && 2.0 * w / g_abs < resolution;
}

// The resolution of the rest rule for a fixed-step run of step dt whose scheme and bounce
// treatment add `gain` |g| dt to the leaving speed at each contact beyond e times the
// arrival speed (explicit Euler gains on each flight, the mirror at each reflection; a
// scheme exact on a parabola with located contacts adds nothing: gain 0). Such a run's
// flights stop shrinking where that gain makes up for the contact's loss,
// (1 - e) w = gain |g| dt: their fixed point, a flight 2 w/|g| of 2 gain dt/(1 - e), which
// they approach from above and never pass. The next flight is resolved while the loss is
// more than twice the gain: so the resolution is twice the fixed point's flight,
// 4 gain dt/(1 - e), and at least dt, a flight inside one step. For e < 1 only; with no
// gain it is dt exactly.
inline double step_rest_resolution(double dt, double e, double gain) {
  const double fixed_point_twice = 4.0 * gain * dt / (1.0 - e);
  return fixed_point_twice > dt ? fixed_point_twice : dt;
}

// The time at which a ball that rests at a contact at t with leaving speed w comes to
// rest: t and the flights the rule skipped, ballistic, 2 w e^j/|g| summed, as the exact
// trajectory sums its tail.
inline double rest_time(double t, double w, double g_abs, double e) {
  return t + 2.0 * w / (g_abs * (1.0 - e));
}

// Whether a state is the ball at rest on the ground (only the rest rule makes it).
inline bool at_rest(double y, double v) { return y == 0.0 && v == 0.0; }

}  // namespace balldrop
