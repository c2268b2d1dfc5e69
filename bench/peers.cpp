// SPDX-License-Identifier: MIT
// The drop solved by the solvers balldrop's users would otherwise pick, beside balldrop's
// own adaptive pairs: Boost.Odeint's dopri5 (with its dense output) and Fehlberg 7(8),
// and SUNDIALS CVODE's Adams and BDF methods with root functions, on the ladder
// rtol = atol = 10^(-3 - j/4), j = 0 .. 44. Each peer runs in the setups of Setup below;
// balldrop's pairs run through run_adaptive with each restart (sim/adaptive.h's
// Restart): as they run by default, the step carried over each event (setup `balldrop`),
// and started afresh at each (`fresh`). One line per run:
//   solver setup j tolerance evaluations err_y_150 microseconds runs
// the evaluations counted by the right-hand side itself, summed over the restarts; the
// error of the height at 150 s (at 60 s for the "fall:" lines) against the exact drop;
// the least wall time of `runs` whole runs, in process, spread over the whole
// measurement (measure, below). tools/peers.py reads these lines, runs SciPy's solvers
// itself and prints the work-precision table. A measurement for the documents, not a test.
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>
#include <sunnonlinsol/sunnonlinsol_fixedpoint.h>

#include <algorithm>
#include <array>
#include <boost/numeric/odeint.hpp>
#include <boost/version.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "sim/adaptive.h"
#include "sim/bounce.h"
#include "sim/exact_trajectory.h"
#include "sim/root_finder.h"
#include "sim/scheme_run.h"

