// SPDX-License-Identifier: MIT
// The energy budget as a reader of the trace computes it, row by row, and the drag work
// of one step: the one home of their formulas for the program's studies, the benchmarks'
// figures and the tests.
#pragma once

#include "sim/ball_model.h"
#include "sim/drag.h"
#include "sim/energy.h"
#include "sim/time_step.h"

namespace balldrop {

// The work drag does over one step at speed |v|: the power m*k*|v^3| over dt.
inline double step_drag_work(double v, const BallModel& model) {
  return drag_power(v, model) * model.dt;
}

// (E_tot + the drag work summed over the rows before + the contacts' loss - E_tot of
// row 0) / E_tot of row 0. It mixes time levels (KE half a step behind PE, the work one
// step short of the row), so it does not close even for the exact drop; sim/schemes and
// the schemes study measure the energy at whole steps instead. The contacts' loss is a
// term of its own, so that a bounce that loses energy is no error of the budget: 0 for
// the program's elastic bounce, where nothing adds to it.
struct TraceBudget {
  double start = 0.0;  // E_tot of row 0, J
  double work = 0.0;   // drag work over the rows so far, J
  double lost = 0.0;   // energy the contacts took so far, J (add_contact_loss)
};

// The residual of a row of energy E_tot, J: (E_tot + work + lost - start) / start.
inline double budget_residual(const TraceBudget& budget, double E_tot) {
  return (E_tot + budget.work + budget.lost - budget.start) / budget.start;
}

// Counts a contact that the ball arrives at with v_arrive and leaves with v_leave:
// 1/2 m (1 - e^2) v_arrive^2 (contact_loss), exactly 0 when elastic.
inline void add_contact_loss(TraceBudget& budget, double v_arrive, double v_leave,
                             const Ball& model) {
  budget.lost = budget.lost + contact_loss(v_arrive, v_leave, model);
}

// The residual of row ts; then adds the row's own drag work for the rows after it. Call
// it for every row, in order, from row 0.
inline double trace_residual(TraceBudget& budget, int ts, const SimState& s,
                             const BallModel& model) {
  if (ts == 0) budget.start = s.E_tot;
  const double residual = budget_residual(budget, s.E_tot);
  budget.work = budget.work + step_drag_work(s.v_y, model);
  return residual;
}

}  // namespace balldrop
