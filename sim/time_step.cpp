// SPDX-License-Identifier: MIT
// The state of the drop and the leapfrog step that advances it.
//
// Every product and quotient below is evaluated left to right in the order written, and
// each operation is rounded to double on its own (the build turns off fused multiply-add).
// The trace is reproducible bit for bit only in this order: do not regroup.
#include "sim/time_step.h"

#include <cmath>

#include "sim/bounce.h"
#include "sim/drag.h"
#include "sim/energy.h"

namespace balldrop {

SimState initial_state(const BallModel& model) {
  SimState s{};
  s.y = model.h0;
  s.v_y = 0.0;
  s.y_nodrag = model.h0;
  s.vy_nodrag = 0.0;
  s.bounced = false;
  s.x = 0.0;
  s.v_x = 10.0;
  // The reference values start from the state itself, before any half-step.
  s.ay = s.y;
  s.av_y = s.v_y;
  s.avyh = s.v_y;
  return s;
}

void start_leapfrog(SimState& state, const BallModel& model) {
  // g is negative, so both velocities become +1/2*|g|*dt.
  state.v_y = state.v_y - 0.5 * model.g * model.dt;
  state.vy_nodrag = state.vy_nodrag - 0.5 * model.g * model.dt;
}

void compute_energies(SimState& state, const BallModel& model) {
  // KE uses the half-step velocity; PE the height before mirroring, so it is zero or
  // negative in the step in which the ball is reflected.
  state.KE = kinetic_energy(state.v_y, model);
  state.PE = potential_energy(state.y, model);
  state.E_tot = state.KE + state.PE;
}

void reflect_at_ground(SimState& state) {
  // A height of exactly 0 counts as touching. The reflection loses no energy.
  if (reached_ground(state.y)) {
    state.y = -state.y;
    state.v_y = velocity_after_contact(state.v_y);
  }
  if (reached_ground(state.y_nodrag)) {
    state.y_nodrag = -state.y_nodrag;
    state.vy_nodrag = velocity_after_contact(state.vy_nodrag);
    state.bounced = true;
  }
}

void advance(SimState& state, const BallModel& model, int ts) {
  const double dt = model.dt;

  // Ball with drag: dv/dt = g - sign(v)*k*v^2. Kick-drift leapfrog with the drag
  // evaluated explicitly at the old half-step velocity a = v_{n-1/2}, not at v_n: for a
  // velocity-dependent force the scheme is therefore only first order in dt (gravity
  // alone is integrated exactly). The drag always opposes the motion: k a|a| has the
  // sign of a.
  const double a = state.v_y;
  state.v_y = a - drag_deceleration(a, model) * dt;
  state.v_y = state.v_y + model.g * dt;
  state.y = state.y + state.v_y * dt;

  // Drag-free twin, same scheme: exact for constant acceleration up to rounding.
  state.vy_nodrag = state.vy_nodrag + model.g * dt;
  state.y_nodrag = state.y_nodrag + state.vy_nodrag * dt;

  state.x = state.x + state.v_x * dt;

  // Closed-form free fall y(t) = 1/2*g*t^2 + h0, v(t) = g*t, at t = ts*dt: the time of
  // the row just written, so the trace shows it one row behind the twin. Once the ground
  // is reached (decided on the value ay holds on entry) both rest at 0 for good.
  const double t = static_cast<double>(ts);
  if (state.ay <= 0.0) {
    state.av_y = 0.0;
    state.ay = 0.0;
  } else {
    state.av_y = model.g * dt * t;
    state.ay = 0.5 * model.g * t * dt * t * dt + model.h0;
  }

  // Energy relation 1/2*v^2 = g*(y - h0) at the twin's new height, falling branch. Before
  // the first bounce the twin never rises above h0, so the radicand is not negative. In
  // the step where the twin has passed below the ground but is not yet reflected, the
  // last value is kept.
  if (state.y_nodrag >= 0.0 && !state.bounced) {
    state.avyh = -std::sqrt(2.0 * model.g * (state.y_nodrag - model.h0));
  } else if (state.bounced) {
    state.avyh = 0.0;
  }
}

}  // namespace balldrop
