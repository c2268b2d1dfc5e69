// SPDX-License-Identifier: MIT
// One run of the drop as every front-end asks for it (the command line's one-run mode,
// the Python module, the browser page): the run described once, its inputs checked and
// its refusals worded once, its columns described once, and the one entry point that
// picks the driver, evaluates the exact trajectory at each row and reports the events and
// how the run ended. A front-end converts its arguments into a RunRequest and the rows into
// its own output, and assembles nothing else.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "sim/adaptive.h"
#include "sim/ball_model.h"
#include "sim/bounce.h"
#include "sim/exact_trajectory.h"
#include "sim/scheme_run.h"
#include "sim/schemes.h"
#include "sim/validation.h"

namespace balldrop {

// Which rows a run gives.
enum class RowsAt {
  steps,  // a fixed-step scheme's every step; a pair's start, accepted steps and events
  every,  // a pair's rows at n*every, n = 0 .. floor(duration/every), from its interpolants
  times,  // a pair's rows at the given times, from its interpolants
};

// A run: the ball, the scheme with its treatment, the step or the tolerances, the duration
// and the rows. What does not go with the scheme is not read.
struct RunRequest {
  Scheme scheme = Scheme::leapfrog;
  BounceTreatment treatment = BounceTreatment::mirror;
  RestRule rest = RestRule::rule;  // whether the rest rule holds (sim/bounce.h)
  BallParams ball;
  double dt = TimeGrid{}.dt;              // a fixed-step scheme's step, s
  Tolerance tol{no_default, no_default};  // a pair's
  Restart restart = restart_default;      // how a pair starts again after each event
  double duration = TimeGrid{}.duration;  // s
  RowsAt rows = RowsAt::steps;
  double every = 0.0;             // RowsAt::every: the rows' spacing, s
  const double* times = nullptr;  // RowsAt::times: ascending, in [0, duration]
  long time_count = 0;
};

// One row, with every column of the one-run file.
struct RunRow {
  double t;         // time of the row and of its height, s
  double y;         // the scheme's height at t, m
  double v;         // the scheme's velocity at t_v, m/s
  double y_exact;   // the exact height at t, m
  double v_exact;   // the exact velocity at t_v, m/s
  double residual;  // the energy budget at t, (E + drag work - E_0) / E_0
};

// A column of a run: its name (in the file's header and Python's dict), unit, the time at
// which its value lives, a line on what it is, and its field.
struct RunColumn {
  const char* name;
  const char* unit;  // "" for a pure number
  const char* at;    // "t", or "t_v": t, but t - dt/2 for leapfrog
  const char* what;
  double RunRow::*field;
};
inline constexpr RunColumn run_columns[] = {
    {"t", "s", "t", "time of the row: n*dt (adaptive: its own, or n*S)", &RunRow::t},
    {"y", "m", "t", "the scheme's height at t", &RunRow::y},
    {"v", "m/s", "t_v", "the scheme's velocity, at t (at t - dt/2 for leapfrog)", &RunRow::v},
    {"y_exact", "m", "t", "the exact height at t", &RunRow::y_exact},
    {"v_exact", "m/s", "t_v", "the exact velocity at the velocity's own time", &RunRow::v_exact},
    {"residual", "", "t",
     "the energy budget at t, (E + drag work - E_0) / E_0, measured at whole steps",
     &RunRow::residual},
};
inline constexpr int run_column_count =
    static_cast<int>(sizeof run_columns / sizeof run_columns[0]);
static_assert(run_column_count * sizeof(double) == sizeof(RunRow), "every field has its column");

// How a run ended.
enum class RunEnd {
  whole,     // it reached its duration
  gave_up,   // an adaptive run whose step fell below what t can resolve, or took too many
  unstable,  // a fixed-step run whose state stopped being finite: the rows before it given
};

// What a run adds up.
struct RunOutcome {
  RunTotals totals;  // evaluations, accepted and rejected steps, the first contact
  long rows;         // rows given
  long contacts;     // contacts located (or mirrored)
  long apexes;       // apexes located
  RunEnd end;
  double t_unstable;  // unstable: the time of the first row that was not finite, s
  double kvdt;        // unstable: k v_term dt, the drag's stiffness at terminal speed
  double err_max;     // the largest |y - y_exact| over the rows given, m
  double t_err_max;   // the time of its first row, s
  double err_last;    // |y - y_exact| at the last row given, m
  double t_last;      // the time of the last row given, s
  double t_rest;      // when the rest rule let the ball rest (sim/bounce.h), s; NaN if never
};

// The inputs a front-end was given, by Param (indexed by its value): which of the run's
// numbers it names, so that the words can say which go with the scheme.
struct GivenInputs {
  bool param[param_count] = {};
  bool& operator[](Param p) { return param[static_cast<int>(p)]; }
  bool operator[](Param p) const { return param[static_cast<int>(p)]; }
};

// The scheme and treatment by name into request, and whether the inputs given go with them:
// a fixed-step scheme takes dt, a pair rtol and atol (and every), leapfrog runs with
// mirror only, a pair with dense only (and dense when no treatment is named: bounce may be
// null for a pair). Returns the refusal's words, spelled for the front-end, or "" when
// they go together. scheme_text may be null (missing).
std::string check_choice(const char* scheme_text, const char* bounce_text, const GivenInputs& given,
                         Spelling spelling, RunRequest& request);

// The rest rule by name into request.rest: "rule" or "none" (rest_names); rest_text may be
// null (not given: the rule). Returns the refusal's words, spelled for the front-end, or "".
std::string check_rest(const char* rest_text, Spelling spelling, RunRequest& request);

// How a pair restarts by name into request.restart: "fresh" or "carry" (restart_names);
// restart_text may be null (not given: restart_default). Given, it goes with a pair only:
// request.scheme must be set. Returns the refusal's words, spelled for the front-end, or "".
std::string check_restart(const char* restart_text, Spelling spelling, RunRequest& request);

// The run's numbers: the ball, the duration, then the step or the tolerances and the rows.
// Leapfrog with a restitution below 1 is refused (Limit::elastic_scheme): the program's
// own step sequence bounces elastically.
Refusal check_run_request(const RunRequest& request);

// The inputs a front-end reads a run from as text, by option name (the command line's
// after its "--", a page's address keys), in the usage text's order: the scheme, the
// treatment and the rest rule, the run's numbers, the ball's.
struct RunOption {
  const char* name;  // "scheme", "bounce", "rest", "restart", "dt", ..., "rho-air"
  Param param;       // Param::none for the three names
};
std::vector<RunOption> run_options();

// A run read from its inputs' texts, values[i] that of run_options()[i] (nullptr: not
// given): the scheme and treatment with the inputs that go with them (check_choice), the
// rest rule (check_rest), the restart (check_restart), each
// number a decimal (read_decimal), then the numbers' checks (check_run_request). With
// study, no scheme is asked for and only the ball, the duration and the restart are read
// and checked.
// Returns the refusal's words, spelled for the front-end, or ""; refused is then the
// option it names ("" for none).
std::string read_run(const std::vector<const char*>& values, Spelling spelling, bool study,
                     RunRequest& request, std::string& refused);

// Whether a pair or a fixed-step scheme runs: the adaptive pair, if it is one.
bool run_is_adaptive(const RunRequest& request, Pair& pair);

// The rows the run gives, where that is known before it runs (a fixed step, every, given
// times: the most, for a run that gives up fewer); -1 for a pair's steps and events.
long planned_rows(const RunRequest& request);

// The run of an accepted request (check_choice and check_run_request), its rows in order to
// row(const RunRow&), its events to event(Event, t). The rows' exact columns come from
// the exact trajectory over the duration, which it makes (it allocates the bounce list,
// nothing per row).
template <typename RowSink, typename EventSink>
RunOutcome run_drop(const RunRequest& request, RowSink&& row, EventSink&& event) {
  const TimeGrid grid{request.dt, request.duration};
  const BallModel model = derive_model(request.ball, grid, request.rest);
  const ExactDrop drop(model, request.duration);
  const ExactTrajectory& exact = drop.trajectory();
  ExactCursor cursor;
  RunOutcome out{RunTotals{0, std::nan("")},
                 0,
                 0,
                 0,
                 RunEnd::whole,
                 0.0,
                 0.0,
                 -1.0,
                 0.0,
                 0.0,
                 0.0,
                 std::nan("")};
  auto put = [&](const SchemeSample& s) {
    // A state that is no longer finite ends the rows: those before it are the run's.
    if (out.end == RunEnd::unstable) return;
    if (!(std::isfinite(s.y) && std::isfinite(s.v))) {
      out.end = RunEnd::unstable;
      out.t_unstable = s.t;
      out.kvdt = model.k * model.v_term * request.dt;
      return;
    }
    const RunRow r{
        s.t,       s.y, s.v, exact_height(exact, s.t, cursor), exact_velocity(exact, s.t_v, cursor),
        s.residual};
    const double err = std::fabs(r.y - r.y_exact);
    if (err > out.err_max) {
      out.err_max = err;
      out.t_err_max = r.t;
    }
    out.err_last = err;
    out.t_last = r.t;
    row(r);
    ++out.rows;
  };
  auto count_event = [&](Event e, double t) {
    if (e == Event::contact) ++out.contacts;
    if (e == Event::apex) ++out.apexes;
    event(e, t);
  };
  Pair pair;
  if (run_is_adaptive(request, pair)) {
    SampleTimes samples;
    if (request.rows == RowsAt::every) samples.every = request.every;
    if (request.rows == RowsAt::times) {
      samples.times = request.times;
      samples.count = request.time_count;
    }
    const bool sampled = request.rows != RowsAt::steps;
    out.totals = run_adaptive(
        pair, request.tol, request.restart, model, request.duration, samples,
        [&](int, const SchemeSample& s) {
          if (!sampled) put(s);
        },
        [&](int, const SchemeSample& s) { put(s); }, count_event);
  } else {
    out.totals = run_scheme(
        request.scheme, request.treatment, model, grid_step_count(grid),
        [&](int, const SchemeSample& s) { put(s); }, count_event);
  }
  if (out.totals.failed) out.end = RunEnd::gave_up;
  out.t_rest = out.totals.t_rest;
  return out;
}

// The words of a run that did not end whole, spelled for the front-end; "" for one that
// did.
std::string run_end_text(const RunRequest& request, const RunOutcome& outcome,
                         Spelling spelling = Spelling::option);

}  // namespace balldrop
