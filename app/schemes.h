// SPDX-License-Identifier: MIT
// The schemes study: the program's leapfrog beside explicit Euler, kick-drift-kick with
// linearly implicit drag and RK4 on the same drop, each with the bounce mirrored or
// located, against the exact trajectory.
#pragma once

#include <cmath>
#include <cstddef>
#include <iterator>

#include "sim/ball_model.h"
#include "sim/energy_budget.h"
#include "sim/exact_trajectory.h"
#include "sim/schemes.h"
#include "sim/time_step.h"

namespace balldrop {

// The time of the study's early errors, s: before the first contact. The late ones are
// taken at the end of the run, the model's duration of 150 s, after four bounces.
inline constexpr double schemes_time_early = 40.0;

// "leapfrog", "euler", "kdk_implicit", "rk4"; "mirror", "contact", "events".
const char* scheme_name(Scheme scheme);
const char* treatment_name(BounceTreatment treatment);

// One row of a run, as the study and the trajectory file read it.
struct SchemeSample {
  double t;               // time of the row and of its height, s: n*dt
  double y;               // height, m
  double v;               // velocity, m/s
  double t_v;             // time of the velocity, s: t, or t - dt/2 for leapfrog
  double residual;        // (E + drag work - E_0) / E_0 at t, by a rule of the scheme's order
  double trace_residual;  // leapfrog: the residual as the trace computes it; else NaN
};

// What a run adds up.
struct RunTotals {
  long evaluations;  // to reach the last row
  double t_contact;  // the first contact: located, or the time of the mirrored row; NaN if none
};

// The run of a scheme with the treatment for the given number of rows, at t = n*dt for
// n = 0 .. rows - 1: output(n, sample) for each. leapfrog (mirror only) runs through the
// program's step sequence, so at the program's dt its rows are the program's. Allocates
// nothing.
//
// The residual at whole steps, E_0 = m |g| h0 the energy at rest at t = 0:
// - a whole-step scheme: its energy m v^2/2 + m |g| y and its own drag work (sim/schemes.h);
// - leapfrog: the velocity at t as the mean of the two half-step velocities around it
//   (the later one as the program's next advance makes it, before any mirror), the drag
//   work by the midpoint rule, each step's work m k |v|^3 dt from its half-step velocity.
// The trace's residual instead takes KE from the velocity at t - dt/2, E_0 from row 0, and
// the drag work summed over the rows before this one, which stops one step short.
template <typename RowOutput>
RunTotals run_scheme(Scheme scheme, BounceTreatment treatment, const BallModel& model, int rows,
                     RowOutput&& output) {
  const double nan = std::nan("");
  const double start_energy = drop_energy(model.h0, 0.0, model);
  RunTotals totals{0, nan};
  if (scheme != Scheme::leapfrog) {
    DropState s = drop_start(model);
    for (int n = 0; n < rows; ++n) {
      const double t = step_time(n, model);
      const double e = drop_energy(s.y, s.v, model);
      output(n, SchemeSample{t, s.y, s.v, t, (e + s.W - start_energy) / start_energy, nan});
      if (n + 1 == rows) break;
      const StepEvents ev = scheme_step(s, model, scheme, treatment);
      if (ev.contacts > 0 && std::isnan(totals.t_contact)) {
        totals.t_contact =
            treatment == BounceTreatment::mirror ? step_time(n + 1, model) : t + ev.contact_after;
      }
    }
    totals.evaluations = s.evaluations;
    return totals;
  }

  double work = 0.0;  // midpoint rule, up to this row
  TraceBudget trace;  // as the trace computes it
  SimState state = initial_state(model);
  simulate(state, model, rows, [&](int ts, const SimState& s) {
    const double t = step_time(ts, model);
    // The step that ends at this row, its velocity at the middle.
    if (ts > 0) work = work + step_drag_work(s.v_y, model);
    if (std::isnan(totals.t_contact) && rising_after_start(ts, s)) totals.t_contact = t;
    SimState next = s;
    advance(next, model, ts);
    const double v_whole = 0.5 * (s.v_y + next.v_y);
    const double e = drop_energy(s.y, v_whole, model);
    const double trace_res = trace_residual(trace, ts, s, model);
    output(ts, SchemeSample{t, s.y, s.v_y, t - 0.5 * model.dt,
                            (e + work - start_energy) / start_energy, trace_res});
  });
  totals.evaluations = rows > 0 ? rows - 1 : 0;  // one drag evaluation per advance
  return totals;
}

// One row of the study: a scheme and treatment at one time step, over 150 s.
struct SchemeRow {
  Scheme scheme;
  BounceTreatment treatment;
  double dt;                  // time step, s
  int steps;                  // steps to 150 s
  long evaluations;           // evaluations to 150 s
  double err_y_40;            // y - y_exact at 40 s, m
  double err_y_150;           // y - y_exact at 150 s, m (after 150/dt steps)
  double err_y_max;           // the error of largest magnitude over all rows, m
  double t_err_y_max;         // its time, s
  double t_contact;           // the first contact, s (mirror: its row's time)
  double err_t_contact;       // t_contact minus the exact first contact, s
  double residual_150;        // the energy residual at whole steps at 150 s
  double trace_residual_150;  // leapfrog: the trace's residual at 150 s; else NaN
};

SchemeRow scheme_row(Scheme scheme, BounceTreatment treatment, double dt,
                     const ExactTrajectory& exact);

// The study's ladders: each scheme and treatment with its halved time steps.
struct SchemeLadder {
  Scheme scheme;
  BounceTreatment treatment;
  const double* dts;
  std::size_t count;
};

inline constexpr double leapfrog_dts[] = {0.02, 0.01, 0.005, 0.0025, 0.00125, 0.000625, 0.0003125};
inline constexpr double whole_step_dts[] = {0.02, 0.01, 0.005, 0.0025};
inline constexpr double rk4_dts[] = {0.4, 0.2, 0.1, 0.05};

inline constexpr std::size_t leapfrog_count = std::size(leapfrog_dts);
inline constexpr std::size_t whole_step_count = std::size(whole_step_dts);
inline constexpr std::size_t rk4_count = std::size(rk4_dts);

inline constexpr SchemeLadder scheme_ladders[] = {
    {Scheme::leapfrog, BounceTreatment::mirror, leapfrog_dts, leapfrog_count},
    {Scheme::euler, BounceTreatment::mirror, whole_step_dts, whole_step_count},
    {Scheme::euler, BounceTreatment::contact, whole_step_dts, whole_step_count},
    {Scheme::euler, BounceTreatment::events, whole_step_dts, whole_step_count},
    {Scheme::kdk_implicit, BounceTreatment::mirror, whole_step_dts, whole_step_count},
    {Scheme::kdk_implicit, BounceTreatment::contact, whole_step_dts, whole_step_count},
    {Scheme::kdk_implicit, BounceTreatment::events, whole_step_dts, whole_step_count},
    {Scheme::rk4, BounceTreatment::mirror, rk4_dts, rk4_count},
    {Scheme::rk4, BounceTreatment::contact, rk4_dts, rk4_count},
    {Scheme::rk4, BounceTreatment::events, rk4_dts, rk4_count},
};

// The study's rows: every ladder's time steps.
constexpr std::size_t ladder_rows() {
  std::size_t n = 0;
  for (const SchemeLadder& l : scheme_ladders) n += l.count;
  return n;
}
inline constexpr std::size_t schemes_rows = ladder_rows();

// The whole study, row by row in the ladders' order, without its output.
void schemes_study(SchemeRow (&rows)[schemes_rows]);

// The trace's energy budget at 40 s and dt = 0.005 s, (E + drag work - E_0) / E_0, taken
// apart by feeding other trajectories through the same formulas.
struct BudgetParts {
  double trace;        // the program's, as its trace computes it
  double exact_trace;  // the exact drop through the trace's formulas
  double exact_work;   // of it: the drag work over the rows before against the exact work
  double exact_ke;     // of it: KE from the velocity at t - dt/2 against that at t
  double twin_trace;   // the drag-free twin through the same formulas, no drag work
  double own_work;     // the program's, with the drag work of the row itself
  double whole_steps;  // the program's scheme measured at whole steps
};

BudgetParts trace_budget_parts();

}  // namespace balldrop
