// SPDX-License-Identifier: MIT
// The drivers of every scheme: one run of the drop with a scheme and bounce treatment,
// row by row, the program's leapfrog through its own step sequence and the whole-step
// schemes through scheme_step (run_scheme), and the adaptive pairs (run_adaptive). The
// front-ends call neither: they call run_drop (sim/one_run.h), which picks one.
#pragma once

#include <cmath>

#include "sim/adaptive.h"
#include "sim/ball_model.h"
#include "sim/energy_budget.h"
#include "sim/schemes.h"
#include "sim/time_step.h"

namespace balldrop {

// One row of a run, as the studies and the trajectory file read it.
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
  long evaluations;     // to reach the last row
  double t_contact;     // the first contact: located, or the time of the mirrored row; NaN if none
  long accepted = 0;    // an adaptive run's accepted steps; else the steps
  long rejected = 0;    // an adaptive run's rejected steps
  bool failed = false;  // an adaptive run that gave up before the end (sim/adaptive.h)
  double t_rest = std::nan("");  // when the rest rule let the ball rest (sim/bounce.h); NaN if not
};

// The run of a scheme with the treatment over the given number of steps of model.dt:
// output(n, sample) for each row n = 0 .. steps, at t = n*dt, the last one the state
// after the last step. The scheme must be a fixed-step one (an adaptive scheme runs
// through run_adaptive below: here it gives no rows and failed) and the treatment one it
// runs with (runs_with in sim/schemes.h); leapfrog runs through the program's step sequence, so at
// the program's dt its first 30000 rows are the program's. Allocates nothing.
//
// The residual at whole steps, E_0 = m |g| h0 the energy at rest at t = 0:
// - a whole-step scheme: its energy m v^2/2 + m |g| y, its own drag work (sim/schemes.h)
//   and the energy its contacts took (DropState::lost, 1/2 m (1 - e^2) v^2 each, exactly
//   0 when elastic), so that a bounce that loses energy is no error of the scheme;
// - leapfrog: the velocity at t as the mean of the two half-step velocities around it
//   (the later one as the program's next advance makes it, before any mirror), the drag
//   work by the midpoint rule, each step's work m k |v|^3 dt from its half-step velocity.
// The trace's residual instead takes KE from the velocity at t - dt/2, E_0 from row 0, and
// the drag work summed over the rows before this one, which stops one step short.
//
// event(Event, t) is told every ground contact in order: a located one at its time, a
// mirrored one at the time of the row that shows it mirrored (for leapfrog the row whose
// velocity turned upward), the first of several within one step only; and every apex
// that the treatment locates (events, dense), the first within one step only.
template <typename RowOutput, typename EventOutput>
RunTotals run_scheme(Scheme scheme, BounceTreatment treatment, const BallModel& model, int steps,
                     RowOutput&& output, EventOutput&& event) {
  const double nan = std::nan("");
  const double start_energy = drop_energy(model.h0, 0.0, model);
  RunTotals totals{0, nan};
  if (adaptive_scheme(scheme)) {
    totals.failed = true;
    return totals;
  }
  WholeStep whole;
  if (whole_step_of(scheme, whole)) {
    DropState s = drop_start(model);
    for (int n = 0;; ++n) {
      const double t = step_time(n, model);
      const double e = drop_energy(s.y, s.v, model);
      output(n,
             SchemeSample{t, s.y, s.v, t, (e + s.W + s.lost - start_energy) / start_energy, nan});
      if (n == steps) break;
      const StepEvents ev = scheme_step(s, model, whole, treatment);
      // An apex inside a step comes before any contact in it.
      if (ev.apexes > 0 && !(ev.contacts > 0 && ev.contact_after < ev.apex_after)) {
        event(Event::apex, t + ev.apex_after);
      }
      if (ev.contacts > 0) {
        const double t_contact =
            treatment == BounceTreatment::mirror ? step_time(n + 1, model) : t + ev.contact_after;
        if (std::isnan(totals.t_contact)) totals.t_contact = t_contact;
        event(Event::contact, t_contact);
      }
      if (ev.apexes > 0 && ev.contacts > 0 && ev.contact_after < ev.apex_after) {
        event(Event::apex, t + ev.apex_after);
      }
      if (ev.rest_after >= 0.0) totals.t_rest = t + ev.rest_after;
    }
    totals.evaluations = s.evaluations;
    totals.accepted = steps;
    return totals;
  }

  double work = 0.0;    // midpoint rule, up to this row
  TraceBudget trace;    // as the trace computes it
  bool rising = false;  // the row before showed the velocity upward after a contact
  SimState state = initial_state(model);
  simulate(state, model, steps + 1, [&](int ts, const SimState& s) {
    const double t = step_time(ts, model);
    // The step that ends at this row, its velocity at the middle.
    if (ts > 0) work = work + step_drag_work(s.v_y, model);
    // Only the mirror turns the velocity from down to up: the row of a contact.
    const bool up = rising_after_start(ts, s);
    if (up && !rising) {
      if (std::isnan(totals.t_contact)) totals.t_contact = t;
      event(Event::contact, t);
    }
    rising = up;
    SimState next = s;
    advance(next, model, ts);
    const double v_whole = 0.5 * (s.v_y + next.v_y);
    const double e = drop_energy(s.y, v_whole, model);
    const double trace_res = trace_residual(trace, ts, s, model);
    output(ts, SchemeSample{t, s.y, s.v_y, t - 0.5 * model.dt,
                            (e + work - start_energy) / start_energy, trace_res});
  });
  // Each advance between two rows evaluates the drag once.
  totals.evaluations = steps;
  totals.accepted = steps;
  return totals;
}

