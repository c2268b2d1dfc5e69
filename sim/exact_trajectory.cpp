// SPDX-License-Identifier: MIT
// The drop with quadratic drag and elastic bounces in closed form, piece by piece.
#include "sim/exact_trajectory.h"

#include <cmath>

namespace balldrop {

namespace {

// Above this, cosh and exp overflow a double (at 710.5) long before ln cosh x and
// acosh(e^x) differ from x - ln 2 and x + ln 2 by a rounding (e^(-2x) is below 1e-600).
constexpr double large_argument = 700.0;
constexpr double ln_2 = 0.6931471805599453;

double log_cosh(double x) { return x > large_argument ? x - ln_2 : std::log(std::cosh(x)); }

double acosh_exp(double x) { return x > large_argument ? x + ln_2 : std::acosh(std::exp(x)); }

// Height and velocity tau after the start of a fall from rest at height H.
ExactPoint fall(const ExactTrajectory& e, double H, double tau) {
  const double ct = e.g_abs * tau / e.v_term;
  return {H - e.v_term * e.v_term / e.g_abs * log_cosh(ct), -e.v_term * std::tanh(ct)};
}

// Height and velocity tau after a contact with speed u.
ExactPoint rise(const ExactTrajectory& e, double u, double tau) {
  const double phi = std::atan(u / e.v_term);
  const double arg = phi - e.g_abs * tau / e.v_term;
  return {e.v_term * e.v_term / e.g_abs * std::log(std::cos(arg) / std::cos(phi)),
          e.v_term * std::tan(arg)};
}

// The bounces one after another: the fall from rest at H, starting at t_start, reaches
// the ground where cosh(c tau) = exp(kH) (k = |g|/v_term^2), at the speed
// v_term sqrt(1 - exp(-2kH)); the rise with speed u stops after phi/c at the height
// ln(1 + (u/v_term)^2)/(2k).
struct BounceSequence {
  double v_term;
  double g_abs;
  double inv_k;    // 1/k = v_term^2/|g|, m
  double t_start;  // start of the current fall, from rest, s
  double H;        // its height, m

  ExactBounce next() {
    const double kH = H / inv_k;
    ExactBounce b;
    b.t_contact = t_start + acosh_exp(kH) * v_term / g_abs;
    b.v_contact = v_term * std::sqrt(-std::expm1(-2.0 * kH));
    const double ratio = b.v_contact / v_term;
    b.t_apex = b.t_contact + std::atan(ratio) * v_term / g_abs;
    b.y_apex = inv_k / 2.0 * std::log1p(ratio * ratio);
    t_start = b.t_apex;
    H = b.y_apex;
    return b;
  }
};

BounceSequence bounces_of(const Ball& model) {
  const double g_abs = -model.g;
  return {model.v_term, g_abs, model.v_term * model.v_term / g_abs, 0.0, model.h0};
}

}  // namespace

int exact_contacts(const Ball& model, double until) {
  BounceSequence seq = bounces_of(model);
  int n = 0;
  while (n <= exact_contacts_max && seq.next().t_contact <= until) ++n;
  return n;
}

ExactTrajectory exact_trajectory(const Ball& model, double until, ExactBounce* storage,
                                 int capacity) {
  ExactTrajectory e{model.h0, model.v_term, -model.g, 0, true, storage};
  BounceSequence seq = bounces_of(model);
  for (;;) {
    const ExactBounce b = seq.next();
    if (!(b.t_contact <= until)) break;
    if (e.bounces == capacity) {
      e.complete = false;
      break;
    }
    storage[e.bounces++] = b;
  }
  return e;
}

ExactDrop::ExactDrop(const Ball& model, double until)
    : bounces_(static_cast<std::size_t>(exact_contacts(model, until))),
      trajectory_(
          exact_trajectory(model, until, bounces_.data(), static_cast<int>(bounces_.size()))) {}

ExactPoint exact_at(const ExactTrajectory& e, double t) {
  if (!e.complete) return {std::nan(""), std::nan("")};
  // i: the bounces whose contact is at or before t, by bisection (a light ball has many).
  int i = 0, past = e.bounces;
  while (i < past) {
    const int mid = i + (past - i) / 2;
    if (e.bounce[mid].t_contact <= t) {
      i = mid + 1;
    } else {
      past = mid;
    }
  }
  if (i == 0) return fall(e, e.h0, t);
  const ExactBounce& b = e.bounce[i - 1];
  if (t < b.t_apex) return rise(e, b.v_contact, t - b.t_contact);
  return fall(e, b.y_apex, t - b.t_apex);
}

}  // namespace balldrop
