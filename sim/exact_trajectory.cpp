// SPDX-License-Identifier: MIT
// The drop with quadratic drag and elastic bounces in closed form, piece by piece.
#include "sim/exact_trajectory.h"

#include <cmath>

namespace balldrop {

namespace {

// Height and velocity tau after the start of a fall from rest at height H.
ExactPoint fall(const ExactTrajectory& e, double H, double tau) {
  const double ct = e.g_abs * tau / e.v_term;
  return {H - e.v_term * e.v_term / e.g_abs * std::log(std::cosh(ct)), -e.v_term * std::tanh(ct)};
}

// Height and velocity tau after a contact with speed u.
ExactPoint rise(const ExactTrajectory& e, double u, double tau) {
  const double phi = std::atan(u / e.v_term);
  const double arg = phi - e.g_abs * tau / e.v_term;
  return {e.v_term * e.v_term / e.g_abs * std::log(std::cos(arg) / std::cos(phi)),
          e.v_term * std::tan(arg)};
}

}  // namespace

ExactTrajectory exact_trajectory(const BallModel& model, double until) {
  ExactTrajectory e{};
  e.h0 = model.h0;
  e.v_term = model.v_term;
  e.g_abs = -model.g;
  // kH with k = |g|/v_term^2: the fall from rest at H reaches the ground where
  // cosh(c tau) = exp(kH), at the speed v_term sqrt(1 - exp(-2kH)); the rise with speed u
  // stops after phi/c at the height ln(1 + (u/v_term)^2)/(2k).
  const double inv_k = e.v_term * e.v_term / e.g_abs;
  double t_start = 0.0;  // start of the current fall, from rest
  double H = e.h0;
  while (e.bounces < exact_bounce_capacity) {
    const double kH = H / inv_k;
    const double t_contact = t_start + std::acosh(std::exp(kH)) * e.v_term / e.g_abs;
    if (t_contact > until) break;
    ExactBounce& b = e.bounce[e.bounces++];
    b.t_contact = t_contact;
    b.v_contact = e.v_term * std::sqrt(-std::expm1(-2.0 * kH));
    const double ratio = b.v_contact / e.v_term;
    b.t_apex = t_contact + std::atan(ratio) * e.v_term / e.g_abs;
    b.y_apex = inv_k / 2.0 * std::log1p(ratio * ratio);
    t_start = b.t_apex;
    H = b.y_apex;
  }
  return e;
}

ExactPoint exact_at(const ExactTrajectory& e, double t) {
  int i = 0;  // bounces before t
  while (i < e.bounces && e.bounce[i].t_contact <= t) ++i;
  if (i == 0) return fall(e, e.h0, t);
  const ExactBounce& b = e.bounce[i - 1];
  if (t < b.t_apex) return rise(e, b.v_contact, t - b.t_contact);
  return fall(e, b.y_apex, t - b.t_apex);
}

}  // namespace balldrop
