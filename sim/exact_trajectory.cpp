// SPDX-License-Identifier: MIT
// The drop with quadratic drag and bounces in closed form, piece by piece.
#include "sim/exact_trajectory.h"

#include <cmath>
#include <limits>

#include "sim/bounce.h"
#include "sim/elementary.h"

namespace balldrop {

namespace {

// Above this, exp overflows a double (at 709.8) long before acosh(e^x) differs from
// x + ln 2 by a rounding (e^(-2x) is below 1e-600).
constexpr double large_argument = 700.0;
constexpr double ln_2 = 0.6931471805599453;

double acosh_exp(double x) {
  return x > large_argument ? x + ln_2 : elementary::acosh(elementary::exp(x));
}

// Which of the height and the velocity a point is asked for: the other is not evaluated.
enum class Parts { both, height, velocity };

// Height and velocity tau after the start of a fall from rest at height H.
template <Parts parts>
ExactPoint fall(const ExactTrajectory& e, double H, double tau) {
  const double x = e.g_abs * tau / e.v_term;
  if constexpr (parts == Parts::height) {
    return {H - e.v_term * e.v_term / e.g_abs * elementary::log_cosh(x), 0.0};
  } else if constexpr (parts == Parts::velocity) {
    return {0.0, -e.v_term * elementary::tanh(x)};
  } else {
    const elementary::LogCoshTanh f = elementary::log_cosh_tanh(x);
    return {H - e.v_term * e.v_term / e.g_abs * f.log_cosh, -e.v_term * f.tanh};
  }
}

// Height and velocity tau after a contact with speed u.
template <Parts parts>
ExactPoint rise(const ExactTrajectory& e, double u, double tau) {
  const double x = u / e.v_term, s = e.g_abs * tau / e.v_term;
  if constexpr (parts == Parts::height) {
    return {e.v_term * e.v_term / e.g_abs * elementary::log_ratio(x, s), 0.0};
  } else if constexpr (parts == Parts::velocity) {
    return {0.0, e.v_term * elementary::tan_minus(x, s)};
  } else {
    const elementary::LogRatioTan r = elementary::log_ratio_tan(x, s);
    return {e.v_term * e.v_term / e.g_abs * r.log_ratio, e.v_term * r.tan};
  }
}

// The bounces one after another: the fall from rest at H, starting at t_start, reaches
// the ground where cosh(c tau) = exp(kH) (k = |g|/v_term^2), at the speed
// v_term sqrt(1 - exp(-2kH)); the rise with speed u stops after phi/c at the height
// ln(1 + (u/v_term)^2)/(2k).
//
// With e < 1 the flights after the first fall shrink without end, and acosh(exp(kH))
// loses half the digits as kH goes to 0; so each of them is taken from its leaving speed
// w instead, with x = w/v_term: the rise lasts atan(x)/c, the fall from its apex
// asinh(x)/c (cosh(c tau) = sqrt(1 + x^2)), and it arrives at w/sqrt(1 + x^2). The
// elastic drop keeps the fall from H that its pins were made with.
struct BounceSequence {
  double v_term;
  double g_abs;
  double inv_k;        // 1/k = v_term^2/|g|, m
  double e;            // the coefficient of restitution
  double t_start;      // start of the current fall, from rest, s
  double H;            // its height, m
  double w = 0.0;      // e < 1: the last contact's leaving speed (0 before the first), m/s
  bool ended = false;  // e < 1: the flight after the last contact is one t cannot resolve

  ExactBounce next() {
    ExactBounce b;
    if (e < 1.0 && w > 0.0) {
      const double x = w / v_term;
      b.t_contact = t_start + elementary::asinh(x) * v_term / g_abs;
      b.v_contact = w / std::sqrt(1.0 + x * x);
    } else {
      const double kH = H / inv_k;
      b.t_contact = t_start + acosh_exp(kH) * v_term / g_abs;
      b.v_contact = v_term * std::sqrt(-elementary::expm1(-2.0 * kH));
    }
    b.v_leave = e * b.v_contact;
    const double ratio = b.v_leave / v_term;
    const double rise = elementary::atan(ratio) * v_term / g_abs;
    b.t_apex = b.t_contact + rise;
    b.y_apex = inv_k / 2.0 * elementary::log1p(ratio * ratio);
    t_start = b.t_apex;
    H = b.y_apex;
    if (e < 1.0) {
      w = b.v_leave;
      const double flight = rise + elementary::asinh(ratio) * v_term / g_abs;
      ended = !(flight >= rest_resolution(b.t_contact));
    }
    return b;
  }

