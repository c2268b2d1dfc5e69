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

// (E_tot + the drag work summed over the rows before - E_tot of row 0) / E_tot of row 0.
// It mixes time levels (KE half a step behind PE, the work one step short of the row),
// so it does not close even for the exact drop; sim/schemes and the schemes study
// measure the energy at whole steps instead.
struct TraceBudget {
  double start = 0.0;  // E_tot of row 0, J
  double work = 0.0;   // drag work over the rows so far, J
};

// The residual of row ts; then adds the row's own drag work for the rows after it. Call
// it for every row, in order, from row 0.
inline double trace_residual(TraceBudget& budget, int ts, const SimState& s,
                             const BallModel& model) {
  if (ts == 0) budget.start = s.E_tot;
  const double residual = (s.E_tot + budget.work - budget.start) / budget.start;
  budget.work = budget.work + step_drag_work(s.v_y, model);
  return residual;
}

}  // namespace balldrop