namespace {

using namespace balldrop;
using State = std::array<double, 2>;  // y, v

const BallModel model = make_ball_model();

// How a peer is set up.
// - user: as its users write it, y' = v, v' = g - k v|v|, the contact (height through 0
//   downward) an event that restarts the integration with the velocity reversed;
// - apex: the same law, and the apex (velocity through 0 downward, on a rising piece) an
//   event too, that restarts it with the velocity 0;
// - balldrop: balldrop's own setup, the apex and the contact as events and each piece
//   between them on one branch of the law, g - k v (s v) with s the sign of v at the
//   piece's start (+1 rising, -1 falling), continued smoothly past v = 0.
// balldrop's pairs are themselves in its setup: `balldrop` is their run as it is by
// default, the step carried over each event (Restart::carry), `fresh` started afresh.
enum class Setup { user, apex, balldrop, fresh };

const char* setup_name(Setup setup) {
  switch (setup) {
    case Setup::user:
      return "user";
    case Setup::apex:
      return "apex";
    case Setup::balldrop:
      return "balldrop";
    case Setup::fresh:
      return "fresh";
  }
  return "?";
}

bool has_apex(Setup setup) { return setup != Setup::user; }
bool on_branch(Setup setup) { return setup == Setup::balldrop || setup == Setup::fresh; }

// The law's sign on a piece that starts with velocity v: 0 for the law with |v| itself.
double piece_sign(Setup setup, double v) {
  if (!on_branch(setup)) return 0.0;
  return v > 0.0 ? 1.0 : -1.0;
}

// g - k v|v| (sign 0) or g - k v (sign v) on a branch.
double acceleration(double v, double sign) {
  return model.g - model.k * v * (sign == 0.0 ? std::fabs(v) : sign * v);
}

// The drop's right-hand side, each call counted.
struct Drop {
  long* calls;
  double sign;
  void operator()(const State& x, State& dxdt, double) const {
    ++*calls;
    dxdt[0] = x[1];
    dxdt[1] = acceleration(x[1], sign);
  }
};

// What a run gives: its evaluations and its height at 150 s (NaN where it failed).
struct Result {
  long evaluations;
  double y_150;
};

// Which event ends a step, if any: the apex (only where the setup has it) before the
// contact.
Event event_between(const State& a, const State& b, Setup setup) {
  if (has_apex(setup) && apex_between(a[1], b[1])) return Event::apex;
  if (contact_between(a[0], a[1], b[0])) return Event::contact;
  return Event::none;
}

void treat(State& x, Event event) {
  if (event == Event::apex) {
    x[1] = 0.0;
  } else {
    x[0] = 0.0;
    x[1] = velocity_after_contact(x[1]);
  }
}

// Hairer's first step for a method of order q, one evaluation beside the first stage's:
// Boost picks none, and this is balldrop's rule (with pow).
double first_step(const Drop& f, const State& x, double tol, int q) {
  State d0{}, d1{};
  f(x, d0, 0.0);
  auto norm = [&](const State& s, const State& of) {
    const double a = s[0] / (tol + tol * std::fabs(of[0]));
    const double b = s[1] / (tol + tol * std::fabs(of[1]));
    return std::sqrt(0.5 * (a * a + b * b));
  };
  const double n0 = norm(x, x), n1 = norm(d0, x);
  const double h0 = (n0 < 1e-5 || n1 < 1e-5) ? 1e-6 : 0.01 * n0 / n1;
  const State x1{x[0] + h0 * d0[0], x[1] + h0 * d0[1]};
  f(x1, d1, 0.0);
  const State dd{d1[0] - d0[0], d1[1] - d0[1]};
  const double n2 = norm(dd, x) / h0;
  const double m = std::max(n1, n2);
  const double h1 = m <= 1e-15 ? std::max(1e-6, h0 * 1e-3) : std::pow(0.01 / m, 1.0 / (q + 1));
  return std::min(100.0 * h0, h1);
}

// Boost's dopri5 with its dense output: events found on the interpolant, the stepper
// started afresh there.
Result boost_dopri5(double tol, Setup setup, double t_end) {
  namespace ode = boost::numeric::odeint;
  long calls = 0;
  State x{model.h0, 0.0};
  Drop f{&calls, piece_sign(setup, x[1])};
  auto stepper = ode::make_dense_output(tol, tol, ode::runge_kutta_dopri5<State>());
  stepper.initialize(x, 0.0, first_step(f, x, tol, 4));
  for (long steps = 0; steps < adaptive_steps_max; ++steps) {
    const std::pair<double, double> span = stepper.do_step(f);
    const State a = stepper.previous_state(), b = stepper.current_state();
    const Event event = event_between(a, b, setup);
    if (event == Event::none && span.second < t_end) continue;
    State at{};
    double te = t_end;
    if (event != Event::none) {
      const int c = event == Event::apex ? 1 : 0;
      const double th = interpolant_root([&](double s) {
        State p;
        stepper.calc_state(span.first + s * (span.second - span.first), p);
        return p[c];
      });
      te = span.first + th * (span.second - span.first);
    }
    if (te >= t_end) {
      stepper.calc_state(t_end, at);
      return {calls, at[0]};
    }
    stepper.calc_state(te, at);
    treat(at, event);
    f.sign = piece_sign(setup, at[1]);
    stepper.initialize(at, te, first_step(f, at, tol, 4));
  }
  return {calls, std::nan("")};
}

// Boost's Fehlberg 7(8), controlled, without dense output in Boost 1.74: an event is
// found by re-taking the step from its start with the root finder's trial lengths.
Result boost_fehlberg78(double tol, Setup setup, double t_end) {
  namespace ode = boost::numeric::odeint;
  long calls = 0;
  State x{model.h0, 0.0};
  Drop f{&calls, piece_sign(setup, x[1])};
  ode::runge_kutta_fehlberg78<State> plain;
  auto controlled = ode::make_controlled(tol, tol, ode::runge_kutta_fehlberg78<State>());
  double t = 0.0;
  double dt = first_step(f, x, tol, 7);
  for (long steps = 0; t < t_end; ++steps) {
    if (steps >= adaptive_steps_max) return {calls, std::nan("")};
    const State a = x;
    const double t0 = t;
    dt = std::min(dt, t_end - t);
    if (controlled.try_step(f, x, t, dt) != ode::success) continue;
    const Event event = event_between(a, x, setup);
    if (event == Event::none) continue;
    const double h = t - t0;
    const int c = event == Event::apex ? 1 : 0;
    const double th = interpolant_root([&](double s) {
      State p = a;
      plain.do_step(f, p, t0, s * h);
      return p[c];
    });
    State at = a;
    plain.do_step(f, at, t0, th * h);
    treat(at, event);
    x = at;
    t = t0 + th * h;
    f.sign = piece_sign(setup, x[1]);
    dt = first_step(f, x, tol, 7);
  }
  return {calls, x[0]};
}

// CVODE's Adams method (fixed-point iteration, no Jacobian, as for a non-stiff problem)
// or its BDF method (Newton's iteration with the dense solver and CVODE's difference
// quotient Jacobian, whose evaluations count too), with root functions: the contact
// always, the apex where the setup has it and the piece rises.
struct CvodeUser {
  long calls;
  double sign;
  int roots;  // the root functions CVodeRootInit was told of: g has this many entries
};

int cvode_rhs(sunrealtype, N_Vector x, N_Vector dx, void* data) {
  CvodeUser* user = static_cast<CvodeUser*>(data);
  ++user->calls;
  const double v = NV_Ith_S(x, 1);
  NV_Ith_S(dx, 0) = v;
  NV_Ith_S(dx, 1) = acceleration(v, user->sign);
  return 0;
}

// g[0] the height, g[1] the velocity when there are two roots; never more entries than
// CVodeRootInit was told of.
int cvode_roots(sunrealtype, N_Vector x, sunrealtype* g, void* data) {
  const CvodeUser* user = static_cast<const CvodeUser*>(data);
  g[0] = NV_Ith_S(x, 0);
  if (user->roots > 1) g[1] = NV_Ith_S(x, 1);
  return 0;
}

// The root functions for a piece that starts with velocity v: the apex only on a rising
// piece (on a falling one from an apex, v = 0 at its start would be that root again).
void cvode_set_roots(void* mem, CvodeUser& user, Setup setup, double v) {
  user.sign = piece_sign(setup, v);
  user.roots = has_apex(setup) && v > 0.0 ? 2 : 1;
  CVodeRootInit(mem, user.roots, cvode_roots);
  int directions[2] = {-1, -1};
  CVodeSetRootDirection(mem, directions);
}

// One context for the process, as a program that solves many problems holds it.
SUNContext cvode_context() {
  static SUNContext ctx = [] {
    SUNContext c = nullptr;
    SUNContext_Create(nullptr, &c);
    return c;
  }();
  return ctx;
}

Result cvode(int method, double tol, Setup setup, double t_end) {
  SUNContext ctx = cvode_context();
  N_Vector x = N_VNew_Serial(2, ctx);
  NV_Ith_S(x, 0) = model.h0;
  NV_Ith_S(x, 1) = 0.0;
  CvodeUser user{0, 0.0, 1};
  void* mem = CVodeCreate(method, ctx);
  CVodeInit(mem, cvode_rhs, 0.0, x);
  CVodeSStolerances(mem, tol, tol);
  CVodeSetUserData(mem, &user);
  CVodeSetMaxNumSteps(mem, adaptive_steps_max);
  SUNNonlinearSolver nls = nullptr;
  SUNMatrix matrix = nullptr;
  SUNLinearSolver linear = nullptr;
  if (method == CV_ADAMS) {
    nls = SUNNonlinSol_FixedPoint(x, 0, ctx);
    CVodeSetNonlinearSolver(mem, nls);
  } else {
    matrix = SUNDenseMatrix(2, 2, ctx);
    linear = SUNLinSol_Dense(x, matrix, ctx);
    CVodeSetLinearSolver(mem, linear, matrix);
  }
  cvode_set_roots(mem, user, setup, 0.0);
  double t = 0.0;
  bool failed = false;
  while (t < t_end) {
    const int flag = CVode(mem, t_end, x, &t, CV_NORMAL);
    if (flag == CV_ROOT_RETURN) {
      int found[2] = {0, 0};
      CVodeGetRootInfo(mem, found);
      State s{NV_Ith_S(x, 0), NV_Ith_S(x, 1)};
      treat(s, found[0] ? Event::contact : Event::apex);
      NV_Ith_S(x, 0) = s[0];
      NV_Ith_S(x, 1) = s[1];
      CVodeReInit(mem, t, x);
      cvode_set_roots(mem, user, setup, s[1]);
    } else if (flag < 0) {
      failed = true;
      break;
    }
  }
  const Result r{user.calls, failed ? std::nan("") : NV_Ith_S(x, 0)};
  CVodeFree(&mem);
  if (nls) SUNNonlinSolFree(nls);
  if (linear) SUNLinSolFree(linear);
  if (matrix) SUNMatDestroy(matrix);
  N_VDestroy(x);
  return r;
}

// balldrop's own: a pair at a tolerance, through run_adaptive, started again after each
// event as restart says.
Result balldrop_pair(Pair pair, double tol, double t_end, Restart restart) {
  double y = std::nan("");
  const RunTotals totals = run_adaptive(
      pair, Tolerance{tol, tol}, restart, model, t_end, SampleTimes{},
      [&](int, const SchemeSample& s) {
        if (s.t == t_end) y = s.y;
      },
      [](int, const SchemeSample&) {}, [](Event, double) {});
  return {totals.evaluations, totals.failed ? std::nan("") : y};
}

// One measured point: a solver in a setup at a tolerance, to its end, and what it gave.
struct Point {
  std::string solver;
  Setup setup;
  int j;
  double tol;
  double exact_y;  // the exact height at the run's end
  std::function<Result()> run;
  Result result;
  double microseconds;  // the least wall time of its runs
  int runs;
};

// Every solver in every setup it runs in, at the ladder's tolerance j, to t_end; on the
// first fall alone (prefix "fall:"), where the setups coincide, balldrop's pairs as they
// are and the peers as users write them.
void add_points(std::vector<Point>& points, int j, double tol, double t_end, double exact_y,
                const std::string& prefix) {
  const bool fall = !prefix.empty();
  auto add = [&](const char* solver, Setup setup, std::function<Result()> run) {
    points.push_back({prefix + solver, setup, j, tol, exact_y, std::move(run), {}, 0.0, 0});
  };
  for (const Pair pair : {Pair::dopri5, Pair::dop853}) {
    const char* solver = pair == Pair::dopri5 ? "balldrop-dopri5" : "balldrop-dop853";
    add(solver, Setup::balldrop, [=] { return balldrop_pair(pair, tol, t_end, Restart::carry); });
    if (!fall) {
      add(solver, Setup::fresh, [=] { return balldrop_pair(pair, tol, t_end, Restart::fresh); });
    }
  }
  for (const Setup setup : {Setup::user, Setup::apex, Setup::balldrop}) {
    if (fall && setup != Setup::user) continue;
    add("boost-dopri5", setup, [=] { return boost_dopri5(tol, setup, t_end); });
    add("boost-fehlberg78", setup, [=] { return boost_fehlberg78(tol, setup, t_end); });
    add("cvode-adams", setup, [=] { return cvode(CV_ADAMS, tol, setup, t_end); });
    add("cvode-bdf", setup, [=] { return cvode(CV_BDF, tol, setup, t_end); });
  }
}

// The least wall time of whole runs, in rounds: each round runs every point in turn, at
// least twice and for at least 5 ms, so that a point's runs are spread over the whole
// measurement and a spell in which the shared machine is slow cannot hold all of them.
// With 10 rounds every point has at least 20 runs and 50 ms.
void measure(std::vector<Point>& points, int rounds) {
  using clock = std::chrono::steady_clock;
  for (Point& p : points) {
    p.result = p.run();
    p.microseconds = std::numeric_limits<double>::infinity();
  }
  for (int round = 0; round < rounds; ++round) {
    for (Point& p : points) {
      const clock::time_point start = clock::now();
      for (int i = 0; i < 2 || (clock::now() - start < std::chrono::milliseconds(5) && i < 1000);
           ++i) {
        const clock::time_point t0 = clock::now();
        p.run();
        const double us = std::chrono::duration<double, std::micro>(clock::now() - t0).count();
        p.microseconds = std::min(p.microseconds, us);
        ++p.runs;
      }
    }
  }
}

// The ladder's tolerance j: 10^(-3 - j/4), the same double as tools/peers.py's.
double ladder_tolerance(int j) { return std::pow(10.0, -(3.0 + j / 4.0)); }

}  // namespace

