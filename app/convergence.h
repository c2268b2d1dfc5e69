// SPDX-License-Identifier: MIT
// The convergence study: the same drop with the time step halved again and again, each
// run's errors against the closed forms, and the order that the scheme shows.
#pragma once

#include <cstddef>

namespace balldrop {

// The time steps of the study, s: 0.02 down to 0.0003125, each half the one before,
// with the program's 0.005 among them. Each run lasts the program's 150 s.
inline constexpr double study_dts[] = {0.02, 0.01, 0.005, 0.0025, 0.00125, 0.000625, 0.0003125};
inline constexpr std::size_t study_rows = sizeof study_dts / sizeof study_dts[0];

// The time at which the errors are taken, s: well before the first ground contact.
inline constexpr double study_time = 40.0;

// One run of the study, from its doubles.
struct StudyRow {
  double dt;             // time step, s
  int steps;             // steps of the run: 150 s / dt
  int step_40;           // the step at study_time: 40 s / dt
  double y_40;           // height of the ball with drag at 40 s, m
  double y_nodrag_40;    // height of the drag-free twin at 40 s, m
  double err_y_40;       // y - y_exact at 40 s, m, against the analytic fall with drag
  double err_y_max;      // y - y_exact where its magnitude is largest before the first contact, m
  double t_err_y_max;    // the time of err_y_max, s
  double err_nodrag_40;  // y_nodrag - (h0 + g*t^2/2) at 40 s, m: rounding only
  double residual_40;    // (E_tot + drag work so far - start energy) / start energy, at 40 s
};

// One run of the program's model with time step dt, through the program's own step
// sequence. Allocates nothing.
StudyRow study_row(double dt);

// The observed order between the error e_coarse at 2*dt and e_fine at dt:
// log2(|e_coarse| / |e_fine|). A scheme of order p shows p as dt goes to 0.
double observed_order(double e_coarse, double e_fine);

// The balldrop-convergence program: the table on standard output, the same numbers in
// full precision into convergence.csv in the working folder. Returns the exit status:
// 0, or -1 when the file cannot be created or written, or standard output cannot be
// written.
int run_convergence();

}  // namespace balldrop
