// SPDX-License-Identifier: MIT
// The schemes: the orders each scheme shows with each bounce treatment, exact bounces
// under constant acceleration, the evaluations they count, and the energy budget at the
// right time levels.
#include "sim/schemes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <ostream>
#include <type_traits>
#include <vector>

#include "model_fixture.h"
#include "sim/ball_model.h"
#include "sim/energy.h"
#include "sim/exact_trajectory.h"
#include "sim/one_run.h"
#include "sim/scheme_run.h"
#include "sim/time_step.h"
#include "study/convergence_study.h"
#include "study/restitution_study.h"
#include "study/schemes_study.h"

namespace balldrop {
namespace {

// A ladder of the study, with the order its scheme has where the drop is smooth (from
// the names table), and whether its treatment lets the scheme keep it after bounces: the
// mirror never does (each bounce leaves an error of order dt); the located contact does
// up to second order, beyond which the apex matters too (k v|v| has no second derivative
// at v = 0); the located events always do.
struct OrderCase {
  Scheme scheme;
  BounceTreatment treatment;
  double order;
  double tolerance;
  bool keeps_order_at_150;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << scheme_name(c.scheme) << ' ' << treatment_name(c.treatment);
}

std::vector<OrderCase> order_cases() {
  std::vector<OrderCase> cases;
  for (const SchemeLadder& l : scheme_ladders) {
    // A tolerance ladder has no halved step (adaptive_test.cpp measures those schemes).
    if (adaptive_scheme(l.scheme)) continue;
    const int order = scheme_order(l.scheme);
    const bool located =
        l.treatment == BounceTreatment::events || l.treatment == BounceTreatment::dense;
    const bool keeps = located || (l.treatment == BounceTreatment::contact && order <= 2);
    // The dense treatment's cubic interpolant errs at an event by O(dt^4) too, beside RK4's
    // own error of that order and of the other sign: their sum shows the order within 0.5.
    const double tolerance = order <= 2 ? 0.05 : l.treatment == BounceTreatment::dense ? 0.5 : 0.15;
    cases.push_back({l.scheme, l.treatment, static_cast<double>(order), tolerance, keeps});
  }
  return cases;
}

class Orders : public ::testing::TestWithParam<OrderCase> {
 protected:
  static void SetUpTestSuite() { schemes_study(rows_); }
  // The study's rows of the case, coarse to fine.
  std::vector<const SchemeRow*> ladder() const {
    std::vector<const SchemeRow*> out;
    for (const SchemeRow& r : rows_) {
      if (r.scheme == GetParam().scheme && r.treatment == GetParam().treatment) out.push_back(&r);
    }
    return out;
  }
  static SchemeRow rows_[schemes_rows];
};

SchemeRow Orders::rows_[schemes_rows];

TEST_P(Orders, BeforeTheFirstContactEveryTreatmentShowsTheSchemesOrder) {
  const std::vector<const SchemeRow*> rows = ladder();
  ASSERT_GE(rows.size(), 4u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->dt, rows[i - 1]->dt / 2);
    // Far above the exact trajectory's rounding (1e-12 m).
    EXPECT_GT(std::fabs(rows[i]->err_y_40), 1e-9);
    EXPECT_NEAR(observed_order(rows[i - 1]->err_y_40, rows[i]->err_y_40), GetParam().order,
                GetParam().tolerance)
        << "dt " << rows[i]->dt;
  }
}

TEST_P(Orders, AfterFourBouncesOnlyALocatedEventKeepsIt) {
  const std::vector<const SchemeRow*> rows = ladder();
  double farthest = 0.0;  // the order farthest from the scheme's
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_GT(std::fabs(rows[i]->err_y_150), 1e-9);
    const double p = observed_order(rows[i - 1]->err_y_150, rows[i]->err_y_150);
    if (GetParam().keeps_order_at_150) {
      EXPECT_NEAR(p, GetParam().order, GetParam().tolerance) << "dt " << rows[i]->dt;
    }
    farthest = std::fmax(farthest, std::fabs(p - GetParam().order));
  }
  if (!GetParam().keeps_order_at_150) {
    EXPECT_GT(farthest, 0.3);
  }
}