int main() {
  const ExactDrop exact(model, 150.0);
  const double y_150 = exact_at(exact.trajectory(), 150.0).y;
  const double y_60 = exact_at(exact.trajectory(), 60.0).y;
#if defined(__clang__)
  const char* compiler = "clang";
  const int version[3] = {__clang_major__, __clang_minor__, __clang_patchlevel__};
#else
  const char* compiler = "gcc";
  const int version[3] = {__GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__};
#endif
  std::printf(
      "# y_150=%.17g y_60=%.17g g=%.17g k=%.17g h0=%.17g Boost=%d.%d.%d SUNDIALS=%s "
      "compiler=%s-%d.%d.%d\n",
      y_150, y_60, model.g, model.k, model.h0, BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000,
      BOOST_VERSION % 100, SUNDIALS_VERSION, compiler, version[0], version[1], version[2]);
  std::vector<Point> points;
  for (int j = 0; j <= 44; ++j) add_points(points, j, ladder_tolerance(j), 150.0, y_150, "");
  // The counter-experiment: the first fall alone, to 60 s, one smooth piece without an
  // event or a restart, on which the setups coincide; the solver names prefixed "fall:".
  for (const int j : {12, 24, 36}) add_points(points, j, ladder_tolerance(j), 60.0, y_60, "fall:");
  measure(points, 10);
  for (const Point& p : points) {
    std::printf("%s %s %d %.17g %ld %.17g %.3f %d\n", p.solver.c_str(), setup_name(p.setup), p.j,
                p.tol, p.result.evaluations, p.result.y_150 - p.exact_y, p.microseconds, p.runs);
  }
  return 0;
}