  // The rest time after the last contact b: the ballistic tail of the flights after it.
  double rest_after(const ExactBounce& b) const {
    return b.t_contact + 2.0 * b.v_leave / (g_abs * (1.0 - e));
  }
};

BounceSequence bounces_of(const Ball& model) {
  const double g_abs = -model.g;
  return {model.v_term, g_abs, model.v_term * model.v_term / g_abs, model.e, 0.0, model.h0};
}

}  // namespace

int exact_contacts(const Ball& model, double until) {
  BounceSequence seq = bounces_of(model);
  int n = 0;
  while (n <= exact_contacts_max && !seq.ended && seq.next().t_contact <= until) ++n;
  return n;
}

ExactTrajectory exact_trajectory(const Ball& model, double until, ExactBounce* storage,
                                 int capacity) {
  const double inf = std::numeric_limits<double>::infinity();
  ExactTrajectory e{model.h0, model.v_term, -model.g, 0, true, storage, inf};
  BounceSequence seq = bounces_of(model);
  while (!seq.ended) {
    const ExactBounce b = seq.next();
    if (!(b.t_contact <= until)) break;
    if (e.bounces == capacity) {
      e.complete = false;
      break;
    }
    storage[e.bounces++] = b;
    if (seq.ended && seq.rest_after(b) <= until) e.t_rest = seq.rest_after(b);
  }
  return e;
}

ExactDrop::ExactDrop(const Ball& model, double until)
    : bounces_(static_cast<std::size_t>(exact_contacts(model, until))),
      trajectory_(
          exact_trajectory(model, until, bounces_.data(), static_cast<int>(bounces_.size()))) {}

namespace {

// The bounces whose contact is at or before t, by bisection (a light ball has many).
int contacts_by_bisection(const ExactTrajectory& e, double t) {
  int i = 0, past = e.bounces;
  while (i < past) {
    const int mid = i + (past - i) / 2;
    if (e.bounce[mid].t_contact <= t) {
      i = mid + 1;
    } else {
      past = mid;
    }
  }
  return i;
}

// Whether i contacts are at or before t: the contact times ascend, so this holds for the
// one count that the bisection finds.
bool is_contacts_at(const ExactTrajectory& e, double t, int i) {
  return (i == 0 || e.bounce[i - 1].t_contact <= t) &&
         (i == e.bounces || !(e.bounce[i].t_contact <= t));
}

// The point at t, after its first i contacts.
template <Parts parts>
ExactPoint point_in(const ExactTrajectory& e, double t, int i) {
  if (i == 0) return fall<parts>(e, e.h0, t);
  // At rest from the last contact on, whose flights t does not resolve.
  if (i == e.bounces && e.t_rest < std::numeric_limits<double>::infinity()) return {0.0, 0.0};
  const ExactBounce& b = e.bounce[i - 1];
  if (t < b.t_apex) return rise<parts>(e, b.v_leave, t - b.t_contact);
  return fall<parts>(e, b.y_apex, t - b.t_apex);
}

// The point at t, with t's piece the cursor's or the next where t is there, else found by
// bisection; the cursor is left at t's piece.
template <Parts parts>
ExactPoint point_at(const ExactTrajectory& e, double t, ExactCursor& cursor) {
  if (!e.complete) return {std::nan(""), std::nan("")};
  int i = cursor.contacts;
  if (!(i >= 0 && i <= e.bounces && is_contacts_at(e, t, i))) {
    if (i >= 0 && i < e.bounces && is_contacts_at(e, t, i + 1)) {
      ++i;
    } else {
      i = contacts_by_bisection(e, t);
    }
  }
  cursor.contacts = i;
  return point_in<parts>(e, t, i);
}

}  // namespace

ExactPoint exact_at(const ExactTrajectory& e, double t) {
  if (!e.complete) return {std::nan(""), std::nan("")};
  return point_in<Parts::both>(e, t, contacts_by_bisection(e, t));
}

double exact_height(const ExactTrajectory& e, double t, ExactCursor& cursor) {
  return point_at<Parts::height>(e, t, cursor).y;
}

double exact_velocity(const ExactTrajectory& e, double t, ExactCursor& cursor) {
  return point_at<Parts::velocity>(e, t, cursor).v;
}

}  // namespace balldrop
