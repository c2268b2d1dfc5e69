// SPDX-License-Identifier: MIT
// The adaptive schemes: their coefficients' order conditions, each pair's order and its
// interpolant's with the controller off, the error against the tolerance with it on, the
// events found on the interpolants, and bounces exact under constant acceleration.
#include "sim/adaptive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"
#include "sim/rk_pairs.h"
#include "sim/scheme_run.h"
#include "study/ladders.h"

namespace balldrop {
namespace {

// The quadrature conditions sum_i b_i c_i^(q-1) = 1/q up to the order, the rows' sums
// sum_j a_ij = c_i, and the error weights' sum 0: a digit mistyped in a table breaks one.
template <typename T>
void expect_order_conditions(int solution_row, int stages, const double* error_weights) {
  for (int i = 1; i < T::stages; ++i) {
    double sum = 0.0;
    for (int j = 0; j < i; ++j) sum += T::a[i][j];
    EXPECT_NEAR(sum, T::c[i], 1e-14) << "row " << i;
  }
  for (int q = 1; q <= T::order; ++q) {
    double sum = 0.0;
    for (int i = 0; i < stages; ++i) sum += T::a[solution_row][i] * std::pow(T::c[i], q - 1);
    EXPECT_NEAR(sum, 1.0 / q, 1e-14) << "order " << q;
  }
  double e = 0.0;
  for (int i = 0; i < T::stages; ++i) e += error_weights[i];
  EXPECT_NEAR(e, 0.0, 1e-14);
}

TEST(AdaptivePairs, CoefficientsMeetTheirOrderConditions) {
  expect_order_conditions<Dopri5Table>(6, 6, Dopri5Table::e);
  double e5[13] = {};
  for (int i = 0; i < 12; ++i) e5[i] = Dop853Table::e5[i];
  expect_order_conditions<Dop853Table>(12, 12, e5);
  // The interpolants' extra stages of DOP853 are consistent too.
  for (int i = Dop853Table::stages; i < Dop853Table::dense_stages; ++i) {
    double sum = 0.0;
    for (int j = 0; j < i; ++j) sum += Dop853Table::a[i][j];
    EXPECT_NEAR(sum, Dop853Table::c[i], 1e-14) << "row " << i;
  }
  // The interpolant of Dormand-Prince ends at the solution: sum_m p[i][m] = b_i.
  for (int i = 0; i < Dopri5Table::stages; ++i) {
    double sum = 0.0;
    for (int m = 0; m < 4; ++m) sum += Dopri5Table::p[i][m];
    EXPECT_NEAR(sum, i < 6 ? Dopri5Table::a[6][i] : 0.0, 1e-14) << "stage " << i;
  }
}

struct PairCase {
  Pair pair;
  int order;        // of the solution
  int dense_order;  // of the interpolant
  double coarse;    // the coarsest of three halved fixed steps, s
};

class Adaptive : public ::testing::TestWithParam<PairCase> {
 protected:
  static void SetUpTestSuite() {
    exact_ = new ExactDrop(make_ball_model(), make_ball_model().duration);
  }
  static void TearDownTestSuite() { delete exact_; }
  static const ExactTrajectory& exact() { return exact_->trajectory(); }
  static ExactDrop* exact_;
};
ExactDrop* Adaptive::exact_ = nullptr;

// A tolerance no step misses: the controller accepts every step it is given.
constexpr Tolerance any_step{1.0, 1e6};

// The error at 40 s (before the first contact, falling: no event) after fixed steps of h.
double fixed_step_error(Pair pair, double h) {
  const BallModel model = make_ball_model();
  AdaptiveRun run = adaptive_start(pair, any_step, model, 0.0, drop_start(model));
  while (run.t < early_time) {
    run.h = h;
    EXPECT_EQ(adaptive_advance(run, model, early_time), Event::none);
  }
  EXPECT_EQ(run.rejected, 0);
  ExactBounce b[study_exact_capacity];
  const ExactTrajectory e = exact_trajectory(model, early_time, b, study_exact_capacity);
  return run.s.y - exact_at(e, early_time).y;
}

TEST_P(Adaptive, FixedStepsShowThePairsOrder) {
  // The drop's velocity obeys a scalar autonomous equation, for which some of a pair's
  // error terms cancel: before the errors reach the exact trajectory's rounding (a few
  // 1e-12 m), Dormand-Prince shows 5.9 and 5.8 from 4 s to 1 s, falling towards 5, and
  // DOP853 7.1 from 8 s to 2 s, its h^8 term not yet leading. So each observed order lies
  // within [order - 1, order + 1]: a table with a wrong digit loses whole orders.
  const double h = GetParam().coarse;
  const double e1 = fixed_step_error(GetParam().pair, h);
  const double e2 = fixed_step_error(GetParam().pair, h / 2);
  const double e3 = fixed_step_error(GetParam().pair, h / 4);
  EXPECT_GT(std::fabs(e3), 3e-11);
  EXPECT_NEAR(observed_order(e1, e2), GetParam().order, 1.0);
  EXPECT_NEAR(observed_order(e2, e3), GetParam().order, 1.0);
}

// The interpolant's error at the middle of one step of h from the exact state at 10 s.
double interpolant_error(Pair pair, double h, const ExactTrajectory& exact) {
  const BallModel model = make_ball_model();
  const double t0 = 10.0;
  const ExactPoint p = exact_at(exact, t0);
  AdaptiveRun run = adaptive_start(pair, any_step, model, t0, DropState{p.y, p.v, 0.0, 0});
  run.h = h;
  adaptive_advance(run, model, model.duration);
  return adaptive_at(run, model, t0 + 0.5 * h).y - exact_at(exact, t0 + 0.5 * h).y;
}

TEST_P(Adaptive, TheInterpolantHasItsOrder) {
  // One step's interpolant errs by O(h^(p+1)) where it is of order p: the local error.
  const double h = GetParam().coarse;
  const double e1 = interpolant_error(GetParam().pair, h, exact());
  const double e2 = interpolant_error(GetParam().pair, h / 2, exact());
  EXPECT_GT(std::fabs(e2), 1e-9);
  EXPECT_NEAR(observed_order(e1, e2) - 1, GetParam().dense_order, 0.5);
}

// Both ways of starting again after an event.
constexpr Restart restarts[] = {Restart::fresh, Restart::carry};

TEST_P(Adaptive, TheErrorFollowsTheTolerance) {
  // Over whole decades, the error at 150 s within a tenth of atol + rtol max|y| (with
  // rtol = atol the rtol term leads: y reaches 10^4 m), and five decades tighter it is at
  // least a hundred times smaller: not monotone decade by decade, but falling. The
  // carried step, longer after each event than a fresh start's, within a quarter (dopri5
  // at 1e-4: 0.17 of it).
  const BallModel model = make_ball_model();
  for (const Restart restart : restarts) {
    SCOPED_TRACE(restart_name(restart));
    const double share = restart == Restart::fresh ? 0.1 : 0.25;
    std::vector<double> errors;
    for (int d = 4; d <= 13; ++d) {
      const double tol = std::pow(10.0, -d);
      double y_150 = std::nan("");
      run_adaptive(
          GetParam().pair, Tolerance{tol, tol}, restart, model, model.duration, SampleTimes{},
          [&](int, const SchemeSample& s) {
            if (s.t == model.duration) y_150 = s.y;
          },
          [](int, const SchemeSample&) {}, [](Event, double) {});
      const double err = y_150 - exact_at(exact(), model.duration).y;
      EXPECT_LT(std::fabs(err), share * (tol + tol * model.h0)) << "tolerance " << tol;
      errors.push_back(std::fabs(err));
    }
    for (std::size_t i = 5; i < errors.size(); ++i) {
      EXPECT_LT(errors[i], errors[i - 5] / 100) << "tolerance 1e-" << i + 4;
    }
  }
}

TEST(AdaptivePairs, HoldTheHeightAt150sWithin1e11FromTheirRung) {
  // On the ladder rtol = atol = 10^(-3 - j/4), every rung from the pair's on, down to
  // 1e-14, holds the height at 150 s within 1e-11 m of the exact drop (itself within
  // 1.3e-13 m of the closed form in 60 digits, tools/exact_reference.py), with either
  // restart: DOP853 from 1e-13, its state at an event from its step re-taken where its
  // interpolant may be off (from its interpolant alone 1.4e-11 m off at 1e-13, started
  // afresh); dopri5 from 10^-13.75, its own error in flight. The rungs as written, so that
  // no pow enters.
  const double rungs[] = {1e-13, 5.6234132519034906e-14, 3.1622776601683796e-14,
                          1.7782794100389227e-14, 1e-14};
  const struct {
    Pair pair;
    int from;  // the first of rungs that holds it
  } cases[] = {{Pair::dop853, 0}, {Pair::dopri5, 3}};
  const BallModel model = make_ball_model();
  const ExactDrop exact(model, model.duration);
  const double exact_y = exact_at(exact.trajectory(), model.duration).y;
  for (const auto& c : cases) {
    for (const Restart restart : restarts) {
      for (int i = c.from; i < 5; ++i) {
        double y_150 = std::nan("");
        run_adaptive(
            c.pair, Tolerance{rungs[i], rungs[i]}, restart, model, model.duration, SampleTimes{},
            [&](int, const SchemeSample& s) {
              if (s.t == model.duration) y_150 = s.y;
            },
            [](int, const SchemeSample&) {}, [](Event, double) {});
        EXPECT_LT(std::fabs(y_150 - exact_y), 1e-11)
            << scheme_name(scheme_of(c.pair)) << " " << restart_name(restart) << " at " << rungs[i];
      }
    }
  }
}

TEST_P(Adaptive, EventsFallOnTheExactOnes) {
  // At the tightest tolerance the first contact and the first apex within 1e-12 s of the
  // exact ones, the later ones (the errors carried over the bounces) within 1e-11 s.
  const BallModel model = make_ball_model();
  for (const Restart restart : restarts) {
    SCOPED_TRACE(restart_name(restart));
    AdaptiveRun run = adaptive_start(GetParam().pair, Tolerance{1e-13, 1e-13}, model, 0.0,
                                     drop_start(model), restart);
    std::vector<double> contacts, apexes;
    while (run.t < model.duration) {
      const Event e = adaptive_advance(run, model, model.duration);
      if (e == Event::contact) {
        contacts.push_back(run.t);
        EXPECT_EQ(run.s.y, 0.0);
        EXPECT_GT(run.s.v, 0.0);
      }
      if (e == Event::apex) {
        apexes.push_back(run.t);
        EXPECT_EQ(run.s.v, 0.0);
      }
    }
    ASSERT_EQ(contacts.size(), 4u);
    ASSERT_EQ(apexes.size(), 4u);
    for (std::size_t i = 0; i < contacts.size(); ++i) {
      EXPECT_NEAR(contacts[i], exact().bounce[i].t_contact, i == 0 ? 1e-12 : 1e-11) << i;
    }
    for (std::size_t i = 0; i < apexes.size(); ++i) {
      EXPECT_NEAR(apexes[i], exact().bounce[i].t_apex, i == 0 ? 1e-12 : 1e-11) << i;
    }
  }
}

TEST_P(Adaptive, BouncesAreExactUpToRoundingUnderConstantAcceleration) {
  // No drag, g = -2 m/s^2 from rest at 1 m: y = 1 - t^2 to the contact at 1 s, then
  // 1 - (t - 2)^2, the apex at 2 s, the contact at 3 s. Every pair and interpolant holds
  // a parabola exactly, so the events and the states are exact up to rounding.
  test_model::ModelFixture f;
  f.h0 = 1.0;
  f.g = -2.0;
  f.k = 0.0;
  f.m = 1.0;
  f.duration = 3.5;
  const BallModel b = f.model();
  for (const Restart restart : restarts) {
    SCOPED_TRACE(restart_name(restart));
    AdaptiveRun run =
        adaptive_start(GetParam().pair, Tolerance{1e-6, 1e-6}, b, 0.0, drop_start(b), restart);
    std::vector<double> events;
    int contacts = 0;
    while (run.t < b.duration) {
      const Event e = adaptive_advance(run, b, b.duration);
      if (e != Event::none) events.push_back(run.t);
      if (e == Event::contact) ++contacts;
      // The time since the last contact's parabola's apex.
      const double s = run.t - 2.0 * contacts;
      EXPECT_NEAR(run.s.y, 1.0 - s * s, 1e-13) << "t " << run.t;
      EXPECT_NEAR(run.s.v, -2.0 * s, 1e-13) << "t " << run.t;
    }
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NEAR(events[0], 1.0, 1e-14);
    EXPECT_NEAR(events[1], 2.0, 1e-14);
    EXPECT_NEAR(events[2], 3.0, 1e-14);
  }
}

TEST_P(Adaptive, CountsEveryEvaluation) {
  // Dormand-Prince evaluates 6 new stages a trial, DOP853 12 (the last the derivative at
  // the solution, the next step's first), DOP853's interpolant 3 more and each step it
  // re-takes up to an event 12; the start 2 (the first stage and the first step's rule),
  // each fresh start after an event 2 too, each carried one 1 (the first stage).
  const BallModel model = make_ball_model();
  for (const Restart restart : restarts) {
    SCOPED_TRACE(restart_name(restart));
    long events = 0, dense = 0;
    AdaptiveRun run = adaptive_start(GetParam().pair, Tolerance{1e-8, 1e-8}, model, 0.0,
                                     drop_start(model), restart);
    while (run.t < model.duration) {
      if (adaptive_advance(run, model, model.duration) != Event::none) {
        ++events;
        ++dense;
      }
    }
    const long per_trial = GetParam().pair == Pair::dopri5 ? 6 : 12;
    const long per_dense = GetParam().pair == Pair::dopri5 ? 0 : 3;
    const long per_restart = restart == Restart::fresh ? 2 : 1;
    EXPECT_EQ(run.s.evaluations, 2 + per_restart * events +
                                     per_trial * (run.accepted + run.rejected + run.retaken) +
                                     per_dense * dense);
  }
}

TEST_P(Adaptive, CarriesTheEventsStepAtMostTheDragFreeTimeToTheNextEvent) {
  // After a contact at w the rise takes at most w/|g| (the drag only shortens it), after
  // an apex at y the fall at least sqrt(2y/|g|) (the drag only lengthens it). The program's
  // drop: its steps are seconds long, its first rise 14 s, each fall at least 9 s, so the
  // carried step is the event's own; a ball from 0.5 m at e = 0.5 whose contacts pile up
  // has flights far shorter than the step that found the first contact, so the bound cuts it.
  test_model::ModelFixture pile;
  pile.h0 = 0.5;
  pile.duration = 1.0;
  pile.e = 0.5;
  for (const BallModel& model : {make_ball_model(), pile.model()}) {
    const double g_abs = -model.g;
    AdaptiveRun run = adaptive_start(GetParam().pair, Tolerance{1e-9, 1e-9}, model, 0.0,
                                     drop_start(model), Restart::carry);
    int carried = 0, cut = 0;
    while (run.t < model.duration && !run.resting) {
      const Event e = adaptive_advance(run, model, model.duration);
      if (e == Event::none || run.resting) continue;
      const double next = e == Event::contact ? run.s.v / g_abs : std::sqrt(2.0 * run.s.y / g_abs);
      // At e < 1 never below 100 eps t, a flight the run could still start (sim/adaptive.h).
      const double least = 100.0 * std::numeric_limits<double>::epsilon() * run.t;
      const double h = std::min(run.h_step, next);
      EXPECT_EQ(run.h, model.e < 1.0 ? std::max(h, least) : h) << "t " << run.t;
      ++(run.h == run.h_step ? carried : cut);
    }
    EXPECT_GT(carried + cut, 0);
    if (model.e == 1.0) {
      EXPECT_EQ(cut, 0);
    } else {
      EXPECT_GT(cut, 0);
    }
  }
}

TEST_P(Adaptive, GivesUpWhereTheStepIsBelowWhatTCanResolve) {
  // At t = 1e16 s the doubles are 2 s apart: the first step, a fraction of a second,
  // cannot move t as it says. The run stops and says so, it does not step on.
  const BallModel model = make_ball_model();
  const double t = 1e16;
  AdaptiveRun run = adaptive_start(GetParam().pair, Tolerance{1e-9, 1e-9}, model, t,
                                   DropState{model.h0, 0.0, 0.0, 0});
  ASSERT_LT(run.h, 10.0 * std::numeric_limits<double>::epsilon() * t);
  EXPECT_EQ(adaptive_advance(run, model, t + 1e3), Event::none);
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.t, t);
  EXPECT_EQ(run.accepted + run.rejected, 0);
}

TEST_P(Adaptive, TheFixedStepDriverRefusesIt) {
  // Handed to run_scheme, a pair has no dt to step: no rows, and the run says it failed,
  // where it would otherwise fall through to the program's leapfrog.
  int rows = 0;
  const RunTotals totals =
      run_scheme(scheme_of(GetParam().pair), BounceTreatment::dense, make_ball_model(), 10,
                 [&](int, const SchemeSample&) { ++rows; });
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(totals.failed);
}

TEST_P(Adaptive, NumbersItsRowsInOrder) {
  // Every accepted step's end and every event is a step row, numbered 0, 1, 2, ... as told;
  // the sample rows every 0.5 s over 150 s are n = 0 .. 300 at t = n * 0.5.
  const BallModel model = make_ball_model();
  SampleTimes samples;
  samples.every = 0.5;
  int steps = 0, rows = 0;
  const RunTotals totals = run_adaptive(
      GetParam().pair, Tolerance{1e-6, 1e-6}, Restart::fresh, model, model.duration, samples,
      [&](int n, const SchemeSample&) { EXPECT_EQ(n, steps++); },
      [&](int n, const SchemeSample& s) {
        EXPECT_EQ(n, rows++);
        EXPECT_EQ(s.t, n * 0.5) << n;
      },
      [](Event, double) {});
  EXPECT_FALSE(totals.failed);
  EXPECT_EQ(rows, 301);
  // The start, then a row for each accepted step (a step cut at an event among them).
  EXPECT_EQ(steps, 1 + totals.accepted);
}

INSTANTIATE_TEST_SUITE_P(Pairs, Adaptive,
                         ::testing::Values(PairCase{Pair::dopri5, 5, 4, 4.0},
                                           PairCase{Pair::dop853, 8, 7, 8.0}),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                           return std::string(scheme_name(scheme_of(info.param.pair)));
                         });