// The times at which an adaptive run gives rows from its interpolants: t = n*every for
// n = 0 .. floor(T/every) (the rule of grid_steps), T the duration or an earlier until;
// or the given times, ascending, none above the duration.
struct SampleTimes {
  double every = 0.0;             // above 0: rows at n*every
  double until = HUGE_VAL;        // the last such row at most here
  const double* times = nullptr;  // else these, when count > 0
  long count = 0;

  // The samples of a run over duration, and the time of sample n.
  long size(double duration) const {
    if (every > 0.0) {
      return static_cast<long>(grid_steps(until < duration ? until : duration, every)) + 1;
    }
    return times ? count : 0;
  }
  double at(long n) const { return every > 0.0 ? static_cast<int>(n) * every : times[n]; }
};

// The run of an adaptive pair with the tolerance over the duration, its events on its
// interpolants (sim/adaptive.h), restarted after each as restart says. step_row(n, sample) is told
// the start, each accepted step's end and each event, with the state after it (height 0 and the
// velocity reversed at a contact); sample_row(n, sample) the interpolated state at each of the
// sample times (DOP853 evaluates its interpolant's extra stages only for a step that a sample or an
// event reads). The residual is as a whole-step scheme's, with the drag work integrated
// as the third component. event(Event, t) is told each contact and apex. Allocates
// nothing.
template <typename StepOutput, typename SampleOutput, typename EventOutput>
RunTotals run_adaptive(Pair pair, Tolerance tol, Restart restart, const Ball& ball, double duration,
                       const SampleTimes& samples, StepOutput&& step_row, SampleOutput&& sample_row,
                       EventOutput&& event) {
  const double nan = std::nan("");
  const double start_energy = drop_energy(ball.h0, 0.0, ball);
  auto sample = [&](double t, const DropState& s) {
    const double e = drop_energy(s.y, s.v, ball);
    return SchemeSample{t, s.y, s.v, t, (e + s.W + s.lost - start_energy) / start_energy, nan};
  };
  RunTotals totals{0, nan};
  const DropState start = drop_start(ball);
  AdaptiveRun run = adaptive_start(pair, tol, ball, 0.0, start, restart);
  const long sample_count = samples.size(duration);
  int row = 0;
  long next = 0;  // the next sample
  step_row(row++, sample(0.0, start));
  for (; next < sample_count && samples.at(next) <= 0.0; ++next) {
    sample_row(static_cast<int>(next), sample(samples.at(next), start));
  }
  while (run.t < duration && !run.failed) {
    const Event ev = adaptive_advance(run, ball, duration);
    for (; next < sample_count && samples.at(next) <= run.t; ++next) {
      const double t = samples.at(next);
      sample_row(static_cast<int>(next), sample(t, adaptive_at(run, ball, t)));
    }
    step_row(row++, sample(run.t, run.s));
    if (ev == Event::contact && std::isnan(totals.t_contact)) totals.t_contact = run.t;
    if (ev != Event::none) event(ev, run.t);
  }
  totals.evaluations = run.s.evaluations;
  totals.accepted = run.accepted;
  totals.rejected = run.rejected;
  totals.failed = run.failed;
  if (run.resting) totals.t_rest = run.t_rest;
  return totals;
}

// The run without its contacts.
template <typename RowOutput>
RunTotals run_scheme(Scheme scheme, BounceTreatment treatment, const BallModel& model, int steps,
                     RowOutput&& output) {
  return run_scheme(scheme, treatment, model, steps, output, [](Event, double) {});
}

}  // namespace balldrop
