// SPDX-License-Identifier: MIT
// The schemes study: the program's leapfrog beside explicit Euler, kick-drift-kick with
// linearly implicit drag and RK4 on the same drop, each with the bounce mirrored or
// located, against the exact trajectory; and the trace's energy budget taken apart.
#pragma once

#include <cstddef>
#include <iterator>

#include "sim/adaptive.h"
#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"
#include "sim/schemes.h"
#include "study/ladders.h"
#include "study/study_columns.h"

namespace balldrop {

// One row of the study: a scheme and treatment at one time step, or an adaptive scheme
// at one tolerance, over 150 s. The orders are against the row at twice the step in the
// same ladder (NaN for its first row, and for every adaptive row: a tolerance ladder has
// no step that halves).
struct SchemeRow {
  Scheme scheme;
  BounceTreatment treatment;
  double dt;                  // time step, s; adaptive: the mean accepted step, 150 s / steps
  int steps;                  // steps to 150 s; adaptive: the accepted steps
  long evaluations;           // evaluations to 150 s
  double err_y_40;            // y - y_exact at 40 s, m
  double order_err_y_40;      // its observed order
  double err_y_150;           // y - y_exact at 150 s, m (after 150/dt steps)
  double order_err_y_150;     // its observed order
  double err_y_max;           // the error of largest magnitude over all rows, m
  double t_err_y_max;         // its time, s
  double t_contact;           // the first contact, s (mirror: its row's time)
  double err_t_contact;       // t_contact minus the exact first contact, s
  double residual_150;        // the energy residual at whole steps at 150 s
  double order_residual_150;  // its observed order
  double trace_residual_150;  // leapfrog: the trace's residual at 150 s; else NaN
  double tolerance;           // adaptive: rtol = atol; else NaN
  long accepted;              // adaptive: the accepted steps; else the steps
  long rejected;              // adaptive: the rejected steps; else 0
};

// The study's columns, in the file's order: the later ones appended so that the earlier
// keep their places.
using SchemeColumn = StudyColumnDef<SchemeRow>;
inline constexpr SchemeColumn scheme_columns[] = {
    {"scheme", "", nullptr, [](const SchemeRow& r) { return scheme_name(r.scheme); }},
    {"bounce", "", nullptr, [](const SchemeRow& r) { return treatment_name(r.treatment); }},
    {"dt", "s", [](const SchemeRow& r) { return r.dt; }, nullptr},
    {"steps", "", [](const SchemeRow& r) { return static_cast<double>(r.steps); }, nullptr},
    {"evaluations", "", [](const SchemeRow& r) { return static_cast<double>(r.evaluations); },
     nullptr},
    {"err_y_40", "m", [](const SchemeRow& r) { return r.err_y_40; }, nullptr},
    {"order_err_y_40", "", [](const SchemeRow& r) { return r.order_err_y_40; }, nullptr},
    {"err_y_150", "m", [](const SchemeRow& r) { return r.err_y_150; }, nullptr},
    {"order_err_y_150", "", [](const SchemeRow& r) { return r.order_err_y_150; }, nullptr},
    {"err_y_max", "m", [](const SchemeRow& r) { return r.err_y_max; }, nullptr},
    {"t_err_y_max", "s", [](const SchemeRow& r) { return r.t_err_y_max; }, nullptr},
    {"t_contact", "s", [](const SchemeRow& r) { return r.t_contact; }, nullptr},
    {"err_t_contact", "s", [](const SchemeRow& r) { return r.err_t_contact; }, nullptr},
    {"residual_150", "", [](const SchemeRow& r) { return r.residual_150; }, nullptr},
    {"order_residual_150", "", [](const SchemeRow& r) { return r.order_residual_150; }, nullptr},
    {"trace_residual_150", "", [](const SchemeRow& r) { return r.trace_residual_150; }, nullptr},
    {"tolerance", "", [](const SchemeRow& r) { return r.tolerance; }, nullptr},
    {"accepted", "", [](const SchemeRow& r) { return static_cast<double>(r.accepted); }, nullptr},
    {"rejected", "", [](const SchemeRow& r) { return static_cast<double>(r.rejected); }, nullptr},
};

// The drop a study is made of: the ball, the duration T, and the early time 4T/15, at
// which the study takes its early errors (40 s of the program's 150 s, before its first
// contact). The columns keep the names of the program's drop: _40 at the early time, _150
// at T.
struct StudyDrop {
  BallParams ball;
  double duration = TimeGrid{}.duration;
  Restart restart = restart_default;  // how the pairs start again after each event
  double early() const { return 4.0 * duration / 15.0; }
};

static_assert(names_fit(scheme_columns) && names_fit(scheme_names) && names_fit(treatment_names),
              "the names of the columns and of the rows fit a file's field");

// One run of the study, the orders left NaN.
SchemeRow scheme_row(Scheme scheme, BounceTreatment treatment, double dt,
                     const ExactTrajectory& exact, const StudyDrop& drop = StudyDrop{});

// One run of an adaptive scheme at rtol = atol = tolerance, its events on its interpolant:
// the error at 40 s read from the interpolant (for DOP853 three evaluations more, unless
// an event reads that step's too), the largest over the accepted steps' ends and the
// events, the one at 150 s at the last step's end.
SchemeRow adaptive_row(Scheme scheme, double tolerance, const ExactTrajectory& exact,
                       const StudyDrop& drop = StudyDrop{});

// The study's ladders: each scheme and treatment with its halved time steps, or an
// adaptive scheme with its tolerances.
struct SchemeLadder {
  Scheme scheme;
  BounceTreatment treatment;
  const double* dts;  // adaptive: the tolerances
  std::size_t count;
};

inline constexpr double whole_step_dts[] = {0.02, 0.01, 0.005, 0.0025};
inline constexpr double rk4_dts[] = {0.4, 0.2, 0.1, 0.05};
// Every whole decade from 1e-3 to 1e-13.
inline constexpr double tolerances[] = {1e-3, 1e-4,  1e-5,  1e-6,  1e-7, 1e-8,
                                        1e-9, 1e-10, 1e-11, 1e-12, 1e-13};

inline constexpr std::size_t whole_step_count = std::size(whole_step_dts);
inline constexpr std::size_t rk4_count = std::size(rk4_dts);
inline constexpr std::size_t tolerance_count = std::size(tolerances);

inline constexpr SchemeLadder scheme_ladders[] = {
    {Scheme::leapfrog, BounceTreatment::mirror, halving_dts, halving_count},
    {Scheme::euler, BounceTreatment::mirror, whole_step_dts, whole_step_count},
    {Scheme::euler, BounceTreatment::contact, whole_step_dts, whole_step_count},
    {Scheme::euler, BounceTreatment::events, whole_step_dts, whole_step_count},
    {Scheme::euler, BounceTreatment::dense, whole_step_dts, whole_step_count},
    {Scheme::kdk_implicit, BounceTreatment::mirror, whole_step_dts, whole_step_count},
    {Scheme::kdk_implicit, BounceTreatment::contact, whole_step_dts, whole_step_count},
    {Scheme::kdk_implicit, BounceTreatment::events, whole_step_dts, whole_step_count},
    {Scheme::kdk_implicit, BounceTreatment::dense, whole_step_dts, whole_step_count},
    {Scheme::rk4, BounceTreatment::mirror, rk4_dts, rk4_count},
    {Scheme::rk4, BounceTreatment::contact, rk4_dts, rk4_count},
    {Scheme::rk4, BounceTreatment::events, rk4_dts, rk4_count},
    {Scheme::rk4, BounceTreatment::dense, rk4_dts, rk4_count},
    {Scheme::dopri5, BounceTreatment::dense, tolerances, tolerance_count},
    {Scheme::dop853, BounceTreatment::dense, tolerances, tolerance_count},
};

// The study's rows: every ladder's time steps.
constexpr std::size_t ladder_rows() {
  std::size_t n = 0;
  for (const SchemeLadder& l : scheme_ladders) n += l.count;
  return n;
}
inline constexpr std::size_t schemes_rows = ladder_rows();

// The whole study of the program's drop, row by row in the ladders' order, with the
// orders. Allocates nothing.
void schemes_study(SchemeRow (&rows)[schemes_rows]);

// Whether the study of the drop leaves the whole ladder out: leapfrog's, for a drop with a
// restitution below 1, which the program's own scheme, bouncing elastically, cannot run
// (check_run_request refuses it).
bool ladder_left_out(const SchemeLadder& ladder, const StudyDrop& drop);

// The study of another drop (its inputs accepted by check_params and check_duration): each
// ladder's steps that keep within grid_steps_max steps of the duration, a ladder cut
// before its first step that would pass it, and a ladder left out whole where
// ladder_left_out says so (its cut the ladder's count). rows has room for schemes_rows; cut[l], for
// each ladder l of scheme_ladders, the steps cut from it. Returns the rows written.
// Allocates the exact trajectory's bounce list.
std::size_t schemes_study(const StudyDrop& drop, SchemeRow* rows,
                          std::size_t (&cut)[std::size(scheme_ladders)]);

// The trace's energy budget at 40 s and dt = 0.005 s, (E + drag work - E_0) / E_0, taken
// apart by feeding other trajectories through the same formulas. With a restitution
// below 1 the budget counts the contacts' loss as a term of its own (contacts), so that
// the exact drop's residual is the formulas' and not the bounce's; the program's own
// scheme, which bounces elastically, is left out, its figures NaN.
struct BudgetParts {
  double trace;          // the program's, as its trace computes it
  double exact_trace;    // the exact drop through the trace's formulas
  double exact_work;     // of it: the drag work over the rows before against the exact work
  double exact_ke;       // of it: KE from the velocity at t - dt/2 against that at t
  double twin_trace;     // the drag-free twin through the same formulas, no drag work
  double own_work;       // the program's, with the drag work of the row itself
  double whole_steps;    // the program's scheme measured at whole steps
  double contacts;       // the exact contacts' loss up to t - dt/2, of E_0 (0 when elastic)
  bool scheme_left_out;  // the program's scheme left out: a restitution below 1
};

BudgetParts trace_budget_parts(const StudyDrop& drop = StudyDrop{});

}  // namespace balldrop