TEST_P(Orders, LocatedContactsFallOnTheExactOne) {
  // A located contact is the root of the scheme's own height: its error is the scheme's.
  // Mirrored, it is the time of the row after it, up to a step late.
  for (const SchemeRow* r : ladder()) {
    if (GetParam().treatment == BounceTreatment::mirror) {
      EXPECT_GE(r->err_t_contact, -r->dt) << "dt " << r->dt;
      EXPECT_LE(r->err_t_contact, 2 * r->dt) << "dt " << r->dt;
    } else {
      EXPECT_LT(std::fabs(r->err_t_contact), r->dt) << "dt " << r->dt;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Study, Orders, ::testing::ValuesIn(order_cases()),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                           return std::string(scheme_name(info.param.scheme)) + "_" +
                                  treatment_name(info.param.treatment);
                         });

TEST(Orders, TheStudyHasTheLaddersTheTableOfCasesExpects) {
  // Every scheme of the names table is in the study, with each treatment it runs with.
  int ladders = 0;
  for (const SchemeName& n : scheme_names) {
    for (const TreatmentName& t : treatment_names) {
      if (!runs_with(n.scheme, t.treatment)) continue;
      ++ladders;
      bool found = false;
      for (const SchemeLadder& l : scheme_ladders) {
        found = found || (l.scheme == n.scheme && l.treatment == t.treatment);
      }
      EXPECT_TRUE(found) << n.name << ' ' << t.name;
    }
  }
  EXPECT_EQ(ladders, static_cast<int>(std::size(scheme_ladders)));
  // The orders the names table gives, checked by hand: leapfrog and Euler 1,
  // kick-drift-kick 2, RK4 4.
  EXPECT_EQ(scheme_order(Scheme::leapfrog), 1);
  EXPECT_EQ(scheme_order(Scheme::euler), 1);
  EXPECT_EQ(scheme_order(Scheme::kdk_implicit), 2);
  EXPECT_EQ(scheme_order(Scheme::rk4), 4);
  EXPECT_EQ(scheme_order(Scheme::dopri5), 5);
  EXPECT_EQ(scheme_order(Scheme::dop853), 8);
}

// Constant acceleration, no drag: g = -2 m/s^2 from rest at 1 m, so the ball reaches the
// ground at t = 1 s with 2 m/s, inside the step from 0.8 s to 1.2 s, rises to 1 m at 2 s
// and is back at 3 s: y = 1 - (t - 2k)^2 on [2k - 1, 2k + 1] after the k-th contact. No
// contact falls on a step's end.
BallModel parabola_model() {
  test_model::ModelFixture f;
  f.h0 = 1.0;
  f.dt = 0.4;
  f.g = -2.0;
  f.k = 0.0;
  f.m = 1.0;
  return f.model();
}

double parabola(double t) {
  const double s = t < 1.0 ? t : t - 2.0 * std::floor((t + 1.0) / 2.0);
  return 1.0 - s * s;
}

struct ExactCase {
  WholeStep scheme;
  BounceTreatment treatment;
};

void PrintTo(const ExactCase& c, std::ostream* os) {
  *os << scheme_name(scheme_of(c.scheme)) << ' ' << treatment_name(c.treatment);
}

class ConstantAcceleration : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ConstantAcceleration, LocatedBouncesAreExactUpToRounding) {
  const BallModel b = parabola_model();
  DropState s = drop_start(b);
  int contacts = 0;
  for (int n = 1; n <= 15; ++n) {  // to 6 s: three contacts, two apexes
    const StepEvents ev = scheme_step(s, b, GetParam().scheme, GetParam().treatment);
    contacts += ev.contacts;
    const double t = n * b.dt;
    const double slope = t < 1.0 ? -t : 2.0 * std::floor((t + 1.0) / 2.0) - t;  // y'/2
    EXPECT_NEAR(s.y, parabola(t), 1e-12) << "t " << t;
    EXPECT_NEAR(s.v, 2.0 * slope, 1e-12) << "t " << t;
    EXPECT_EQ(s.W, 0.0);
  }
  EXPECT_EQ(contacts, 3);
}

TEST_P(ConstantAcceleration, AStepLongerThanAFlightHoldsEveryContact) {
  // One step of 3.5 s on the parabola: contacts at 1 s and 3 s, then half a second of
  // rise from 2 m/s: y = 1 - 0.5^2 = 0.75 m, v = 1 m/s.
  test_model::ModelFixture f(parabola_model());
  f.dt = 3.5;
  const BallModel b = f.model();
  DropState s = drop_start(b);
  const StepEvents ev = scheme_step(s, b, GetParam().scheme, GetParam().treatment);
  EXPECT_EQ(ev.contacts, 2);
  EXPECT_NEAR(ev.contact_after, 1.0, 1e-12);
  EXPECT_NEAR(s.y, 0.75, 1e-9);
  EXPECT_NEAR(s.v, 1.0, 1e-9);
}

