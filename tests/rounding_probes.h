// SPDX-License-Identifier: MIT
// Probes of the compiled step for fused multiply-add: one per sum of a product in
// advance, each with operands for which rounding the product on its own and fusing it
// give different results. With p = 1 + 2^-30 and q = 1 - 2^-30, p*q = 1 - 2^-60 rounds
// to 1, so s + p*q with s = -1 is exactly 0 when each operation is rounded on its own,
// and -2^-60 when the two are fused into one rounding. Shared by the unit tests and the
// step digest program, which runs in every build, the cross builds included, where the
// compilers fuse by default.
#pragma once

#include <cmath>

#include "model_fixture.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace balldrop::rounding_probes {

struct Probe {
  const char* name;         // the sum in advance that the probe fuses
  double k, g, dt;          // the model's, the rest as make_ball_model() gives
  double v_y, y;            // the drag ball's start
  double vy_nodrag;         // the twin's start (at h0 unless it is probed)
  double y_nodrag;          //
  double x, v_x;            // the horizontal motion's start
  double SimState::*field;  // exactly 0 after one advance
};

inline const double p = 1.0 + std::ldexp(1.0, -30);
inline const double q = 1.0 - std::ldexp(1.0, -30);

// v_y after the drag kick a +- (k*a)*a*dt with a = -1 or +1 and k*dt = p*q, no gravity;
// after the gravity kick v + g*dt with g*dt = p*q; y after the drift y + v*dt with
// v*dt = p*q; the twin's kick and drift, and the horizontal drift, likewise.
inline const Probe probes[] = {
    {"drag kick, falling", p, 0.0, q, -1.0, 5.0, 0.0, 5.0, 0.0, 0.0, &SimState::v_y},
    {"drag kick, rising", p, 0.0, q, 1.0, 5.0, 0.0, 5.0, 0.0, 0.0, &SimState::v_y},
    {"gravity kick", 0.0, p, q, -1.0, 5.0, 0.0, 5.0, 0.0, 0.0, &SimState::v_y},
    {"drift", 0.0, 0.0, q, p, -1.0, 0.0, 5.0, 0.0, 0.0, &SimState::y},
    {"twin's kick", 0.0, p, q, 0.0, 5.0, -1.0, 5.0, 0.0, 0.0, &SimState::vy_nodrag},
    {"twin's drift", 0.0, 0.0, q, 0.0, 5.0, p, -1.0, 0.0, 0.0, &SimState::y_nodrag},
    {"horizontal drift", 0.0, 0.0, q, 0.0, 5.0, 0.0, 5.0, -1.0, p, &SimState::x},
};

// In the including file's own arithmetic, compiled with the simulation's usage
// requirements: p*q - 1 is exactly 0 only when the product is rounded on its own.
// volatile keeps the compiler from folding it away.
inline bool own_arithmetic_rounds_each_operation() {
  volatile double a = p, b = q, c = -1.0;
  const double x = a, y = b, z = c;
  return x * y + z == 0.0;
}

// The probed field after one advance from the probe's start.
inline double probe_result(const Probe& probe) {
  test_model::ModelFixture f;
  f.k = probe.k;
  f.g = probe.g;
  f.dt = probe.dt;
  const BallModel m = f.model();
  SimState s = initial_state(m);
  s.v_y = probe.v_y;
  s.y = probe.y;
  s.vy_nodrag = probe.vy_nodrag;
  s.y_nodrag = probe.y_nodrag;
  s.x = probe.x;
  s.v_x = probe.v_x;
  advance(s, m, 0);
  return s.*probe.field;
}

}  // namespace balldrop::rounding_probes
