// SPDX-License-Identifier: MIT
// The one check of a run's inputs, and its words.
#include "sim/validation.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "sim/number_text.h"

namespace balldrop {

const ParamRange& param_range(Param param) {
  for (const ParamRange& r : param_ranges) {
    if (r.param == param) return r;
  }
  return param_ranges[0];
}

namespace {

bool in_range(double v, double low, bool low_open, double high, bool high_open) {
  if (!std::isfinite(v)) return false;
  if (low_open ? !(v > low) : !(v >= low)) return false;
  return high_open ? v < high : v <= high;
}

// The refusal of value for param against the range from low to high, each end open or
// closed; a Refusal of Param::none when it lies inside.
Refusal check(Param param, double value, double low, bool low_open, double high, bool high_open) {
  Refusal refusal;
  if (in_range(value, low, low_open, high, high_open)) return refusal;
  refusal.param = param;
  refusal.value = value;
  refusal.low = low;
  refusal.low_open = low_open;
  refusal.high = high;
  refusal.high_open = high_open;
  return refusal;
}

Refusal check(Param param, double value) {
  const ParamRange& r = param_range(param);
  return check(param, value, r.low, r.low_open, r.high, r.high_open);
}

// The refusal of a derived quantity out of its bound, blamed on param.
Refusal derived_refusal(Param param, double value, Limit limit, double derived, double bound) {
  const ParamRange& r = param_range(param);
  Refusal refusal;
  refusal.param = param;
  refusal.value = value;
  refusal.limit = limit;
  refusal.low = r.low;
  refusal.low_open = r.low_open;
  refusal.high = r.high;
  refusal.high_open = r.high_open;
  refusal.derived = derived;
  refusal.bound = bound;
  return refusal;
}

// The ball's quantities that the drag law and the exact trajectory divide by: each a
// normal positive double (a subnormal mass or area loses its digits, a zero divides).
bool normal_positive(double x) { return std::isfinite(x) && x >= DBL_MIN; }

// The drag length 1/k above its bound. k is proportional to c_w and rho_air, to 1/r
// (A/m goes as r^2/r^3) and to 1/rho_ball, so each of them alone can bring 1/k to the
// bound: the refusal names the first, in that order, whose mending value lies in its own
// range, with the range that mends it.
Refusal drag_length_refusal(const BallParams& p, double k) {
  const double length = 1.0 / k;
  const double factor = k * drag_length_max;  // below 1: k must grow by 1/factor
  const struct {
    Param param;
    bool grows;  // k grows with it
  } inputs[] = {
      {Param::c_w, true}, {Param::rho_air, true}, {Param::r, false}, {Param::rho_ball, false}};
  for (const auto& in : inputs) {
    const ParamRange& range = param_range(in.param);
    const double value = p.*range.field;
    Refusal refusal = derived_refusal(in.param, value, Limit::drag_length, length, drag_length_max);
    if (in.grows) {
      const double least = value / factor;
      if (!(least <= range.high)) continue;
      refusal.low = least;
      refusal.low_open = false;
      refusal.high = range.high;
      refusal.high_open = range.high_open;
    } else {
      const double most = value * factor;
      if (!(most > range.low)) continue;
      refusal.low = range.low;
      refusal.low_open = range.low_open;
      refusal.high = most;
      refusal.high_open = false;
    }
    return refusal;
  }
  // Not reached for inputs in their ranges: a smaller radius always mends it.
  return derived_refusal(Param::r, p.r, Limit::drag_length, length, drag_length_max);
}

}  // namespace

Refusal check_params(const BallParams& p) {
  for (const ParamRange& range : param_ranges) {
    if (!range.field) continue;
    const Refusal refusal = check(range.param, p.*range.field);
    if (refusal.param != Param::none) return refusal;
  }
  const Ball ball = derive_ball(p);
  if (!normal_positive(ball.A)) {
    return derived_refusal(Param::r, p.r, Limit::area, ball.A, DBL_MIN);
  }
  if (!normal_positive(ball.m)) {
    // m = 4/3 pi r^3 rho_ball: the radius to blame while the density is ordinary.
    const Param blamed = p.rho_ball >= 1.0 ? Param::r : Param::rho_ball;
    return derived_refusal(blamed, p.*param_range(blamed).field, Limit::mass, ball.m, DBL_MIN);
  }
  if (!normal_positive(ball.k)) {
    // k = rho_air/2 c_w A / m overflows for a ball far too small for the air it is in.
    return derived_refusal(Param::r, p.r, Limit::drag_factor, ball.k, DBL_MAX);
  }
  if (!(1.0 / ball.k <= drag_length_max)) return drag_length_refusal(p, ball.k);
  if (!normal_positive(ball.v_term)) {
    return derived_refusal(Param::g, p.g, Limit::terminal_speed, ball.v_term, DBL_MIN);
  }
  return Refusal{};
}

Refusal check_duration(const BallParams& params, double duration) {
  Refusal refusal = check(Param::duration, duration);
  if (refusal.param != Param::none) return refusal;
  const Ball ball = derive_ball(params);
  const int contacts = exact_contacts(ball, duration);
  if (contacts > exact_contacts_max) {
    refusal =
        derived_refusal(Param::duration, duration, Limit::contacts, contacts, exact_contacts_max);
  }
  return refusal;
}

namespace {

// dt or every against the duration: above 0, at most the duration, at most
// grid_steps_max steps or rows in it.
Refusal check_spacing(Param param, double spacing, double duration, Limit limit) {
  const ParamRange& range = param_range(param);
  Refusal refusal = check(param, spacing, range.low, range.low_open, duration, false);
  if (refusal.param != Param::none) return refusal;
  const double count = grid_steps(duration, spacing);
  if (count > grid_steps_max) {
    refusal = derived_refusal(param, spacing, limit, count, grid_steps_max);
    refusal.low = duration / grid_steps_max;
    refusal.low_open = false;
    refusal.high = duration;
    refusal.high_open = false;
  }
  return refusal;
}

}  // namespace

Refusal check_step(double dt, double duration) {
  return check_spacing(Param::dt, dt, duration, Limit::steps);
}

Refusal check_every(double every, double duration) {
  return check_spacing(Param::every, every, duration, Limit::rows);
}

Refusal check_tolerance(double rtol, double atol) {
  const Refusal refusal = check(Param::rtol, rtol);
  if (refusal.param != Param::none) return refusal;
  return check(Param::atol, atol);
}

Refusal check_times(const double* times, long count, double until, bool ascending) {
  for (long i = 0; i < count; ++i) {
    Refusal refusal = check(Param::t, times[i], 0.0, false, until, false);
    if (refusal.param != Param::none) return refusal;
    if (ascending && i > 0 && times[i] < times[i - 1]) {
      refusal = derived_refusal(Param::t, times[i], Limit::ascending, times[i - 1], 0.0);
      return refusal;
    }
  }
  return Refusal{};
}

Refusal check_run(const BallParams& params, const TimeGrid& grid) {
  Refusal refusal = check_params(params);
  if (refusal.param == Param::none) refusal = check(Param::duration, grid.duration);
  if (refusal.param == Param::none) refusal = check_step(grid.dt, grid.duration);
  if (refusal.param == Param::none) refusal = check_duration(params, grid.duration);
  return refusal;
}

std::string param_spelled(Param param, Spelling spelling) {
  const ParamRange& range = param_range(param);
  return spelling == Spelling::option ? std::string("--") + range.option : range.name;
}

std::string shown_text(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\t') {
      line += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      line += hex;
    } else {
      line += c;
    }
  }
  return line.size() <= 40 ? line : line.substr(0, 37) + "...";
}