// The parabola with a coefficient of restitution of 1/2: the contact at 1 s with 2 m/s
// leaves at 1 m/s, which rises to 1/4 m and is back at 2 s: y = s - s^2 with s = t - 1;
// from there at 1/2 m/s to a contact at 2.5 s. Each contact takes 1/2 m (1 - e^2) u^2:
// 1.5 J, then 0.375 J, so that the energy and what the contacts took stay 2 J.
BallModel inelastic_parabola(double dt) {
  test_model::ModelFixture f(parabola_model());
  f.e = 0.5;
  f.dt = dt;
  return f.model();
}

TEST_P(ConstantAcceleration, AnInelasticBounceLeavesAtETimesTheArrivalSpeed) {
  const BallModel b = inelastic_parabola(0.3);
  DropState s = drop_start(b);
  int contacts = 0;
  for (int n = 1; n <= 8; ++n) {  // to 2.4 s: the contacts at 1 s and 2 s
    contacts += scheme_step(s, b, GetParam().scheme, GetParam().treatment).contacts;
    const double t = n * b.dt;
    const double y = t < 1.0   ? 1.0 - t * t
                     : t < 2.0 ? (t - 1.0) - (t - 1.0) * (t - 1.0)
                               : 0.5 * (t - 2.0) - (t - 2.0) * (t - 2.0);
    const double v = t < 1.0 ? -2.0 * t : t < 2.0 ? 1.0 - 2.0 * (t - 1.0) : 0.5 - 2.0 * (t - 2.0);
    EXPECT_NEAR(s.y, y, 1e-12) << "t " << t;
    EXPECT_NEAR(s.v, v, 1e-12) << "t " << t;
    EXPECT_NEAR(s.lost, t < 1.0 ? 0.0 : t < 2.0 ? 1.5 : 1.875, 1e-11) << "t " << t;
    EXPECT_NEAR(drop_energy(s.y, s.v, b) + s.lost, 2.0, 1e-11) << "t " << t;
  }
  EXPECT_EQ(contacts, 2);
}

TEST(ConstantAcceleration, TheInelasticMirrorScalesTheDepthByE) {
  // The step to 1.2 s ends 0.44 m below the ground at -2.4 m/s: mirrored to 0.22 m and
  // 1.2 m/s, where the true ball is at 0.16 m and 0.6 m/s. The contact took
  // 1/2 (2.4^2 - 1.2^2) = 2.16 J. Without the rest rule: at steps of 0.4 s the mirror's
  // next flight of 1.2 s is one it cannot resolve, and the ball would rest there.
  const BallModel ruled = inelastic_parabola(0.4);
  const BallModel b{Ball{ruled.h0, ruled.g, ruled.r, ruled.m, ruled.A, ruled.k, ruled.v_term,
                         ruled.e, RestRule::none},
                    ruled.dt, ruled.duration};
  DropState s = drop_start(b);
  for (int n = 0; n < 3; ++n) scheme_step(s, b, WholeStep::kdk_implicit, BounceTreatment::mirror);
  EXPECT_NEAR(s.y, 0.22, 1e-12);
  EXPECT_NEAR(s.v, 1.2, 1e-12);
  EXPECT_NEAR(s.lost, 2.16, 1e-12);
}

