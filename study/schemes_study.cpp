// SPDX-License-Identifier: MIT
// The schemes study: every scheme and treatment over its ladder of time steps, and the
// trace's energy budget taken apart.
#include "study/schemes_study.h"

#include <cmath>

#include "sim/ball_model.h"
#include "sim/energy_budget.h"
#include "sim/exact_trajectory.h"
#include "sim/scheme_run.h"
#include "sim/time_step.h"

namespace balldrop {

SchemeRow scheme_row(Scheme scheme, BounceTreatment treatment, double dt,
                     const ExactTrajectory& exact) {
  const BallModel model = model_at_dt(dt);
  const double nan = std::nan("");
  SchemeRow row{};
  row.scheme = scheme;
  row.treatment = treatment;
  row.dt = dt;
  row.steps = static_cast<int>(grid_steps(model.duration, dt));
  row.order_err_y_40 = row.order_err_y_150 = row.order_residual_150 = nan;
  const int step_early = static_cast<int>(grid_steps(early_time, dt));
  double largest = -1.0;
  const RunTotals totals =
      run_scheme(scheme, treatment, model, row.steps, [&](int n, const SchemeSample& s) {
        const double err = s.y - exact_at(exact, s.t).y;
        if (std::fabs(err) > largest) {
          largest = std::fabs(err);
          row.err_y_max = err;
          row.t_err_y_max = s.t;
        }
        if (n == step_early) row.err_y_40 = err;
        if (n == row.steps) {
          row.err_y_150 = err;
          row.residual_150 = s.residual;
          row.trace_residual_150 = s.trace_residual;
        }
      });
  row.evaluations = totals.evaluations;
  row.t_contact = totals.t_contact;
  row.err_t_contact = totals.t_contact - exact.bounce[0].t_contact;
  row.tolerance = nan;
  row.accepted = row.steps;
  row.rejected = 0;
  return row;
}

SchemeRow adaptive_row(Scheme scheme, double tolerance, const ExactTrajectory& exact) {
  const BallModel model = make_ball_model();
  const double nan = std::nan("");
  Pair pair = Pair::dopri5;
  pair_of(scheme, pair);
  SchemeRow row{};
  row.scheme = scheme;
  row.treatment = BounceTreatment::dense;
  row.tolerance = tolerance;
  row.order_err_y_40 = row.order_err_y_150 = row.order_residual_150 = nan;
  row.trace_residual_150 = nan;
  double largest = -1.0;
  SampleTimes at_early;  // rows at 0 and at the early time alone
  at_early.every = early_time;
  at_early.until = early_time;
  const RunTotals totals = run_adaptive(
      pair, Tolerance{tolerance, tolerance}, model, model.duration, at_early,
      [&](int, const SchemeSample& s) {
        const double err = s.y - exact_at(exact, s.t).y;
        if (std::fabs(err) > largest) {
          largest = std::fabs(err);
          row.err_y_max = err;
          row.t_err_y_max = s.t;
        }
        if (s.t == model.duration) {
          row.err_y_150 = err;
          row.residual_150 = s.residual;
        }
      },
      [&](int n, const SchemeSample& s) {
        if (n == 1) row.err_y_40 = s.y - exact_at(exact, s.t).y;
      },
      [](Event, double) {});
  row.evaluations = totals.evaluations;
  row.accepted = totals.accepted;
  row.rejected = totals.rejected;
  row.steps = static_cast<int>(totals.accepted);
  row.dt = model.duration / static_cast<double>(totals.accepted);
  row.t_contact = totals.t_contact;
  row.err_t_contact = totals.t_contact - exact.bounce[0].t_contact;
  return row;
}

void schemes_study(SchemeRow (&rows)[schemes_rows]) {
  const BallModel model = make_ball_model();
  ExactBounce bounces[study_exact_capacity];
  const ExactTrajectory exact =
      exact_trajectory(model, model.duration, bounces, study_exact_capacity);
  std::size_t i = 0;
  for (const SchemeLadder& ladder : scheme_ladders) {
    for (std::size_t k = 0; k < ladder.count; ++k, ++i) {
      SchemeRow& r = rows[i];
      if (adaptive_scheme(ladder.scheme)) {
        r = adaptive_row(ladder.scheme, ladder.dts[k], exact);
        continue;
      }
      r = scheme_row(ladder.scheme, ladder.treatment, ladder.dts[k], exact);
      const SchemeRow* coarser = k ? &rows[i - 1] : nullptr;
      r.order_err_y_40 = order_against(coarser, r, &SchemeRow::err_y_40);
      r.order_err_y_150 = order_against(coarser, r, &SchemeRow::err_y_150);
      r.order_residual_150 = order_against(coarser, r, &SchemeRow::residual_150);
    }
  }
}

BudgetParts trace_budget_parts() {
  const BallModel model = make_ball_model();
  const int n_early = static_cast<int>(grid_steps(early_time, model.dt));
  ExactBounce bounces[study_exact_capacity];
  const ExactTrajectory exact =
      exact_trajectory(model, model.duration, bounces, study_exact_capacity);

  BudgetParts parts{};
  // The program's rows: its trace's budget, the twin's, and the row's own work added.
  TraceBudget budget;
  double twin_start = 0.0;
  SimState state = initial_state(model);
  simulate(state, model, n_early + 1, [&](int ts, const SimState& s) {
    const double twin = drop_energy(s.y_nodrag, s.vy_nodrag, model);
    if (ts == 0) twin_start = twin;
    const double residual = trace_residual(budget, ts, s, model);
    if (ts == n_early) {
      parts.trace = residual;
      parts.twin_trace = (twin - twin_start) / twin_start;
      // The budget's work now holds this row's too.
      parts.own_work = (s.E_tot + budget.work - budget.start) / budget.start;
    }
  });
  run_scheme(Scheme::leapfrog, BounceTreatment::mirror, model, n_early,
             [&](int n, const SchemeSample& s) {
               if (n == n_early) parts.whole_steps = s.residual;
             });

  // The exact drop through the trace's formulas: heights at t_n, velocities at
  // t_n - dt/2, the drag work over the rows before.
  double exact_work = 0.0, exact_start = 0.0;
  for (int n = 0; n <= n_early; ++n) {
    const double t = step_time(n, model);
    const double y = exact_at(exact, t).y;
    const double v_half = exact_at(exact, t - 0.5 * model.dt).v;
    const double e = drop_energy(y, v_half, model);
    if (n == 0) exact_start = e;
    if (n == n_early) {
      parts.exact_trace = (e + exact_work - exact_start) / exact_start;
      // The exact drag work to t is what the exact drop has lost of its energy at rest.
      const ExactPoint p = exact_at(exact, t);
      const double lost = drop_energy(model.h0, 0.0, model) - drop_energy(p.y, p.v, model);
      parts.exact_work = (exact_work - lost) / exact_start;
      parts.exact_ke = (kinetic_energy(v_half, model) - kinetic_energy(p.v, model)) / exact_start;
    }
    exact_work = exact_work + step_drag_work(v_half, model);
  }
  return parts;
}

}  // namespace balldrop
