// SPDX-License-Identifier: MIT
// The root of an event on a step's interpolant, for every scheme that finds its events
// there: the adaptive pairs on theirs, the fixed-step schemes on the cubic Hermite one.
#pragma once

namespace balldrop {

// The root in (0, 1] of value(theta), positive at 0 and not positive at 1: the Illinois
// variant of regula falsi (the value of an end kept twice in a row halved), halving the
// bracket where the secant no longer moves into it, down to adjacent doubles. Returns the
// end of the last bracket that is not positive; 1 where the value at 1 is above 0 (an
// interpolant may round there where the step's end does not).
template <typename Value>
double interpolant_root(Value value) {
  double a = 0.0, fa = value(0.0);
  double b = 1.0, fb = value(1.0);
  if (!(fb <= 0.0)) return 1.0;
  int kept = 0;  // +1: a was replaced last, -1: b was
  for (int i = 0; i < 200 && fa > 0.0 && fb < 0.0; ++i) {
    double c = (a * fb - b * fa) / (fb - fa);
    if (!(a < c && c < b)) c = 0.5 * (a + b);
    if (!(a < c && c < b)) break;
    const double fc = value(c);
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
  return b;
}

}  // namespace balldrop
