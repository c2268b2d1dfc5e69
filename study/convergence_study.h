// SPDX-License-Identifier: MIT
// The convergence study: the program's drop with the time step halved again and again,
// each run's errors against the closed forms, and the order that the scheme shows.
#pragma once

#include <cstddef>

#include "study/ladders.h"
#include "study/study_columns.h"

namespace balldrop {

// The study's runs: one per rung of the halving ladder, each over the program's 150 s.
inline constexpr std::size_t convergence_rows = halving_count;

// One run of the study, from its doubles; the orders against the run at twice the step
// (NaN in the first row).
struct ConvergenceRow {
  double dt;                   // time step, s
  int steps;                   // steps of the run: 150 s / dt
  int step_40;                 // the step at the early time: 40 s / dt
  double y_40;                 // height of the ball with drag at 40 s, m
  double y_nodrag_40;          // height of the drag-free twin at 40 s, m
  double err_y_40;             // y - y_exact at 40 s, m, against the analytic fall with drag
  double order_err_y_40;       // its observed order
  double err_y_max;            // y - y_exact of largest magnitude before the first contact, m
  double t_err_y_max;          // the time of err_y_max, s
  double order_err_y_max;      // its observed order
  double err_nodrag_40;        // y_nodrag - (h0 + g*t^2/2) at 40 s, m: rounding only
  double order_err_nodrag_40;  // its "order": rounding noise
  double residual_40;          // (E_tot + drag work so far - start energy) / start energy at 40 s
  double order_residual_40;    // its observed order
};

// The study's columns, in the file's order.
using ConvergenceColumn = StudyColumnDef<ConvergenceRow>;
inline constexpr ConvergenceColumn convergence_columns[] = {
    {"dt", "s", [](const ConvergenceRow& r) { return r.dt; }, nullptr},
    {"steps", "", [](const ConvergenceRow& r) { return static_cast<double>(r.steps); }, nullptr},
    {"err_y_40", "m", [](const ConvergenceRow& r) { return r.err_y_40; }, nullptr},
    {"order_err_y_40", "", [](const ConvergenceRow& r) { return r.order_err_y_40; }, nullptr},
    {"err_y_max", "m", [](const ConvergenceRow& r) { return r.err_y_max; }, nullptr},
    {"t_err_y_max", "s", [](const ConvergenceRow& r) { return r.t_err_y_max; }, nullptr},
    {"order_err_y_max", "", [](const ConvergenceRow& r) { return r.order_err_y_max; }, nullptr},
    {"err_nodrag_40", "m", [](const ConvergenceRow& r) { return r.err_nodrag_40; }, nullptr},
    {"order_err_nodrag_40", "", [](const ConvergenceRow& r) { return r.order_err_nodrag_40; },
     nullptr},
    {"residual_40", "", [](const ConvergenceRow& r) { return r.residual_40; }, nullptr},
    {"order_residual_40", "", [](const ConvergenceRow& r) { return r.order_residual_40; }, nullptr},
};

static_assert(names_fit(convergence_columns), "the columns' names fit a file's field");

// One run of the program's model with time step dt, through the program's own step
// sequence; the orders are left NaN. Allocates nothing.
ConvergenceRow convergence_row(double dt);

// The whole study, coarse to fine, with the orders. Allocates nothing.
void convergence_study(ConvergenceRow (&rows)[convergence_rows]);

}  // namespace balldrop
