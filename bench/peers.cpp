// SPDX-License-Identifier: MIT
// The drop solved by the solvers balldrop's users would otherwise pick, beside balldrop's
// own schemes: Boost.Odeint's dopri5 (with its dense output) and Fehlberg 7(8), and
// SUNDIALS CVODE's Adams method with a root function, each with a ground event (and an
// apex event where named) and a restart there, on rtol = atol = 1e-3 .. 1e-13 (balldrop's
// RK4 on a ladder of dt). One line per run:
//   solver setting evaluations err_y_150 microseconds
// the evaluations counted by the right-hand side itself, summed over the restarts; the
// error at 150 s against the exact drop; the least wall time of repeated whole runs, in
// process. tools/peers.py reads these lines, runs SciPy's solvers itself and prints the
// work-precision table. A measurement for the documents, not a test.
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunnonlinsol/sunnonlinsol_fixedpoint.h>

#include <algorithm>
#include <array>
#include <boost/numeric/odeint.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "sim/adaptive.h"
#include "sim/bounce.h"
#include "sim/exact_trajectory.h"
#include "sim/root_finder.h"
#include "sim/scheme_run.h"

namespace {

using namespace balldrop;
using State = std::array<double, 2>;  // y, v

const BallModel model = make_ball_model();
// The end of the runs: 150 s, or 60 s for the first fall alone, which holds no event.
double t_end = 150.0;

// The drop as a user writes it: y' = v, v' = g - k v|v|, each call counted.
struct Drop {
  long* calls;
  void operator()(const State& x, State& dxdt, double) const {
    ++*calls;
    dxdt[0] = x[1];
    dxdt[1] = model.g - model.k * x[1] * std::fabs(x[1]);
  }
};

// What a run gives: its evaluations and its height at 150 s.
struct Result {
  long evaluations;
  double y_150;
};

// Which events stop a run: the contact (height through 0 downward) and, if asked, the
// apex (velocity through 0 downward); the state there after the treatment.
enum class Stop { none, contact, apex };

Stop event_between(const State& a, const State& b, bool apex) {
  if (apex && apex_between(a[1], b[1])) return Stop::apex;
  if (contact_between(a[0], a[1], b[0])) return Stop::contact;
  return Stop::none;
}

void treat(State& x, Stop stop) {
  if (stop == Stop::apex) {
    x[1] = 0.0;
  } else {
    x[0] = 0.0;
    x[1] = velocity_after_contact(x[1]);
  }
}

// Hairer's first step for a method of order q, one evaluation: Boost picks none.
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

// Boost's dopri5 with its dense output: events found on the interpolant.
Result boost_dopri5(double tol, bool apex) {
  namespace ode = boost::numeric::odeint;
  long calls = 0;
  const Drop f{&calls};
  auto stepper = ode::make_dense_output(tol, tol, ode::runge_kutta_dopri5<State>());
  State x{model.h0, 0.0};
  double t = 0.0;
  stepper.initialize(x, t, first_step(f, x, tol, 4));
  for (;;) {
    const std::pair<double, double> span = stepper.do_step(f);
    const State a = stepper.previous_state(), b = stepper.current_state();
    const Stop stop = event_between(a, b, apex);
    if (stop == Stop::none && span.second < t_end) continue;
    State at{};
    double te = t_end;
    if (stop != Stop::none) {
      const int c = stop == Stop::apex ? 1 : 0;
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
    treat(at, stop);
    stepper.initialize(at, te, first_step(f, at, tol, 4));
  }
}

// Boost's Fehlberg 7(8), controlled, without dense output in Boost 1.74: an event is
// found by re-taking the step from its start with the root finder's trial lengths.
Result boost_fehlberg78(double tol, bool apex) {
  namespace ode = boost::numeric::odeint;
  long calls = 0;
  const Drop f{&calls};
  ode::runge_kutta_fehlberg78<State> plain;
  auto controlled = ode::make_controlled(tol, tol, ode::runge_kutta_fehlberg78<State>());
  State x{model.h0, 0.0};
  double t = 0.0;
  double dt = first_step(f, x, tol, 7);
  while (t < t_end) {
    const State a = x;
    const double t0 = t;
    dt = std::min(dt, t_end - t);
    if (controlled.try_step(f, x, t, dt) != ode::success) continue;
    const Stop stop = event_between(a, x, apex);
    if (stop == Stop::none) continue;
    const double h = t - t0;
    const int c = stop == Stop::apex ? 1 : 0;
    const double th = interpolant_root([&](double s) {
      State p = a;
      plain.do_step(f, p, t0, s * h);
      return p[c];
    });
    State at = a;
    plain.do_step(f, at, t0, th * h);
    treat(at, stop);
    x = at;
    t = t0 + th * h;
    dt = first_step(f, x, tol, 7);
  }
  return {calls, x[0]};
}

// CVODE's Adams method (fixed-point iteration, no Jacobian) with a root function.
struct CvodeUser {
  long calls;
  int roots;  // the root functions CVodeRootInit was told of: g has this many entries
};

int cvode_rhs(sunrealtype, N_Vector x, N_Vector dx, void* user) {
  ++static_cast<CvodeUser*>(user)->calls;
  const double v = NV_Ith_S(x, 1);
  NV_Ith_S(dx, 0) = v;
  NV_Ith_S(dx, 1) = model.g - model.k * v * std::fabs(v);
  return 0;
}

// g[0] the height, g[1] the velocity where the apex is a root too; never more entries
// than CVodeRootInit was told of.
int cvode_roots(sunrealtype, N_Vector x, sunrealtype* g, void* user) {
  g[0] = NV_Ith_S(x, 0);
  if (static_cast<const CvodeUser*>(user)->roots > 1) g[1] = NV_Ith_S(x, 1);
  return 0;
}

Result cvode_adams(double tol, bool apex) {
  SUNContext ctx = nullptr;
  SUNContext_Create(nullptr, &ctx);
  N_Vector x = N_VNew_Serial(2, ctx);
  NV_Ith_S(x, 0) = model.h0;
  NV_Ith_S(x, 1) = 0.0;
  CvodeUser user{0, apex ? 2 : 1};
  void* mem = CVodeCreate(CV_ADAMS, ctx);
  CVodeInit(mem, cvode_rhs, 0.0, x);
  CVodeSStolerances(mem, tol, tol);
  CVodeSetUserData(mem, &user);
  CVodeSetMaxNumSteps(mem, 1000000);
  SUNNonlinearSolver nls = SUNNonlinSol_FixedPoint(x, 0, ctx);
  CVodeSetNonlinearSolver(mem, nls);
  CVodeRootInit(mem, user.roots, cvode_roots);
  int directions[2] = {-1, -1};
  CVodeSetRootDirection(mem, directions);
  double t = 0.0;
  while (t < t_end) {
    const int flag = CVode(mem, t_end, x, &t, CV_NORMAL);
    if (flag == CV_ROOT_RETURN) {
      int found[2] = {0, 0};
      CVodeGetRootInfo(mem, found);
      State s{NV_Ith_S(x, 0), NV_Ith_S(x, 1)};
      treat(s, found[0] ? Stop::contact : Stop::apex);
      NV_Ith_S(x, 0) = s[0];
      NV_Ith_S(x, 1) = s[1];
      CVodeReInit(mem, t, x);
    } else if (flag < 0) {
      break;
    }
  }
  const Result r{user.calls, NV_Ith_S(x, 0)};
  CVodeFree(&mem);
  SUNNonlinSolFree(nls);
  N_VDestroy(x);
  SUNContext_Free(&ctx);
  return r;
}

// balldrop's own: a pair at a tolerance, RK4 with located events at a time step.
Result balldrop_pair(Pair pair, double tol) {
  double y = std::nan("");
  const RunTotals totals = run_adaptive(
      pair, Tolerance{tol, tol}, model, t_end, SampleTimes{},
      [&](int, const SchemeSample& s) {
        if (s.t == t_end) y = s.y;
      },
      [](int, const SchemeSample&) {}, [](Event, double) {});
  return {totals.evaluations, y};
}

Result balldrop_rk4(double dt, BounceTreatment treatment) {
  const BallModel m = model_at_dt(dt);
  const int steps = static_cast<int>(grid_steps(m.duration, dt));
  double y = std::nan("");
  const RunTotals totals =
      run_scheme(Scheme::rk4, treatment, m, steps, [&](int n, const SchemeSample& s) {
        if (n == steps) y = s.y;
      });
  return {totals.evaluations, y};
}

// The least wall time of whole runs, in microseconds: repeated for at least 0.2 s.
template <typename Run>
double least_time(Run&& run) {
  using clock = std::chrono::steady_clock;
  double best = std::numeric_limits<double>::infinity();
  const clock::time_point start = clock::now();
  for (int i = 0; i < 3 || (clock::now() - start < std::chrono::milliseconds(200) && i < 10000);
       ++i) {
    const clock::time_point t0 = clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::micro>(clock::now() - t0).count());
  }
  return best;
}

template <typename Run>
void line(const char* solver, double setting, double exact_y, Run&& run) {
  const Result r = run();
  std::printf("%s %.0e %ld %.6e %.3f\n", solver, setting, r.evaluations, r.y_150 - exact_y,
              least_time(run));
}

}  // namespace

