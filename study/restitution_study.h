// SPDX-License-Identifier: MIT
// The restitution study: the program's ball from 10 m at a coefficient of restitution of
// 0.8, whose contacts pile up and which comes to rest, run by every whole-step scheme and
// treatment over its ladder and by each pair over its tolerances, against the exact
// trajectory and its rest time.
#pragma once

#include <cstddef>

#include "sim/ball_model.h"
#include "sim/schemes.h"
#include "study/schemes_study.h"
#include "study/study_columns.h"

namespace balldrop {

// The drop of the study: the program's ball from 10 m at e = 0.8 over 30 s (at rest from
// 12.79 s), its early height error at 5 s, in the sixth flight.
inline constexpr double restitution_e = 0.8;
inline constexpr double restitution_h0 = 10.0;
inline constexpr double restitution_duration = 30.0;
inline constexpr double restitution_early = 5.0;

// One row: a scheme and treatment at one step, or a pair at one tolerance.
struct RestitutionRow {
  Scheme scheme;
  BounceTreatment treatment;
  double dt;                // time step, s; a pair: NaN
  double tolerance;         // a pair: rtol = atol; else NaN
  long evaluations;         // to the end
  double t_rest;            // when the rest rule let the ball rest, s; NaN if it never did
  double err_t_rest;        // t_rest minus the exact rest time, s
  double order_err_t_rest;  // its observed order against the row at twice the step (NaN for
                            //   the first of a ladder and for a pair)
  double err_y_5;           // y - y_exact at 5 s, m
  double y_end;             // the height at 30 s, m: 0 where the ball rests
};

using RestitutionColumn = StudyColumnDef<RestitutionRow>;
inline constexpr RestitutionColumn restitution_columns[] = {
    {"scheme", "", nullptr, [](const RestitutionRow& r) { return scheme_name(r.scheme); }},
    {"bounce", "", nullptr, [](const RestitutionRow& r) { return treatment_name(r.treatment); }},
    {"dt", "s", [](const RestitutionRow& r) { return r.dt; }, nullptr},
    {"tolerance", "", [](const RestitutionRow& r) { return r.tolerance; }, nullptr},
    {"evaluations", "", [](const RestitutionRow& r) { return static_cast<double>(r.evaluations); },
     nullptr},
    {"t_rest", "s", [](const RestitutionRow& r) { return r.t_rest; }, nullptr},
    {"err_t_rest", "s", [](const RestitutionRow& r) { return r.err_t_rest; }, nullptr},
    {"order_err_t_rest", "", [](const RestitutionRow& r) { return r.order_err_t_rest; }, nullptr},
    {"err_y_5", "m", [](const RestitutionRow& r) { return r.err_y_5; }, nullptr},
    {"y_end", "m", [](const RestitutionRow& r) { return r.y_end; }, nullptr},
};
static_assert(names_fit(restitution_columns), "the column names fit a file's field");

// The rows: every ladder of scheme_ladders but leapfrog's (it bounces elastically).
constexpr std::size_t restitution_ladder_rows() {
  std::size_t n = 0;
  for (const SchemeLadder& l : scheme_ladders) n += l.scheme == Scheme::leapfrog ? 0 : l.count;
  return n;
}
inline constexpr std::size_t restitution_rows = restitution_ladder_rows();

// The study's ball.
BallParams restitution_ball();

// The exact rest time of the study's drop, s.
double restitution_exact_rest();

// The whole study, row by row in the ladders' order, with the orders. Allocates the exact
// trajectory's bounce list.
void restitution_study(RestitutionRow (&rows)[restitution_rows]);

}  // namespace balldrop
