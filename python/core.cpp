// SPDX-License-Identifier: MIT
// balldrop._core: the engine, sim/ and study/, as Python sees it. Arguments come in as
// doubles and names, results go out as NumPy arrays of float64 made once at their final
// size and filled without the GIL; every check is sim/'s, handed back as data for the
// Python layer (balldrop/__init__.py) to raise.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "sim/adaptive.h"
#include "sim/ball_model.h"
#include "sim/drag.h"
#include "sim/exact_trajectory.h"
#include "sim/scheme_run.h"
#include "sim/schemes.h"
#include "sim/time_step.h"
#include "sim/trace_columns.h"
#include "sim/validation.h"
#include "study/convergence_study.h"
#include "study/schemes_study.h"

namespace py = pybind11;

namespace balldrop {
namespace {

using Params = std::array<double, 6>;  // h0, g, r, rho_ball, rho_air, c_w

BallParams params_of(const Params& p) {
  BallParams b;
  b.h0 = p[0];
  b.g = p[1];
  b.r = p[2];
  b.rho_ball = p[3];
  b.rho_air = p[4];
  b.c_w = p[5];
  return b;
}

TimeGrid grid_of(double dt, double duration) {
  TimeGrid g;
  g.dt = dt;
  g.duration = duration;
  return g;
}

// A refusal as a tuple: (name, what, unit, value, low, low_open, high, high_open, steps,
// contacts), or None when the inputs are accepted.
py::object refusal_of(const Refusal& r) {
  if (r.param == Param::none) return py::none();
  const ParamRange& range = param_range(r.param);
  return py::make_tuple(range.name, range.what, range.unit, r.value, r.low, r.low_open, r.high,
                        range.high_open, r.steps, r.contacts);
}

py::array_t<double> new_array(std::size_t rows, std::size_t columns) {
  return py::array_t<double>({rows, columns});
}

// The program's run: its 13 columns a row per step, ts = 0 .. steps - 1, row-major, and the
// twin's bounce flag.
std::tuple<py::array_t<double>, py::array_t<bool>> run(const Params& p, double dt,
                                                       double duration) {
  const BallModel model = derive_model(params_of(p), grid_of(dt, duration));
  const int steps = grid_step_count(grid_of(dt, duration));
  py::array_t<double> values = new_array(static_cast<std::size_t>(steps), trace_columns);
  py::array_t<bool> bounced(static_cast<py::ssize_t>(steps));
  double* v = values.mutable_data();
  bool* b = bounced.mutable_data();
  {
    py::gil_scoped_release unlocked;
    SimState state = initial_state(model);
    simulate(state, model, steps, [&](int ts, const SimState& s) {
      double* row = v + static_cast<std::size_t>(ts) * trace_columns;
      row[column::t] = step_time(ts, model);
      for (int c = 1; c < trace_columns; ++c) row[c] = s.*column_fields[c];
      b[ts] = s.bounced;
    });
  }
  return {values, bounced};
}

// One run of a scheme: t, y, v, y_exact, v_exact, residual for n = 0 .. steps, the
// evaluations, and the contacts' times.
std::tuple<py::array_t<double>, long, py::array_t<double>> run_one(const std::string& scheme_text,
                                                                   const std::string& bounce_text,
                                                                   const Params& p, double dt,
                                                                   double duration) {
  Scheme scheme;
  BounceTreatment treatment;
  if (!scheme_named(scheme_text.c_str(), scheme) ||
      !treatment_named(bounce_text.c_str(), treatment) || !runs_with(scheme, treatment) ||
      adaptive_scheme(scheme)) {
    throw py::value_error("unknown scheme or treatment, or leapfrog with a located bounce");
  }
  const BallModel model = derive_model(params_of(p), grid_of(dt, duration));
  const int steps = grid_step_count(grid_of(dt, duration));
  py::array_t<double> rows = new_array(static_cast<std::size_t>(steps) + 1, 6);
  double* r = rows.mutable_data();
  std::vector<double> contacts;
  RunTotals totals;
  {
    py::gil_scoped_release unlocked;
    const ExactDrop exact(model, model.duration);
    totals = run_scheme(
        scheme, treatment, model, steps,
        [&](int n, const SchemeSample& s) {
          double* row = r + static_cast<std::size_t>(n) * 6;
          row[0] = s.t;
          row[1] = s.y;
          row[2] = s.v;
          row[3] = exact_at(exact.trajectory(), s.t).y;
          row[4] = exact_at(exact.trajectory(), s.t_v).v;
          row[5] = s.residual;
        },
        [&](double t) { contacts.push_back(t); });
  }
  py::array_t<double> c(static_cast<py::ssize_t>(contacts.size()));
  std::copy(contacts.begin(), contacts.end(), c.mutable_data());
  return {rows, totals.evaluations, c};
}

// One run of an adaptive scheme: t, y, v, y_exact, v_exact, residual at the start, each
// accepted step's end and each event, or at each n*every when every > 0; the evaluations,
// the accepted and rejected steps, the contacts' times, and whether it gave up.
py::tuple run_adaptive_one(const std::string& scheme_text, const Params& p, double rtol,
                           double atol, double every, double duration) {
  Scheme scheme;
  Pair pair;
  if (!scheme_named(scheme_text.c_str(), scheme) || !pair_of(scheme, pair)) {
    throw py::value_error("not an adaptive scheme");
  }
  const BallModel model = derive_model(params_of(p), grid_of(duration, duration));
  std::vector<double> values;
  std::vector<double> contacts;
  RunTotals totals;
  {
    py::gil_scoped_release unlocked;
    const ExactDrop exact(model, model.duration);
    auto row = [&](int, const SchemeSample& s) {
      const double r[] = {s.t,
                          s.y,
                          s.v,
                          exact_at(exact.trajectory(), s.t).y,
                          exact_at(exact.trajectory(), s.t_v).v,
                          s.residual};
      values.insert(values.end(), r, r + 6);
    };
    const bool sampled = every > 0.0;
    totals = run_adaptive(
        pair, Tolerance{rtol, atol}, model, every,
        [&](int n, const SchemeSample& s) {
          if (!sampled) row(n, s);
        },
        [&](int n, const SchemeSample& s) { row(n, s); }, [&](double t) { contacts.push_back(t); });
  }
  py::array_t<double> rows = new_array(values.size() / 6, 6);
  std::copy(values.begin(), values.end(), rows.mutable_data());
  py::array_t<double> c(static_cast<py::ssize_t>(contacts.size()));
  std::copy(contacts.begin(), contacts.end(), c.mutable_data());
  return py::make_tuple(rows, totals.evaluations, totals.accepted, totals.rejected, c,
                        totals.failed);
}

// Height and velocity of the exact drop at each time.
std::tuple<py::array_t<double>, py::array_t<double>> exact(
    const Params& p, double until, py::array_t<double, py::array::forcecast> t) {
  const BallModel model = derive_model(params_of(p), grid_of(until, until));
  const py::buffer_info in = t.request();
  py::array_t<double> y(in.shape), v(in.shape);
  const double* ts = t.data();
  double* ys = y.mutable_data();
  double* vs = v.mutable_data();
  const py::ssize_t n = t.size();
  {
    py::gil_scoped_release unlocked;
    const ExactDrop x(model, until);
    for (py::ssize_t i = 0; i < n; ++i) {
      const ExactPoint q = exact_at(x.trajectory(), ts[i]);
      ys[i] = q.y;
      vs[i] = q.v;
    }
  }
  return {y, v};
}

// The bounces up to until: t_contact, v_contact, t_apex, y_apex a row each.
py::array_t<double> bounces(const Params& p, double until) {
  const BallModel model = derive_model(params_of(p), grid_of(until, until));
  const ExactDrop x(model, until);
  const ExactTrajectory& e = x.trajectory();
  py::array_t<double> out = new_array(static_cast<std::size_t>(e.bounces), 4);
  double* o = out.mutable_data();
  for (int i = 0; i < e.bounces; ++i) {
    const ExactBounce& b = e.bounce[i];
    *o++ = b.t_contact;
    *o++ = b.v_contact;
    *o++ = b.t_apex;
    *o++ = b.y_apex;
  }
  return out;
}

// g - k v|v| at each velocity, as the schemes evaluate it.
py::array_t<double> rhs(const Params& p, py::array_t<double, py::array::forcecast> v) {
  const BallModel model = derive_model(params_of(p), TimeGrid{});
  py::array_t<double> a(v.request().shape);
  const double* vs = v.data();
  double* as = a.mutable_data();
  for (py::ssize_t i = 0; i < v.size(); ++i) as[i] = model.g - drag_deceleration(vs[i], model);
  return a;
}

// One field of every row of a study, as an array of float64.
template <typename Row, std::size_t N, typename Field>
py::array_t<double> column_of(const Row (&rows)[N], Field Row::*field) {
  py::array_t<double> c(static_cast<py::ssize_t>(N));
  double* out = c.mutable_data();
  for (const Row& r : rows) *out++ = static_cast<double>(r.*field);
  return c;
}

// A study's rows as columns: a name and a list of doubles (or of names) each, in the
// files' order.
py::dict convergence() {
  ConvergenceRow rows[convergence_rows];
  {
    py::gil_scoped_release unlocked;
    convergence_study(rows);
  }
  py::dict d;
  auto column = [&](const char* name, auto field) { d[name] = column_of(rows, field); };
  column("dt", &ConvergenceRow::dt);
  column("steps", &ConvergenceRow::steps);
  column("err_y_40", &ConvergenceRow::err_y_40);
  column("order_err_y_40", &ConvergenceRow::order_err_y_40);
  column("err_y_max", &ConvergenceRow::err_y_max);
  column("t_err_y_max", &ConvergenceRow::t_err_y_max);
  column("order_err_y_max", &ConvergenceRow::order_err_y_max);
  column("err_nodrag_40", &ConvergenceRow::err_nodrag_40);
  column("order_err_nodrag_40", &ConvergenceRow::order_err_nodrag_40);
  column("residual_40", &ConvergenceRow::residual_40);
  column("order_residual_40", &ConvergenceRow::order_residual_40);
  return d;
}

py::dict schemes() {
  static SchemeRow rows[schemes_rows];
  {
    py::gil_scoped_release unlocked;
    schemes_study(rows);
  }
  py::dict d;
  std::vector<std::string> scheme, bounce;
  for (const SchemeRow& r : rows) {
    scheme.push_back(scheme_name(r.scheme));
    bounce.push_back(treatment_name(r.treatment));
  }
  d["scheme"] = scheme;
  d["bounce"] = bounce;
  auto column = [&](const char* name, auto field) { d[name] = column_of(rows, field); };
  column("dt", &SchemeRow::dt);
  column("steps", &SchemeRow::steps);
  column("evaluations", &SchemeRow::evaluations);
  column("err_y_40", &SchemeRow::err_y_40);
  column("order_err_y_40", &SchemeRow::order_err_y_40);
  column("err_y_150", &SchemeRow::err_y_150);
  column("order_err_y_150", &SchemeRow::order_err_y_150);
  column("err_y_max", &SchemeRow::err_y_max);
  column("t_err_y_max", &SchemeRow::t_err_y_max);
  column("t_contact", &SchemeRow::t_contact);
  column("err_t_contact", &SchemeRow::err_t_contact);
  column("residual_150", &SchemeRow::residual_150);
  column("order_residual_150", &SchemeRow::order_residual_150);
  column("trace_residual_150", &SchemeRow::trace_residual_150);
  column("tolerance", &SchemeRow::tolerance);
  column("accepted", &SchemeRow::accepted);
  column("rejected", &SchemeRow::rejected);
  return d;
}

}  // namespace
}  // namespace balldrop

