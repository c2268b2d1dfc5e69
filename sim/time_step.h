// SPDX-License-Identifier: MIT
// The state of the drop and the leapfrog step that advances it.
#pragma once

#include "sim/ball_model.h"

namespace balldrop {

// The program's steps: its model's duration of 150 s at dt = 0.005 s (a test holds the
// two together).
inline constexpr int step_count = 30000;

// Three vertical descriptions of the same drop, side by side, and a uniform horizontal
// motion. Leapfrog: heights live at whole steps t_n = n*dt, integrated velocities at half
// steps t_{n-1/2}. Reference values prefixed a are computed without integration.
struct SimState {
  double y;          // height of the ball with drag, m
  double v_y;        // its vertical velocity at the half step behind y, m/s
  double y_nodrag;   // height of the drag-free twin, m
  double vy_nodrag;  // its vertical velocity at the half step behind y_nodrag, m/s
  bool bounced;      // the twin has been reflected at the ground at least once
  double x;          // horizontal position, m
  double v_x;        // horizontal velocity, m/s; constant
  double ay;         // closed-form drag-free height from rest at h0, m (one step behind)
  double av_y;       // closed-form drag-free velocity, m/s (one step behind)
  double avyh;       // drag-free speed from the energy relation at the twin's height, m/s
  double KE;         // kinetic energy of the ball with drag in the current step, J
  double PE;         // potential energy of the ball with drag in the current step, J
  double E_tot;      // KE + PE of the current step, J
};

// The simulated time of step ts: the step index converted to double, then times dt.
inline double step_time(int ts, const BallModel& model) {
  return static_cast<double>(ts) * model.dt;
}

// Whether row ts shows a trajectory rising: its half-step velocity v upward, in a row
// after row 0 (whose velocity is the back half-step's +|g|*dt/2). The first such row is
// the row of its first ground contact, where the mirror turned the velocity around: for
// the ball with drag, for the twin with vy_nodrag, and in the printed trace alike.
inline bool rising_after_start(int ts, double v) { return ts > 0 && v > 0.0; }
inline bool rising_after_start(int ts, const SimState& s) { return rising_after_start(ts, s.v_y); }

// The state at rest at h0, before the back half-step.
SimState initial_state(const BallModel& model);

// Moves both integrated velocities from t_0 back to t_{-1/2}, as a drop from rest at
// time 0 requires: v = 0 - 1/2*g*dt.
void start_leapfrog(SimState& state, const BallModel& model);

// KE, PE and E_tot of the ball with drag, from the height at t_n and the velocity at
// t_{n-1/2}, before any reflection.
void compute_energies(SimState& state, const BallModel& model);

// Elastic bounce: a trajectory at or below the ground is mirrored (height and velocity).
void reflect_at_ground(SimState& state);

// One leapfrog step after the outputs of step ts were written: velocities from t_{n-1/2}
// to t_{n+1/2}, heights from t_n to t_{n+1}; the closed form is evaluated at t_n.
void advance(SimState& state, const BallModel& model, int ts);

// The whole drop over the given number of steps (the program runs step_count): the back
// half-step, then for each step ts from 0 below steps the energies (taken before the
// reflection, so PE is zero or negative in a reflection row), the reflection,
// output(ts, state) and the advance. output sees the state of step ts after its
// reflection and before its advance: heights at ts*dt, velocities half a step behind. It
// is the caller's; this function does no I/O and allocates nothing.
template <typename StepOutput>
void simulate(SimState& state, const BallModel& model, int steps, StepOutput&& output) {
  start_leapfrog(state, model);
  for (int ts = 0; ts < steps; ++ts) {
    compute_energies(state, model);
    reflect_at_ground(state);
    output(ts, static_cast<const SimState&>(state));
    advance(state, model, ts);
  }
}

}  // namespace balldrop