// The first step of a run started at a state, by the rule of Hairer, Norsett and Wanner
// (II.4), written out here: with the scale sc = atol + rtol |x0| of each component and the
// root mean square norm over (y, v),
//   d0 = |(y, v)|, d1 = |(v, a)|, h0 = 0.01 d0/d1, or 1e-6 if d0 or d1 is below 1e-5;
//   v1 = v + h0 a, a1 its acceleration: d2 = |(v1 - v, a1 - a)| / h0, the change of the
//   derivative over one Euler step of h0;
//   h1 = (0.01 / max(d1, d2))^(1/p), the exponent of the pair's controller;
//   the step min(100 h0, h1).
struct StartCase {
  const char* name;
  Pair pair;
  double root;  // p: 5 for Dormand-Prince, 8 for DOP853 (their authors' codes)
  Tolerance tol;
  double y, v;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class AdaptiveStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(AdaptiveStart, TakesTheFirstStepByHairersRule) {
  const StartCase& c = GetParam();
  const BallModel model = make_ball_model();
  auto norm = [](double p, double q) { return std::sqrt((p * p + q * q) / 2); };
  const double sign = c.v > 0 ? 1.0 : -1.0;  // rising, or falling: the drag opposes v
  auto accel = [&](double v) { return model.g - sign * model.k * v * v; };
  const double sc_y = c.tol.atol + c.tol.rtol * std::fabs(c.y);
  const double sc_v = c.tol.atol + c.tol.rtol * std::fabs(c.v);
  const double a = accel(c.v);
  const double d0 = norm(c.y / sc_y, c.v / sc_v);
  const double d1 = norm(c.v / sc_y, a / sc_v);
  const double h0 = d0 < 1e-5 || d1 < 1e-5 ? 1e-6 : 0.01 * d0 / d1;
  const double v1 = c.v + h0 * a;
  const double d2 = norm((v1 - c.v) / sc_y, (accel(v1) - a) / sc_v) / h0;
  const double h1 = std::pow(0.01 / std::max(d1, d2), 1 / c.root);
  const double h = std::min(100 * h0, h1);

  const AdaptiveRun run = adaptive_start(c.pair, c.tol, model, 20.0, DropState{c.y, c.v, 0.0, 0});
  EXPECT_NEAR(run.h, h, 1e-14 * h);
  EXPECT_EQ(run.s.evaluations, 2);  // the first stage and the Euler step's
  EXPECT_EQ(run.t, 20.0);
}

// The drop from rest at the study's loosest tolerance; starts after a contact at loose
// tolerances, where the scaled state is near the rule's 1e-5: at 50 m/s and atol 1e6,
// d0 = 50/(1e6 + 50)/sqrt(2) = 3.5e-5, above it (h0 from d0/d1); at 1 m/s and atol 1e5,
// d0 = 1/(1e5 + 1)/sqrt(2) = 7.1e-6, below it (h0 = 1e-6), while d1 = 7e-5 is above; and
// an apex at a tight tolerance.
INSTANTIATE_TEST_SUITE_P(
    States, AdaptiveStart,
    ::testing::Values(StartCase{"FromRest", Pair::dopri5, 5, {1e-3, 1e-3}, 1e4, 0.0},
                      StartCase{"FromRestDop853", Pair::dop853, 8, {1e-3, 1e-3}, 1e4, 0.0},
                      StartCase{"LooseAfterAContact", Pair::dopri5, 5, {1.0, 1e6}, 0.0, 50.0},
                      StartCase{"LooseAfterAContactDop853", Pair::dop853, 8, {1.0, 1e6}, 0.0, 50.0},
                      StartCase{"LooseAfterASlowContact", Pair::dopri5, 5, {1.0, 1e5}, 0.0, 1.0},
                      StartCase{"TightAtAnApex", Pair::dop853, 8, {1e-12, 1e-12}, 300.0, 0.0}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace balldrop