PYBIND11_MODULE(_core, m) {
  using namespace balldrop;
  m.doc() = "The balldrop engine; use the balldrop package, which wraps it.";
  // A probe of this module's own compilation: a*b + c with each operation rounded on its
  // own. With a = 1 + 2^-30, b = 1 - 2^-30 and c = -1 it is exactly 0, and -2^-60 where the
  // compiler fused the two into one multiply-add (the tests ask).
  m.def("multiply_add", [](double a, double b, double c) { return a * b + c; });
  m.def("check_params", [](const Params& p) { return refusal_of(check_params(params_of(p))); });
  m.def("check_run", [](const Params& p, double dt, double duration) {
    return refusal_of(check_run(params_of(p), grid_of(dt, duration)));
  });
  m.def("derive", [](const Params& p) {
    const BallModel b = derive_model(params_of(p), TimeGrid{});
    return py::make_tuple(b.m, b.A, b.k, b.v_term);
  });
  m.def("steps", [](double dt, double duration) { return grid_step_count(grid_of(dt, duration)); });
  m.def("run", &run);
  m.def("run_scheme", &run_one);
  m.def("run_adaptive", &run_adaptive_one);
  m.def("check_tolerance",
        [](double rtol, double atol) { return refusal_of(check_tolerance(rtol, atol)); });
  m.def("exact", &exact);
  m.def("bounces", &bounces);
  m.def("rhs", &rhs);
  m.def("convergence_study", &convergence);
  m.def("schemes_study", &schemes);
  std::vector<std::tuple<std::string, std::string, int>> names;
  for (const SchemeName& s : scheme_names) names.emplace_back(s.name, s.what, s.order);
  m.attr("scheme_names") = names;
  std::vector<std::tuple<std::string, std::string>> treatments;
  for (const TreatmentName& t : treatment_names) treatments.emplace_back(t.name, t.what);
  m.attr("treatment_names") = treatments;
  py::list columns;
  for (const char* c : trace_column_names) columns.append(c);
  m.attr("trace_columns") = columns;
  m.attr("early_time") = early_time;
  m.attr("grid_steps_max") = grid_steps_max;
  m.attr("exact_contacts_max") = exact_contacts_max;
  m.attr("drag_length_max") = drag_length_max;
}
