// SPDX-License-Identifier: MIT
// The schemes study: every scheme and treatment over its ladder of time steps, and the
// trace's energy budget taken apart.
#include "app/schemes.h"

#include <cmath>

#include "sim/ball_model.h"
#include "sim/energy_budget.h"
#include "sim/exact_trajectory.h"
#include "sim/time_step.h"

namespace balldrop {

const char* scheme_name(Scheme scheme) {
  switch (scheme) {
    case Scheme::leapfrog:
      return "leapfrog";
    case Scheme::euler:
      return "euler";
    case Scheme::kdk_implicit:
      return "kdk_implicit";
    case Scheme::rk4:
      return "rk4";
  }
  return "";
}

const char* treatment_name(BounceTreatment treatment) {
  switch (treatment) {
    case BounceTreatment::mirror:
      return "mirror";
    case BounceTreatment::contact:
      return "contact";
    case BounceTreatment::events:
      return "events";
  }
  return "";
}

namespace {

// The model at another time step.
BallModel model_at(double dt) {
  BallModel model = make_ball_model();
  model.dt = dt;
  return model;
}

// The step of time t at dt: t/dt, a whole number for the study's times and steps.
int step_at(double t, double dt) { return static_cast<int>(std::lround(t / dt)); }

}  // namespace

SchemeRow scheme_row(Scheme scheme, BounceTreatment treatment, double dt,
                     const ExactTrajectory& exact) {
  const BallModel model = model_at(dt);
  SchemeRow row{};
  row.scheme = scheme;
  row.treatment = treatment;
  row.dt = dt;
  row.steps = step_at(model.duration, dt);
  const int step_early = step_at(schemes_time_early, dt);
  double largest = -1.0;
  const RunTotals totals =
      run_scheme(scheme, treatment, model, row.steps + 1, [&](int n, const SchemeSample& s) {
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
  return row;
}

void schemes_study(SchemeRow (&rows)[schemes_rows]) {
  const BallModel model = make_ball_model();
  const ExactTrajectory exact = exact_trajectory(model, model.duration);
  std::size_t i = 0;
  for (const SchemeLadder& ladder : scheme_ladders) {
    for (std::size_t k = 0; k < ladder.count; ++k) {
      rows[i++] = scheme_row(ladder.scheme, ladder.treatment, ladder.dts[k], exact);
    }
  }
}

BudgetParts trace_budget_parts() {
  const BallModel model = make_ball_model();
  const int n_early = step_at(schemes_time_early, model.dt);
  const double g_abs = -model.g;
  const ExactTrajectory exact = exact_trajectory(model, model.duration);

  BudgetParts parts{};
  // The program's rows: its trace's budget, the twin's, and the row's own work added.
  TraceBudget budget;
  double twin_start = 0.0;
  SimState state = initial_state(model);
  simulate(state, model, n_early + 1, [&](int ts, const SimState& s) {
    const double twin = 0.5 * model.m * s.vy_nodrag * s.vy_nodrag + model.m * g_abs * s.y_nodrag;
    if (ts == 0) twin_start = twin;
    const double residual = trace_residual(budget, ts, s, model);
    if (ts == n_early) {
      parts.trace = residual;
      parts.twin_trace = (twin - twin_start) / twin_start;
      // The budget's work now holds this row's too.
      parts.own_work = (s.E_tot + budget.work - budget.start) / budget.start;
    }
  });
  run_scheme(Scheme::leapfrog, BounceTreatment::mirror, model, n_early + 1,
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
    const double e = 0.5 * model.m * v_half * v_half + model.m * g_abs * y;
    if (n == 0) exact_start = e;
    if (n == n_early) {
      parts.exact_trace = (e + exact_work - exact_start) / exact_start;
      // The exact drag work to t is what the exact drop has lost of its energy at rest.
      const ExactPoint p = exact_at(exact, t);
      const double lost = drop_energy(model.h0, 0.0, model) - drop_energy(p.y, p.v, model);
      parts.exact_work = (exact_work - lost) / exact_start;
      parts.exact_ke = (0.5 * model.m * v_half * v_half - 0.5 * model.m * p.v * p.v) / exact_start;
    }
    exact_work = exact_work + step_drag_work(v_half, model);
  }
  return parts;
}

}  // namespace balldrop
