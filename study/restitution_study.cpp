// SPDX-License-Identifier: MIT
// The restitution study.
#include "study/restitution_study.h"

#include <cmath>

#include "sim/exact_trajectory.h"
#include "sim/scheme_run.h"
#include "study/ladders.h"

namespace balldrop {

// Runs one drop that bounces to rest through the ladders and sets each run against a single exact
// trajectory. Fixed-step runs pick their early and final heights by step number, while pairs get
// the early one from a requested sample time. Rest times and evaluation counts come from the
// totals both drivers return. Rows fill in ladder order, since the observed order looks back one
// row.
BallParams restitution_ball() {
  BallParams p;
  p.h0 = restitution_h0;
  p.restitution = restitution_e;
  return p;
}

double restitution_exact_rest() {
  const ExactDrop exact(derive_ball(restitution_ball()), restitution_duration);
  return exact.trajectory().t_rest;
}

void restitution_study(RestitutionRow (&rows)[restitution_rows]) {
  const double nan = std::nan("");
  const BallParams ball = restitution_ball();
  const ExactDrop drop(derive_ball(ball), restitution_duration);
  const ExactTrajectory& exact = drop.trajectory();
  const double y_exact_early = exact_at(exact, restitution_early).y;
  std::size_t i = 0;
  for (const SchemeLadder& ladder : scheme_ladders) {
    // Must skip the same ladders as restitution_ladder_rows, which sizes rows, or i would run past
    // its end.
    if (ladder.scheme == Scheme::leapfrog) continue;
    const bool adaptive = adaptive_scheme(ladder.scheme);
    for (std::size_t k = 0; k < ladder.count; ++k) {
      RestitutionRow& r = rows[i];
      // Starts from NaN so that whichever of dt and tolerance does not apply stays NaN.
      r = RestitutionRow{ladder.scheme, ladder.treatment, nan, nan, 0, nan, nan, nan, nan, nan};
      RunTotals totals;
      if (adaptive) {
        r.tolerance = ladder.dts[k];
        const double early = restitution_early;
        Pair pair;
        pair_of(ladder.scheme, pair);
        SampleTimes at;
        at.times = &early;
        at.count = 1;
        // Each step row overwrites y_end, so the last one leaves the final height.
        totals = run_adaptive(
            pair, Tolerance{r.tolerance, r.tolerance}, restart_default, derive_ball(ball),
            restitution_duration, at, [&](int, const SchemeSample& s) { r.y_end = s.y; },
            [&](int, const SchemeSample& s) { r.err_y_5 = s.y - y_exact_early; },
            [](Event, double) {});
      } else {
        r.dt = ladder.dts[k];
        const BallModel model = derive_model(ball, TimeGrid{r.dt, restitution_duration});
        const int steps = static_cast<int>(grid_steps(restitution_duration, r.dt));
        const int n_early = static_cast<int>(grid_steps(restitution_early, r.dt));
        totals = run_scheme(ladder.scheme, ladder.treatment, model, steps,
                            [&](int n, const SchemeSample& s) {
                              if (n == n_early) r.err_y_5 = s.y - y_exact_early;
                              if (n == steps) r.y_end = s.y;
                            });
      }
      r.evaluations = totals.evaluations;
      r.t_rest = totals.t_rest;
      // A run that never rests has a NaN t_rest, which carries into this error.
      r.err_t_rest = r.t_rest - exact.t_rest;
      if (!adaptive) {
        // At k = 0 the previous row belongs to another ladder, so nullptr gives NaN.
        r.order_err_t_rest =
            order_against(k ? &rows[i - 1] : nullptr, r, &RestitutionRow::err_t_rest);
      }
      ++i;
    }
  }
}

}  // namespace balldrop