int main() {
  const ExactDrop exact(model, t_end);
  const double y = exact_at(exact.trajectory(), t_end).y;
  std::printf("# y_150=%.17g g=%.17g k=%.17g h0=%.17g Boost=%d.%d SUNDIALS=%s\n", y, model.g,
              model.k, model.h0, BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000,
              SUNDIALS_VERSION);
  for (int d = 3; d <= 13; ++d) {
    const double tol = std::pow(10.0, -d);
    line("balldrop-dopri5", tol, y, [&] { return balldrop_pair(Pair::dopri5, tol); });
    line("balldrop-dop853", tol, y, [&] { return balldrop_pair(Pair::dop853, tol); });
    line("boost-dopri5", tol, y, [&] { return boost_dopri5(tol, false); });
    line("boost-dopri5+apex", tol, y, [&] { return boost_dopri5(tol, true); });
    line("boost-fehlberg78", tol, y, [&] { return boost_fehlberg78(tol, false); });
    line("boost-fehlberg78+apex", tol, y, [&] { return boost_fehlberg78(tol, true); });
    line("cvode-adams", tol, y, [&] { return cvode_adams(tol, false); });
    line("cvode-adams+apex", tol, y, [&] { return cvode_adams(tol, true); });
  }
  for (const double dt : {0.4, 0.2, 0.1, 0.05, 0.025, 0.0125}) {
    line("balldrop-rk4-events", dt, y, [&] { return balldrop_rk4(dt, BounceTreatment::events); });
    line("balldrop-rk4-dense", dt, y, [&] { return balldrop_rk4(dt, BounceTreatment::dense); });
  }
  // The counter-experiment: the first fall alone, to 60 s, one smooth piece without an
  // event or a restart, the solver names prefixed with "fall:".
  t_end = 60.0;
  const double y_60 = exact_at(exact.trajectory(), t_end).y;
  for (const int d : {6, 9, 12}) {
    const double tol = std::pow(10.0, -d);
    line("fall:balldrop-dop853", tol, y_60, [&] { return balldrop_pair(Pair::dop853, tol); });
    line("fall:boost-dopri5", tol, y_60, [&] { return boost_dopri5(tol, false); });
    line("fall:cvode-adams", tol, y_60, [&] { return cvode_adams(tol, false); });
  }
  return 0;
}
