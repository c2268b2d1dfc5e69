// SPDX-License-Identifier: MIT
// The one root finder of the events, for every scheme that locates them: the contact and
// the apex as roots of an interpolant (the adaptive pairs', the dense treatment's cubic
// Hermite one) or of a fixed-step scheme's own step taken as a function of its length.
#pragma once

#include <cmath>

namespace balldrop {

// When the search stops, and what it returns.
struct RootRule {
  double tolerance;     // stop once the last trial's |value| is at most this; 0: never
  int max_trials;       // the most values it takes
  bool bisect_stalled;  // where the secant falls outside the bracket: halve it, else stop
  bool last_trial;      // return the last trial's x, else the bracket's end that is not positive
};

// On an interpolant, whose values cost little: down to adjacent doubles, the root at the
// end that is not positive, so that the event is never found before it has happened.
inline constexpr RootRule to_adjacent_doubles{0.0, 200, true, false};

// On the step of a fixed-step scheme (its contact and events treatments), where each value
// is a whole trial step at full cost: within 1e-12 m (or m/s) of the root, the last trial
// kept, and no halving. The scheme digest and the study's contact and events rows are
// pinned with this rule, so it stays as it was written for them.
inline constexpr RootRule within_1e_12{1e-12, 100, false, true};

// The root in (a, b] of value(x), given fa = value(a) > 0 and fb = value(b) <= 0: the
// Illinois variant of regula falsi, which halves the value of an end kept twice in a row,
// under the rule. It stops early where a value is 0 or the bracket no longer shrinks.
template <typename Value>
double illinois_root(Value&& value, double a, double fa, double b, double fb, RootRule rule) {
  double last = b, f_last = fb;
  int kept = 0;  // +1: a was replaced last, -1: b was
  for (int i = 0; i < rule.max_trials && fa > 0.0 && fb < 0.0; ++i) {
    if (rule.tolerance > 0.0 && !(std::fabs(f_last) > rule.tolerance)) break;
    double c = (a * fb - b * fa) / (fb - fa);
    if (!(a < c && c < b)) {
      if (!rule.bisect_stalled) break;
      c = 0.5 * (a + b);
      if (!(a < c && c < b)) break;
    }
    const double fc = value(c);
    last = c;
    f_last = fc;
    if (fc > 0.0) {
      a = c;
      fa = fc;
      if (kept == 1) fb = 0.5 * fb;
      kept = 1;
    } else {
      b = c;
      fb = fc;
      if (kept == -1) fa = 0.5 * fa;
      kept = -1;
    }
  }
  return rule.last_trial ? last : b;
}

// The root in (0, 1] of an interpolant's value(theta), positive at 0 and not positive at
// 1, to adjacent doubles. Returns 1 where the value at 1 is above 0 (an interpolant may
// round there where the step's end does not).
//
// Leaving the ground (a step that starts at height 0, rising, and comes down again within
// it, as the flights of a ball that loses energy soon do), the value at 0 is 0: the
// bracket then starts where the ball is above the ground, found by halving.
template <typename Value>
double interpolant_root(Value&& value) {
  double a = 0.0, fa = value(0.0);
  double b = 1.0, fb = value(1.0);
  if (!(fb <= 0.0)) return 1.0;
  for (int i = 0; i < 60 && !(fa > 0.0); ++i) {
    const double c = 0.5 * (a + b);
    const double fc = value(c);
    if (fc > 0.0) {
      a = c;
      fa = fc;
    } else {
      b = c;
      fb = fc;
    }
  }
  return illinois_root(value, a, fa, b, fb, to_adjacent_doubles);
}

}  // namespace balldrop