namespace {

// A range as words: "above 0 and at most 1000000 m".
std::string range_words(const Refusal& r, const ParamRange& range) {
  std::string s = (r.low_open ? "above " : "at least ") + number_text(r.low) +
                  (r.high_open ? " and below " : " and at most ") + number_text(r.high);
  if (*range.unit) s += std::string(" ") + range.unit;
  return s;
}

}  // namespace

std::string refusal_text(const Refusal& r, Spelling spelling, const std::string& given) {
  const ParamRange& range = param_range(r.param);
  const std::string value = given.empty() ? number_text(r.value) : shown_text(given);
  const std::string head = param_spelled(r.param, spelling) + ": " + value;
  const std::string duration = param_spelled(Param::duration, spelling);
  switch (r.limit) {
    case Limit::range:
      if (r.param == Param::t) {
        if (std::isnan(r.value)) return head + " is not a time";
        if (!std::isfinite(r.value)) return head + " is not a finite time";
        return head + (r.value < r.low ? " is before 0" : " is after the duration (") +
               (r.value < r.low ? "" : number_text(r.high) + " s)");
      }
      if (r.param == Param::dt || r.param == Param::every) {
        return head + " is not " + range.what + " above " + number_text(r.low) +
               " and at most the duration (" + number_text(r.high) + " s)";
      }
      return head + " is not " + range.what + " " + range_words(r, range);
    case Limit::steps:
    case Limit::rows:
      return head + " s makes more than " + number_text(r.bound) +
             (r.limit == Limit::steps ? " steps" : " rows") + " in the duration (" +
             number_text(r.high) + " s): at least " + number_text(r.low) + " s";
    case Limit::contacts:
      return head + " s holds more than " + number_text(r.bound) +
             " ground contacts of the exact drop of this ball: a shorter " + duration +
             " or a heavier ball";
    case Limit::drag_length:
      return head + " is not " + range.what + " " + range_words(r, range) +
             (r.low_open ? " (above it" : " (below it") +
             ", this ball in this air has a drag length v_term^2/|g| above " +
             number_text(r.bound) + " m, where the exact trajectory loses its accuracy)";
    case Limit::area:
      return head + " m makes the cross-section pi r^2 " + shortest_text(r.derived) +
             " m^2, below the least normal double " + shortest_text(r.bound) + ": a larger radius";
    case Limit::mass:
      return head + " makes the mass 4/3 pi r^3 rho_ball " + shortest_text(r.derived) +
             " kg, below the least normal double " + shortest_text(r.bound) +
             ": a larger radius or density of the ball";
    case Limit::drag_factor:
      return head + " m makes the drag factor (rho_air/2) c_w A / m " + shortest_text(r.derived) +
             " 1/m, not a finite double: a larger radius or density of the ball, or thinner air";
    case Limit::ascending:
      return head + " s comes before the time before it (" + number_text(r.derived) +
             " s): the times must ascend";
    case Limit::elastic_scheme:
      return head +
             " is below 1, and leapfrog, the program's own scheme, bounces elastically: "
             "another " +
             (spelling == Spelling::option ? std::string("--scheme") : std::string("scheme")) +
             ", or " + param_spelled(r.param, spelling) + " 1";
    case Limit::terminal_speed:
      return head + " makes the terminal speed sqrt(|g|/k) " + shortest_text(r.derived) +
             " m/s, below the least normal double " + shortest_text(r.bound) +
             ": a stronger gravitational acceleration";
  }
  return head;
}

}  // namespace balldrop