TEST(ConstantAcceleration, TheMirrorIsNot) {
  // Mirrored at 1.2 s, the height is -(1 - 1.2^2) = 0.44 m instead of 1 - 0.8^2 = 0.36 m.
  const BallModel b = parabola_model();
  DropState s = drop_start(b);
  StepEvents ev{};
  for (int n = 0; n < 3; ++n)
    ev = scheme_step(s, b, WholeStep::kdk_implicit, BounceTreatment::mirror);
  // The mirror knows only that the step crossed the ground: its contact is the step's end.
  EXPECT_EQ(ev.contacts, 1);
  EXPECT_EQ(ev.contact_after, b.dt);
  EXPECT_NEAR(s.y, 0.44, 1e-12);
  EXPECT_NEAR(parabola(1.2), 0.36, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ConstantAcceleration,
    ::testing::Values(ExactCase{WholeStep::kdk_implicit, BounceTreatment::contact},
                      ExactCase{WholeStep::kdk_implicit, BounceTreatment::events},
                      ExactCase{WholeStep::rk4, BounceTreatment::contact},
                      ExactCase{WholeStep::rk4, BounceTreatment::events},
                      ExactCase{WholeStep::kdk_implicit, BounceTreatment::dense},
                      ExactCase{WholeStep::rk4, BounceTreatment::dense}),
    [](const ::testing::TestParamInfo<ExactCase>& info) {
      return std::string(scheme_name(scheme_of(info.param.scheme))) + "_" +
             treatment_name(info.param.treatment);
    });

// The whole-step driver takes a WholeStep: leapfrog, which it cannot step, does not
// compile.
static_assert(!std::is_invocable_v<decltype(&scheme_step), DropState&, const BallModel&, Scheme,
                                   BounceTreatment>);
static_assert(std::is_invocable_v<decltype(&scheme_step), DropState&, const BallModel&, WholeStep,
                                  BounceTreatment>);

TEST(SchemeStep, CountsEveryEvaluationItSpends) {
  // One evaluation a step for Euler, two drag solves for kick-drift-kick, four stages for
  // RK4; a located event adds those of each trial step of the root finder.
  const BallModel b = make_ball_model();
  const struct {
    WholeStep scheme;
    long per_step;
  } cases[] = {{WholeStep::euler, 1}, {WholeStep::kdk_implicit, 2}, {WholeStep::rk4, 4}};
  for (const auto& c : cases) {
    DropState s = drop_start(b);
    for (int n = 0; n < 100; ++n) scheme_step(s, b, c.scheme, BounceTreatment::events);
    EXPECT_EQ(s.evaluations, 100 * c.per_step) << scheme_name(scheme_of(c.scheme));
    // A step across the ground: the full step, then at least one trial.
    DropState low{0.01, -10.0, 0.0, 0};  // 5 cm a step: the ground is 1 cm below
    const StepEvents ev = scheme_step(low, b, c.scheme, BounceTreatment::contact);
    EXPECT_EQ(ev.contacts, 1);
    EXPECT_GT(low.evaluations, 2 * c.per_step) << scheme_name(scheme_of(c.scheme));
    EXPECT_EQ(low.evaluations % c.per_step, 0);
    EXPECT_GT(low.v, 0.0);
  }
}

TEST(SchemeStep, LocatesAContactAtAStepOfTheWholeRun) {
  // At dt = 150 s the root finder works on one step from rest: kick-drift-kick's first
  // half kick from rest has no drag, so its height over a step of h is h0 + g h^2/2 and
  // the contact lies at sqrt(2 h0 / |g|) = 45.152 s, where the finder must stop; each of
  // its trials costs the step's two drag solves, and it stops within its 100 trials.
  const BallModel b = model_at_dt(150.0);
  DropState s = drop_start(b);
  const StepEvents ev = scheme_step(s, b, WholeStep::kdk_implicit, BounceTreatment::contact);
  ASSERT_GE(ev.contacts, 1);
  EXPECT_NEAR(ev.contact_after, std::sqrt(2.0 * 10000.0 / 9.81), 1e-9);
  EXPECT_EQ(s.evaluations % 2, 0);
  EXPECT_LE(s.evaluations, 2L * (1 + 100) * (ev.contacts + 1));
  EXPECT_GE(s.y, 0.0);
}

TEST(LeapfrogRun, ItsRowsAreTheProgramsRun) {
  const BallModel model = make_ball_model();
  std::vector<SimState> program;
  SimState state = initial_state(model);
  simulate(state, model, step_count, [&](int, const SimState& s) { program.push_back(s); });
  int rows = 0;
  double trace_40 = 0.0;
  // The program's 30000 rows are the run's over 29999 steps.
  const RunTotals totals = run_scheme(Scheme::leapfrog, BounceTreatment::mirror, model,
                                      step_count - 1, [&](int n, const SchemeSample& s) {
                                        ASSERT_EQ(n, rows++);
                                        EXPECT_EQ(s.t, step_time(n, model));
                                        EXPECT_EQ(s.y, program[n].y);
                                        EXPECT_EQ(s.v, program[n].v_y);
                                        EXPECT_EQ(s.t_v, s.t - 0.0025);
                                        // The trace's budget, as the convergence study
                                        // sums it on its own.
                                        if (n == 8000) trace_40 = s.trace_residual;
                                      });
  EXPECT_EQ(rows, step_count);
  EXPECT_EQ(totals.evaluations, step_count - 1);
  EXPECT_NEAR(totals.t_contact, 69.47, 1e-9);  // the program's reflection row, step 13894
  EXPECT_EQ(trace_40, convergence_row(0.005).residual_40);
}

TEST(LeapfrogRun, WithoutDragItsBudgetClosesAtWholeStepsButNotAsTheTraceTakesIt) {
  // Leapfrog is exact for constant gravity: measured at whole steps the energy is kept up
  // to rounding. The trace's formulas take KE half a step behind: per unit mass
  // g^2 (t - dt/2)^2 / 2 + |g| (h0 - |g| t^2 / 2) against row 0's |g| h0 + g^2 dt^2 / 8, a
  // residual of -g^2 t dt / 2 / (|g| h0 + g^2 dt^2 / 8) that no scheme error causes. Both
  // up to the rounding of 8000 additions to a height near 10 km (1e-12 of E_0).
  test_model::ModelFixture f;
  f.k = 0.0;
  const BallModel model = f.model();
  const int n_40 = 8000;
  run_scheme(Scheme::leapfrog, BounceTreatment::mirror, model, n_40,
             [&](int n, const SchemeSample& s) {
               if (n % 1000 != 0) return;
               EXPECT_NEAR(s.residual, 0.0, 1e-12) << "t " << s.t;
               const double g = 9.81, dt = 0.005;
               EXPECT_NEAR(s.trace_residual,
                           -g * g * s.t * dt / 2 / (g * 10000 + g * g * dt * dt / 8), 1e-12)
                   << "t " << s.t;
             });
}

TEST(LeapfrogRun, ItsWholeStepResidualIsFirstOrder) {
  double coarse = 0.0;
  for (const double dt : {0.01, 0.005, 0.0025}) {
    const BallModel model = model_at_dt(dt);
    const int n_40 = static_cast<int>(grid_steps(early_time, dt));
    double residual = 0.0;
    run_scheme(Scheme::leapfrog, BounceTreatment::mirror, model, n_40,
               [&](int n, const SchemeSample& s) {
                 if (n == n_40) residual = s.residual;
               });
    EXPECT_GT(residual, 0.0);
    if (coarse != 0.0) {
      EXPECT_NEAR(observed_order(coarse, residual), 1.0, 0.02) << "dt " << dt;
    }
    coarse = residual;
  }
}

TEST(TraceBudget, ItsPartsAreWhatTheTimeLevelsPredict) {
  // At 40 s the exact fall has v = -v_term tanh(c t), c = |g|/v_term, and dv/dt =
  // -|g| sech^2(c t). Through the trace's formulas, relative to E_0 = m |g| h0:
  // - the drag work summed over the rows before misses about one step's work,
  //   k |v|^3 dt / (|g| h0);
  // - KE half a step behind misses |v| |dv/dt| dt / 2 / (|g| h0);
  // - the drag-free twin misses |g| t dt / (2 h0), from its KE alone.
  const BallModel b = make_ball_model();
  const double g_abs = 9.81, t = 40.0, dt = 0.005, h0 = 10000.0;
  const double th = std::tanh(g_abs * t / b.v_term);
  const double v = b.v_term * th;
  const BudgetParts p = trace_budget_parts();
  EXPECT_NEAR(p.exact_work, -b.k * v * v * v * dt / (g_abs * h0), 0.01 * 8.2e-5);
  EXPECT_NEAR(p.exact_ke, -v * g_abs * (1 - th * th) * dt / 2 / (g_abs * h0), 0.01 * 1.9e-6);
  EXPECT_NEAR(p.exact_trace, p.exact_work + p.exact_ke, 1e-8);
  EXPECT_NEAR(p.twin_trace, -g_abs * t * dt / (2 * h0), 1e-10);
  // The program's own figures: the trace's residual is the convergence study's, and
  // with the row's own work, or at whole steps, the scheme's error is of the other sign.
  EXPECT_EQ(p.trace, convergence_row(0.005).residual_40);
  EXPECT_LT(p.trace, 0.0);
  EXPECT_GT(p.own_work, 0.0);
  EXPECT_GT(p.whole_steps, 0.0);
  // Row n's own work is the step the trace's sum misses: m k |v|^3 dt of E_0.
  EXPECT_NEAR(p.own_work - p.trace, b.k * v * v * v * dt / (g_abs * h0), 0.01 * 8.2e-5);
}

TEST(TraceBudget, BelowRestitutionOneTheContactsLossIsATermOfItsOwn) {
  // The ball from 10 m at e = 0.8 in an air 10^4 times thinner, so that the drop is a
  // parabola to about (u/v_term)^2 = 6e-7: contacts at t1 = sqrt(2 h0/|g|), 1.43 s, then
  // after flights of 2 e^j u/|g|, the fourth at 7.00 s, the fifth at 8.17 s; each keeps
  // e^2 of the energy. At the early time, 8 s, the contacts have taken 1 - e^8 of E_0;
  // the exact drop through the trace's formulas misses only KE half a step behind,
  // m (v |g| dt + (g dt)^2/4)/2 with v the velocity at t (v + |g| dt/2 half a step
  // before), and row 0's KE in E_0, |g| dt^2/(8 h0). The program's elastic scheme is left
  // out.
  StudyDrop drop;
  drop.ball.h0 = 10.0;
  drop.ball.restitution = 0.8;
  drop.ball.rho_air = 1.225e-4;
  drop.duration = 30.0;
  const double e = 0.8, g = 9.81, h0 = 10.0, dt = 0.005, t = drop.early();
  double t_contact = std::sqrt(2.0 * h0 / g), w = e * g * t_contact;
  for (int n = 1; n < 4; ++n) {
    t_contact += 2.0 * w / g;
    w *= e;
  }
  const double v = w - g * (t - t_contact);
  const BudgetParts p = trace_budget_parts(drop);
  EXPECT_TRUE(p.scheme_left_out);
  EXPECT_TRUE(std::isnan(p.trace) && std::isnan(p.whole_steps));
  EXPECT_NEAR(p.contacts, 1.0 - std::pow(e, 8), 1e-5);
  EXPECT_NEAR(p.exact_ke, (v * g * dt + g * g * dt * dt / 4.0) / (2.0 * g * h0), 1e-7);
  EXPECT_NEAR(p.exact_work, 0.0, 1e-8);
  EXPECT_NEAR(p.exact_trace, p.exact_work + p.exact_ke - g * dt * dt / (8.0 * h0), 1e-9);
}

}  // namespace
}  // namespace balldrop

