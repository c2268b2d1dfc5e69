// SPDX-License-Identifier: MIT
// The convergence study: the program's drop with the time step halved again and again.
#include "study/convergence_study.h"

#include <cmath>

#include "sim/ball_model.h"
#include "sim/energy_budget.h"
#include "sim/exact_trajectory.h"
#include "sim/time_step.h"

namespace balldrop {

// Runs the drop once per time step and measures each run against the closed forms while it goes,
// without storing a trajectory. The callback given to simulate gathers the errors into one row.
// The study then compares each row with the coarser one before it, so rows must be filled in
// ascending order.
ConvergenceRow convergence_row(double dt) {
  const BallModel model = model_at_dt(dt);
  const double nan = std::nan("");

  ConvergenceRow row{};
  row.dt = dt;
  row.steps = static_cast<int>(grid_steps(model.duration, dt));
  row.step_40 = static_cast<int>(grid_steps(early_time, dt));
  row.order_err_y_40 = row.order_err_y_max = row.order_err_nodrag_40 = row.order_residual_40 = nan;

  ExactBounce bounces[study_exact_capacity];
  const ExactTrajectory exact =
      exact_trajectory(model, model.duration, bounces, study_exact_capacity);
  SimState state = initial_state(model);
  TraceBudget budget;
  bool contact = false;  // the ball with drag has reached the ground
  // Below any magnitude, so that row 0 is recorded even when its error is exactly 0.
  double largest = -1.0;
  simulate(state, model, row.steps, [&](int ts, const SimState& s) {
    const double t = step_time(ts, model);
    // Taken at each step, not just at step_40, because the budget carries the drag work summed so
    // far.
    const double residual = trace_residual(budget, ts, s, model);
    // Latched, since v_y turns negative again after the rebound's peak; the contact row itself is
    // already left out.
    contact = contact || rising_after_start(ts, s);
    if (!contact) {
      const double err = s.y - exact_at(exact, t).y;
      if (std::fabs(err) > largest) {
        largest = std::fabs(err);
        row.err_y_max = err;
        row.t_err_y_max = t;
      }
    }
    // At dt = 0.005 s this is ts = 8000, as 8000 * 0.005 = 40 s.
    if (ts == row.step_40) {
      row.y_40 = s.y;
      row.y_nodrag_40 = s.y_nodrag;
      row.err_y_40 = s.y - exact_at(exact, t).y;
      row.err_nodrag_40 = s.y_nodrag - (model.h0 + 0.5 * model.g * t * t);
      row.residual_40 = residual;
    }
  });
  return row;
}

void convergence_study(ConvergenceRow (&rows)[convergence_rows]) {
  for (std::size_t i = 0; i < convergence_rows; ++i) {
    ConvergenceRow& r = rows[i];
    r = convergence_row(halving_dts[i]);
    // The first row has no coarser run, hence the null pointer.
    const ConvergenceRow* coarser = i ? &rows[i - 1] : nullptr;
    r.order_err_y_40 = order_against(coarser, r, &ConvergenceRow::err_y_40);
    r.order_err_y_max = order_against(coarser, r, &ConvergenceRow::err_y_max);
    r.order_err_nodrag_40 = order_against(coarser, r, &ConvergenceRow::err_nodrag_40);
    r.order_residual_40 = order_against(coarser, r, &ConvergenceRow::residual_40);
  }
}

}  // namespace balldrop
