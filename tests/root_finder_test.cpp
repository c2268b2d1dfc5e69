// SPDX-License-Identifier: MIT
// The events' root finder on functions whose roots have a closed form: the root to adjacent
// doubles, or within 1e-12 of it by its value, and the number of values it takes, against a
// reference implementation of the textbook Illinois method written here.
#include "sim/root_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace balldrop {
namespace {

// Regula falsi on [lo, hi], f(lo) > 0 > f(hi), as Dowell and Jarratt (1971) describe the
// Illinois method: each trial is the secant's zero x = (lo f(hi) - hi f(lo)) / (f(hi) -
// f(lo)), which replaces the end whose value has the sign of f(x); where the same end is
// replaced twice in a row, the value kept at the other end is halved, so that the secant
// does not creep up to the root from one side. With halve false it is plain regula falsi.
// Under the rule: a secant's zero that is not strictly inside the bracket is replaced by
// the bracket's middle, or ends the search; the search ends at a trial whose |f| is
// within the tolerance. The number of trials, and the root the rule returns.
struct Reference {
  int trials = 0;
  double root = 0.0;
};

template <typename F>
Reference textbook_illinois(F f, double lo, double f_lo, double hi, double f_hi, RootRule rule,
                            bool halve) {
  enum class Moved { neither, lo, hi } moved = Moved::neither;
  Reference r;
  double x = hi;
  double f_x = f_hi;
  while (r.trials < rule.max_trials && f_lo > 0.0 && f_hi < 0.0) {
    if (rule.tolerance > 0.0 && std::fabs(f_x) <= rule.tolerance) break;
    x = (lo * f_hi - hi * f_lo) / (f_hi - f_lo);
    if (!(lo < x && x < hi)) {
      if (!rule.bisect_stalled) break;
      x = 0.5 * (lo + hi);
      if (!(lo < x && x < hi)) break;
    }
    f_x = f(x);
    ++r.trials;
    if (f_x > 0.0) {
      if (halve && moved == Moved::lo) f_hi = f_hi / 2;
      lo = x;
      f_lo = f_x;
      moved = Moved::lo;
    } else {
      if (halve && moved == Moved::hi) f_lo = f_lo / 2;
      hi = x;
      f_hi = f_x;
      moved = Moved::hi;
    }
  }
  r.root = rule.last_trial ? x : hi;
  return r;
}

double pow8(double x) {
  const double x2 = x * x;
  const double x4 = x2 * x2;
  return x4 * x4;
}

// Each function is positive at 0 and negative at 1, with its root in closed form. On a
// concave one the secant's zero falls below the curve, so the low end moves every trial
// and plain regula falsi keeps its high end until its secant stalls; on a convex one the
// other way round.
struct RootCase {
  const char* name;
  double (*f)(double);
  double root;
  int hand_trials;       // traced by hand, or 0
  bool halving_matters;  // plain regula falsi takes more trials
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

class RootFinder : public ::testing::TestWithParam<RootCase> {};

TEST_P(RootFinder, FindsTheRootToAdjacentDoublesInTheTextbooksCount) {
  const RootCase& c = GetParam();
  int values = 0;
  const double x = interpolant_root([&](double t) {
    ++values;
    return c.f(t);
  });
  // The bracket closed on two adjacent doubles, the root at its end that is not positive.
  EXPECT_LE(c.f(x), 0.0);
  EXPECT_GT(c.f(std::nextafter(x, 0.0)), 0.0);
  EXPECT_NEAR(x, c.root, 1e-15);
  // Its two ends, then the trials.
  const Reference illinois =
      textbook_illinois(c.f, 0.0, c.f(0.0), 1.0, c.f(1.0), to_adjacent_doubles, true);
  EXPECT_EQ(values, 2 + illinois.trials);
  EXPECT_EQ(x, illinois.root);
  if (c.hand_trials > 0) {
    EXPECT_EQ(illinois.trials, c.hand_trials);
  }
  const Reference plain =
      textbook_illinois(c.f, 0.0, c.f(0.0), 1.0, c.f(1.0), to_adjacent_doubles, false);
  if (c.halving_matters) {
    EXPECT_LT(illinois.trials, plain.trials);
  }
}

TEST_P(RootFinder, Within1e12StopsAtTheFirstTrialWithinIt) {
  // The rule of the fixed-step schemes' events: the last trial returned, no halving of the
  // bracket, and no value taken once one is within 1e-12.
  const RootCase& c = GetParam();
  std::vector<double> xs, fs;
  const double x = illinois_root(
      [&](double t) {
        xs.push_back(t);
        fs.push_back(c.f(t));
        return fs.back();
      },
      0.0, c.f(0.0), 1.0, c.f(1.0), within_1e_12);
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(x, xs.back());
  EXPECT_LE(std::fabs(fs.back()), 1e-12);
  for (std::size_t i = 0; i + 1 < fs.size(); ++i) EXPECT_GT(std::fabs(fs[i]), 1e-12) << i;
  EXPECT_NEAR(x, c.root, 1e-12);
  const Reference illinois =
      textbook_illinois(c.f, 0.0, c.f(0.0), 1.0, c.f(1.0), within_1e_12, true);
  EXPECT_EQ(static_cast<int>(xs.size()), illinois.trials);
  EXPECT_EQ(x, illinois.root);
}

// 0.5 - x by hand: the first secant's zero is (0 * -0.5 - 1 * 0.5) / (-0.5 - 0.5) = 0.5
// exactly, its value 0, which ends the search. The roots of the others: x^2 = 0.6,
// x^8 = 0.3, (1 - x)^8 = 0.3.
INSTANTIATE_TEST_SUITE_P(
    Functions, RootFinder,
    ::testing::Values(RootCase{"Linear", [](double x) { return 0.5 - x; }, 0.5, 1, false},
                      RootCase{"ConcaveSquare", [](double x) { return 0.6 - x * x; },
                               std::sqrt(0.6), 0, true},
                      RootCase{"ConcaveEighthPower", [](double x) { return 0.3 - pow8(x); },
                               std::pow(0.3, 0.125), 0, true},
                      RootCase{"ConvexEighthPower", [](double x) { return pow8(1.0 - x) - 0.3; },
                               1.0 - std::pow(0.3, 0.125), 0, true}),
    [](const ::testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace balldrop