namespace balldrop {
namespace {

TEST(RestRule, EverySchemeThatRestsDoesSoAtTheExactRestTimeAndStays) {
  // The program's ball from 10 m at e = 0.8 rests at 12.7905 s (the exact trajectory's
  // t_rest, checked against a 60-digit evaluation): a run over 30 s ends whole, at rest.
  for (const char* scheme : {"rk4", "kdk_implicit", "dopri5", "dop853"}) {
    RunRequest request;
    GivenInputs given;
    const bool pair = scheme[0] == 'd';
    given[pair ? Param::rtol : Param::dt] = true;
    if (pair) given[Param::atol] = true;
    ASSERT_EQ(check_choice(scheme, pair ? nullptr : "events", given, Spelling::name, request), "");
    request.ball.h0 = 10.0;
    request.ball.restitution = 0.8;
    request.duration = 30.0;
    request.dt = 0.01;
    request.tol = {1e-9, 1e-9};
    ASSERT_EQ(check_run_request(request).param, Param::none);
    RunRow last{};
    const RunOutcome out = run_drop(
        request, [&](const RunRow& r) { last = r; }, [](Event, double) {});
    EXPECT_EQ(out.end, RunEnd::whole) << scheme;
    EXPECT_NEAR(out.t_rest, 12.7905, 1e-3) << scheme;
    EXPECT_EQ(last.y, 0.0) << scheme;
    EXPECT_EQ(last.v, 0.0) << scheme;
  }
}

TEST(RestRule, TurnedOffTheBallNeverRests) {
  // The same drop with --rest none: no contact ends the flights, so no run rests. A
  // located contact's scheme goes on bouncing in flights shorter than its step until it
  // misses one and falls through the ground, while with the rule the same run rests at the
  // exact rest time. (A pair without the rule spends its 10 million steps on the pile-up
  // and gives up: too long for a test.)
  for (const char* scheme : {"rk4", "kdk_implicit"}) {
    for (const RestRule rest : {RestRule::rule, RestRule::none}) {
      RunRequest request;
      GivenInputs given;
      given[Param::dt] = true;
      ASSERT_EQ(check_choice(scheme, "events", given, Spelling::name, request), "");
      ASSERT_EQ(check_rest(rest == RestRule::rule ? "rule" : "none", Spelling::name, request), "");
      request.ball.h0 = 10.0;
      request.ball.restitution = 0.8;
      request.duration = 30.0;
      request.dt = 0.01;
      RunRow last{};
      const RunOutcome out = run_drop(
          request, [&](const RunRow& r) { last = r; }, [](Event, double) {});
      EXPECT_EQ(out.end, RunEnd::whole) << scheme;
      if (rest == RestRule::rule) {
        EXPECT_NEAR(out.t_rest, 12.7905, 1e-3) << scheme;
        EXPECT_EQ(last.y, 0.0) << scheme;
      } else {
        EXPECT_TRUE(std::isnan(out.t_rest)) << scheme;
        EXPECT_LT(last.y, -1.0) << scheme;
      }
    }
  }
}

// A fixed-step run whose scheme or treatment adds speed at each contact: the mirror
// (every scheme) and explicit Euler (every treatment). Each contact adds to the rest time
// at most (without drag, which only shortens the flights):
// - the mirror: its contact at the end of the step, up to dt after the crossing, and a
//   leaving speed up to (1 + e) |g| dt too fast (the time below the ground at most dt),
//   which lengthens the flights after it, e^j times, by 2 (1 + e) dt/(1 - e) in all;
// - Euler: a flight up to dt longer than 2 w/|g| (the contact inside its last step), and
//   an arrival |g| dt faster (its energy grows by (g dt)^2/2 each step), which lengthens
//   the flights after it by 2 e dt/(1 - e): (1 + e) dt/(1 - e) in all.
// Both only lengthen: the run rests after the exact rest time, and before it plus that
// bound for each of its contacts and one more for the first contact's own error.
struct GainCase {
  WholeStep scheme;
  BounceTreatment treatment;
  double e;
};

void PrintTo(const GainCase& c, std::ostream* os) {
  *os << scheme_name(scheme_of(c.scheme)) << ' ' << treatment_name(c.treatment) << " e " << c.e;
}

class RestWithAGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(RestWithAGain, RestsLateByAtMostTheGainOfItsContacts) {
  const GainCase& c = GetParam();
  BallParams p = restitution_ball();
  p.restitution = c.e;
  const double duration = 60.0, dt = 0.005;
  const BallModel model = derive_model(p, TimeGrid{dt, duration});
  const double exact = ExactDrop(derive_ball(p), duration).trajectory().t_rest;
  const double mirror =
      c.treatment == BounceTreatment::mirror ? 1.0 + 2.0 * (1.0 + c.e) / (1.0 - c.e) : 0.0;
  const double euler = c.scheme == WholeStep::euler ? (1.0 + c.e) / (1.0 - c.e) : 0.0;
  int contacts = 0;
  double t_still = -1.0;  // the last row not at rest
  const int steps = static_cast<int>(grid_steps(duration, dt));
  const RunTotals totals = run_scheme(
      scheme_of(c.scheme), c.treatment, model, steps,
      [&](int, const SchemeSample& s) {
        if (!(s.y == 0.0 && s.v == 0.0)) t_still = s.t;
      },
      [&](Event ev, double) { contacts += ev == Event::contact; });
  ASSERT_TRUE(std::isfinite(totals.t_rest));
  EXPECT_GT(totals.t_rest, exact);
  EXPECT_LT(totals.t_rest - exact, (contacts + 1) * (mirror + euler) * dt) << contacts;
  // At rest, y = 0 and v = 0, from the step that holds its last contact to the end.
  EXPECT_LT(t_still, totals.t_rest);
}

INSTANTIATE_TEST_SUITE_P(
    MirrorAndEuler, RestWithAGain,
    ::testing::Values(GainCase{WholeStep::kdk_implicit, BounceTreatment::mirror, 0.8},
                      GainCase{WholeStep::rk4, BounceTreatment::mirror, 0.8},
                      GainCase{WholeStep::euler, BounceTreatment::mirror, 0.8},
                      GainCase{WholeStep::kdk_implicit, BounceTreatment::mirror, 0.5},
                      GainCase{WholeStep::euler, BounceTreatment::contact, 0.8},
                      GainCase{WholeStep::euler, BounceTreatment::events, 0.8},
                      GainCase{WholeStep::euler, BounceTreatment::dense, 0.8},
                      GainCase{WholeStep::euler, BounceTreatment::contact, 0.5},
                      GainCase{WholeStep::euler, BounceTreatment::contact, 0.9}),
    [](const ::testing::TestParamInfo<GainCase>& info) {
      return std::string(scheme_name(scheme_of(info.param.scheme))) + "_" +
             treatment_name(info.param.treatment) + "_" +
             std::to_string(static_cast<int>(10.0 * info.param.e));
    });

TEST(RestRule, NeverFiresForAnElasticBall) {
  // At e = 1 the flights never shrink: the runs that rest at e < 1 (the mirror, Euler)
  // bounce to the end of the program's 150 s, each of its four contacts seen.
  for (const WholeStep scheme : {WholeStep::euler, WholeStep::kdk_implicit}) {
    for (const BounceTreatment treatment : {BounceTreatment::mirror, BounceTreatment::contact}) {
      int contacts = 0;
      const RunTotals totals = run_scheme(
          scheme_of(scheme), treatment, make_ball_model(), 30000, [](int, const SchemeSample&) {},
          [&](Event ev, double) { contacts += ev == Event::contact; });
      EXPECT_TRUE(std::isnan(totals.t_rest)) << scheme_name(scheme_of(scheme));
      EXPECT_EQ(contacts, 4) << scheme_name(scheme_of(scheme));
    }
  }
}

TEST(RestitutionStudy, EveryRowRestsAndTheLocatedRestTimeConverges) {
  // Every row rests and ends at 0 exactly (a located contact leaves from y = 0, and the
  // rule sets it). The rest time is the limit of the contact times, whose error falls
  // with the step wherever the contact is located. The mirror and explicit Euler gain
  // speed at each contact (RestWithAGain above): they rest late. A pair's rest time is
  // within 100 times its tolerance of the exact one: each step holds its local error
  // within the tolerance, and the errors of the contact times add up over the flights
  // before the rest. (The exact rest time: 12.7905 s, checked against a 60-digit
  // evaluation.)
  EXPECT_NEAR(restitution_exact_rest(), 12.7905, 1e-4);
  RestitutionRow rows[restitution_rows];
  restitution_study(rows);
  int located = 0;
  for (std::size_t i = 0; i < restitution_rows; ++i) {
    const RestitutionRow& r = rows[i];
    const std::string what = std::string(scheme_name(r.scheme)) + " " +
                             treatment_name(r.treatment) + " row " + std::to_string(i);
    EXPECT_NE(r.scheme, Scheme::leapfrog);
    EXPECT_EQ(r.y_end, 0.0) << what;
    ASSERT_TRUE(std::isfinite(r.err_t_rest)) << what;
    if (adaptive_scheme(r.scheme)) {
      EXPECT_LT(std::fabs(r.err_t_rest), 100.0 * r.tolerance) << what;
      continue;
    }
    const bool gains = r.scheme == Scheme::euler || r.treatment == BounceTreatment::mirror;
    if (gains) {
      EXPECT_GT(r.err_t_rest, 0.0) << what;
    }
    if (r.treatment == BounceTreatment::mirror) continue;
    ++located;
    const bool first = i == 0 || rows[i - 1].treatment != r.treatment;
    if (!first) {
      EXPECT_LT(std::fabs(r.err_t_rest), std::fabs(rows[i - 1].err_t_rest)) << what;
    }
  }
  EXPECT_EQ(located, 3 * 3 * 4);  // Euler, kick-drift-kick and RK4, three located treatments
}

TEST(RestRule, IsReadByNameAndAnUnknownOneIsRefused) {
  RunRequest request;
  EXPECT_EQ(check_rest(nullptr, Spelling::option, request), "");
  EXPECT_EQ(request.rest, RestRule::rule);
  EXPECT_EQ(check_rest("none", Spelling::option, request), "");
  EXPECT_EQ(request.rest, RestRule::none);
  EXPECT_EQ(check_rest("off", Spelling::option, request),
            "--rest: unknown rule 'off'; one of rule, none");
  EXPECT_EQ(check_rest("off", Spelling::name, request),
            "rest: unknown rule 'off'; one of rule, none");
}

}  // namespace
}  // namespace balldrop
