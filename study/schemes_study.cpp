// SPDX-License-Identifier: MIT
// The schemes study: every scheme and treatment over its ladder of time steps, and the
// trace's energy budget taken apart.
#include "study/schemes_study.h"

#include <cmath>
#include <optional>

#include "sim/ball_model.h"
#include "sim/energy_budget.h"
#include "sim/exact_trajectory.h"
#include "sim/scheme_run.h"
#include "sim/time_step.h"
#include "sim/validation.h"

namespace balldrop {

namespace {

// The first contact of the exact drop, NaN for a drop that has none in its duration.
double first_contact(const ExactTrajectory& exact) {
  return exact.bounces > 0 ? exact.bounce[0].t_contact : std::nan("");
}

}  // namespace

SchemeRow scheme_row(Scheme scheme, BounceTreatment treatment, double dt,
                     const ExactTrajectory& exact, const StudyDrop& drop) {
  const BallModel model = derive_model(drop.ball, TimeGrid{dt, drop.duration});
  const double nan = std::nan("");
  SchemeRow row{};
  row.scheme = scheme;
  row.treatment = treatment;
  row.dt = dt;
  row.steps = static_cast<int>(grid_steps(model.duration, dt));
  row.order_err_y_40 = row.order_err_y_150 = row.order_residual_150 = nan;
  const int step_early = static_cast<int>(grid_steps(drop.early(), dt));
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
  row.err_t_contact = totals.t_contact - first_contact(exact);
  row.tolerance = nan;
  row.accepted = row.steps;
  row.rejected = 0;
  return row;
}

SchemeRow adaptive_row(Scheme scheme, double tolerance, const ExactTrajectory& exact,
                       const StudyDrop& drop) {
  const BallModel model = derive_model(drop.ball, TimeGrid{TimeGrid{}.dt, drop.duration});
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
  at_early.every = drop.early();
  at_early.until = drop.early();
  const RunTotals totals = run_adaptive(
      pair, Tolerance{tolerance, tolerance}, drop.restart, model, model.duration, at_early,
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
  row.err_t_contact = totals.t_contact - first_contact(exact);
  return row;
}

bool ladder_left_out(const SchemeLadder& ladder, const StudyDrop& drop) {
  return ladder.scheme == Scheme::leapfrog && drop.ball.restitution < 1.0;
}

namespace {

// The study's rows of drop against its exact trajectory, as schemes_study says.
std::size_t study_rows(const StudyDrop& drop, const ExactTrajectory& exact, SchemeRow* rows,
                       std::size_t* cut) {
  std::size_t i = 0;
  std::size_t l = 0;
  for (const SchemeLadder& ladder : scheme_ladders) {
    const bool adaptive = adaptive_scheme(ladder.scheme);
    cut[l] = ladder_left_out(ladder, drop) ? ladder.count : 0;
    for (std::size_t k = 0; k < ladder.count && cut[l] == 0; ++k) {
      if (!adaptive && grid_steps(drop.duration, ladder.dts[k]) > grid_steps_max) {
        cut[l] = ladder.count - k;
        break;
      }
      SchemeRow& r = rows[i];
      if (adaptive) {
        r = adaptive_row(ladder.scheme, ladder.dts[k], exact, drop);
        ++i;
        continue;
      }
      r = scheme_row(ladder.scheme, ladder.treatment, ladder.dts[k], exact, drop);
      const SchemeRow* coarser = k ? &rows[i - 1] : nullptr;
      r.order_err_y_40 = order_against(coarser, r, &SchemeRow::err_y_40);
      r.order_err_y_150 = order_against(coarser, r, &SchemeRow::err_y_150);
      r.order_residual_150 = order_against(coarser, r, &SchemeRow::residual_150);
      ++i;
    }
    ++l;
  }
  return i;
}

}  // namespace

void schemes_study(SchemeRow (&rows)[schemes_rows]) {
  const StudyDrop drop;
  const BallModel model = derive_model(drop.ball, TimeGrid{});
  ExactBounce bounces[study_exact_capacity];
  const ExactTrajectory exact =
      exact_trajectory(model, drop.duration, bounces, study_exact_capacity);
  std::size_t cut[std::size(scheme_ladders)];
  study_rows(drop, exact, rows, cut);
}

std::size_t schemes_study(const StudyDrop& drop, SchemeRow* rows,
                          std::size_t (&cut)[std::size(scheme_ladders)]) {
  const ExactDrop exact(derive_ball(drop.ball), drop.duration);
  return study_rows(drop, exact.trajectory(), rows, cut);
}

BudgetParts trace_budget_parts(const StudyDrop& drop) {
  const BallModel model = derive_model(drop.ball, TimeGrid{TimeGrid{}.dt, drop.duration});
  const int n_early = static_cast<int>(grid_steps(drop.early(), model.dt));
  // The exact drop up to the early time, on the stack where its contacts fit (the
  // program's has none before it), else in a list of its own.
  ExactBounce bounces[study_exact_capacity];
  const bool fits = exact_contacts(model, drop.early()) <= study_exact_capacity;
  std::optional<ExactDrop> own;
  if (!fits) own.emplace(model, drop.early());
  const ExactTrajectory exact =
      fits ? exact_trajectory(model, drop.early(), bounces, study_exact_capacity)
           : own->trajectory();

  BudgetParts parts{};
  const double nan = std::nan("");
  // The program's own scheme bounces elastically and is refused below 1: a drop that
  // loses energy at its contacts has no trace of it to take apart.
  parts.scheme_left_out = drop.ball.restitution < 1.0;
  parts.trace = parts.twin_trace = parts.own_work = parts.whole_steps = nan;
  if (!parts.scheme_left_out) {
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
  }

  // What the exact contacts took up to t, as the budget counts it: each one's
  // 1/2 m (1 - e^2) u^2, and once the ball rests all that the last one left with, which
  // the flights after it take. Exactly 0 when elastic.
  auto contacts_lost = [&](double t) {
    TraceBudget contacts;
    for (int i = 0; i < exact.bounces && exact.bounce[i].t_contact <= t; ++i) {
      add_contact_loss(contacts, exact.bounce[i].v_contact, exact.bounce[i].v_leave, model);
    }
    if (exact.bounces > 0 && exact.t_rest <= t) {
      add_contact_loss(contacts, exact.bounce[exact.bounces - 1].v_leave, 0.0, model);
    }
    return contacts.lost;
  };
  // The exact drop through the trace's formulas: heights at t_n, velocities at
  // t_n - dt/2, the drag work over the rows before, and the contacts' loss as a term of
  // its own, up to the velocity's time, whose KE the contacts take.
  TraceBudget exact_budget;
  for (int n = 0; n <= n_early; ++n) {
    const double t = step_time(n, model);
    const double y = exact_at(exact, t).y;
    const double v_half = exact_at(exact, t - 0.5 * model.dt).v;
    const double e = drop_energy(y, v_half, model);
    if (n == 0) exact_budget.start = e;
    if (n == n_early) {
      const double exact_start = exact_budget.start;
      exact_budget.lost = contacts_lost(t - 0.5 * model.dt);
      parts.exact_trace = budget_residual(exact_budget, e);
      parts.contacts = exact_budget.lost / exact_start;
      // The exact drag work to t is what the exact drop has lost of its energy at rest,
      // less what its contacts took.
      const ExactPoint p = exact_at(exact, t);
      const double lost_by_t = contacts_lost(t);
      const double lost =
          drop_energy(model.h0, 0.0, model) - drop_energy(p.y, p.v, model) - lost_by_t;
      parts.exact_work = (exact_budget.work - lost) / exact_start;
      // KE half a step behind, and the loss of a contact between its time and t with it.
      parts.exact_ke = (kinetic_energy(v_half, model) - kinetic_energy(p.v, model) +
                        (exact_budget.lost - lost_by_t)) /
                       exact_start;
    }
    exact_budget.work = exact_budget.work + step_drag_work(v_half, model);
  }
  return parts;
}

}  // namespace balldrop
