// SPDX-License-Identifier: MIT
// balldrop._core: the engine, sim/ and study/, as Python sees it. Arguments come in as
// doubles, names and NumPy arrays (read as NumPy lays them out, copied where they are not
// C-contiguous doubles), results go out as NumPy arrays of float64 made once at their
// final size where it is known and filled without the GIL. Every check and every
// refusal's words are the engine's: a refusal is raised as ValueError with its text. The
// names of the parameters, schemes, treatments and columns come from the engine's tables.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "sim/ball_model.h"
#include "sim/drag.h"
#include "sim/exact_trajectory.h"
#include "sim/one_run.h"
#include "sim/schemes.h"
#include "sim/time_step.h"
#include "sim/trace_columns.h"
#include "sim/validation.h"
#include "study/convergence_study.h"
#include "study/schemes_study.h"

namespace py = pybind11;

namespace balldrop {
namespace {

// An array argument as C-contiguous doubles: a view, a reversal or a column of another
// array is copied into that layout first, so that its values are read where NumPy has
// them.
using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The ball's parameters, in the order of the engine's table (BALL_PARAMS in Python).
using Params = std::vector<double>;

BallParams params_of(const Params& p) {
  BallParams b;
  std::size_t i = 0;
  for (const ParamRange& r : param_ranges) {
    if (!r.field) continue;
    if (i < p.size()) b.*r.field = p[i];
    ++i;
  }
  if (i != p.size()) throw py::value_error("the ball takes one value for each of BALL_PARAMS");
  return b;
}

void raise_if(const Refusal& r) {
  if (r.param != Param::none) throw py::value_error(refusal_text(r, Spelling::name));
}

py::array_t<double> new_array(std::size_t rows, std::size_t columns) {
  return py::array_t<double>({rows, columns});
}

// The program's run: its 13 columns a row per step, ts = 0 .. steps - 1, row-major, and the
// twin's bounce flag.
std::tuple<py::array_t<double>, py::array_t<bool>> run(const Params& p, double dt,
                                                       double duration) {
  const BallParams params = params_of(p);
  raise_if(check_run(params, TimeGrid{dt, duration}));
  const BallModel model = derive_model(params, TimeGrid{dt, duration});
  const int steps = grid_step_count(TimeGrid{dt, duration});
  py::array_t<double> values = new_array(static_cast<std::size_t>(steps), trace_columns);
  py::array_t<bool> bounced(static_cast<py::ssize_t>(steps));
  double* v = values.mutable_data();
  bool* b = bounced.mutable_data();
  {
    py::gil_scoped_release unlocked;
    SimState state = initial_state(model);
    simulate(state, model, steps, [&](int ts, const SimState& s) {
      double* row = v + static_cast<std::size_t>(ts) * trace_columns;
      const auto values_of_step = trace_values(ts, model, s);
      for (int c = 0; c < trace_columns; ++c) row[c] = values_of_step[c];
      b[ts] = s.bounced;
    });
  }
  // A run whose state stops being finite is no run: said in the engine's words.
  for (int ts = 0; ts < steps; ++ts) {
    const double* row = v + static_cast<std::size_t>(ts) * trace_columns;
    if (std::isfinite(row[column::y]) && std::isfinite(row[column::v_y])) continue;
    RunRequest request;
    request.dt = dt;
    RunOutcome outcome{};
    outcome.end = RunEnd::unstable;
    outcome.t_unstable = row[column::t];
    outcome.kvdt = model.k * model.v_term * dt;
    throw std::runtime_error(run_end_text(request, outcome, Spelling::name));
  }
  return {values, bounced};
}

// A NumPy array of float64 of rows by columns over the doubles of a vector, which the
// array then holds and frees with itself: the values are handed over without a copy.
py::array_t<double> array_owning(std::vector<double>&& values, std::size_t columns) {
  auto* held = new std::vector<double>(std::move(values));
  const py::capsule owner(held, [](void* v) { delete static_cast<std::vector<double>*>(v); });
  return py::array_t<double>({held->size() / columns, columns}, held->data(), owner);
}

// A one-dimensional array of float64 with the values.
py::array_t<double> array_of(const std::vector<double>& values) {
  py::array_t<double> a(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), a.mutable_data());
  return a;
}

// The keys of run_one's dict, in its order: the columns' names, then the counts', the
// events' and t_rest. Made at the first call, under the GIL, so that each is made and
// hashed once; never freed: the interpreter may be gone when the program's static
// objects are destroyed.
const py::object* run_keys() {
  static const py::object* const keys = [] {
    auto* k = new std::vector<py::object>;
    for (const RunColumn& c : run_columns) k->push_back(py::str(c.name));
    for (const char* name :
         {"evaluations", "accepted", "rejected", "contacts", "apexes", "t_rest"}) {
      k->push_back(py::str(name));
    }
    return k->data();
  }();
  return keys;
}

// One run through the engine's entry point, as the dict of run_scheme and run_adaptive:
// each column by name (a view of one array of rows, a row per RunRow), the counts, the
// events' times and t_rest. A refusal raises ValueError, a run that did not end whole
// RuntimeError, in the engine's words. None for a number not given.
py::dict run_one(const std::string& scheme, const py::object& bounce, const std::string& rest,
                 const py::object& restart, const Params& p, const py::object& dt,
                 const py::object& rtol, const py::object& atol, double duration,
                 const py::object& every, const py::object& times) {
  RunRequest request;
  GivenInputs given;
  given[Param::dt] = !dt.is_none();
  given[Param::rtol] = !rtol.is_none();
  given[Param::atol] = !atol.is_none();
  given[Param::every] = !every.is_none();
  const std::string bounce_text = bounce.is_none() ? "" : bounce.cast<std::string>();
  const std::string choice =
      check_choice(scheme.c_str(), bounce.is_none() ? nullptr : bounce_text.c_str(), given,
                   Spelling::name, request);
  if (!choice.empty()) throw py::value_error(choice);
  const std::string rest_refusal = check_rest(rest.c_str(), Spelling::name, request);
  if (!rest_refusal.empty()) throw py::value_error(rest_refusal);
  const std::string restart_text = restart.is_none() ? "" : restart.cast<std::string>();
  const std::string restart_refusal =
      check_restart(restart.is_none() ? nullptr : restart_text.c_str(), Spelling::name, request);
  if (!restart_refusal.empty()) throw py::value_error(restart_refusal);
  request.ball = params_of(p);
  request.duration = duration;
  if (given[Param::dt]) request.dt = dt.cast<double>();
  if (given[Param::rtol]) request.tol.rtol = rtol.cast<double>();
  if (given[Param::atol]) request.tol.atol = atol.cast<double>();
  if (given[Param::every]) {
    request.rows = RowsAt::every;
    request.every = every.cast<double>();
  }
  Doubles at;
  if (!times.is_none()) {
    at = times.cast<Doubles>();
    request.rows = RowsAt::times;
    request.times = at.data();
    request.time_count = static_cast<long>(at.size());
  }
  raise_if(check_run_request(request));

  // The rows in one vector of doubles, reserved at their number where that is known,
  // which the returned array then holds: written once, never copied.
  std::vector<double> values;
  const long planned = planned_rows(request);
  if (planned > 0) values.reserve(static_cast<std::size_t>(planned) * run_column_count);
  std::vector<double> contacts, apexes;
  RunOutcome outcome;
  {
    py::gil_scoped_release unlocked;
    outcome = run_drop(
        request,
        [&](const RunRow& r) {
          for (const RunColumn& c : run_columns) values.push_back(r.*c.field);
        },
        [&](Event e, double t) { (e == Event::contact ? contacts : apexes).push_back(t); });
  }
  const std::string ended = run_end_text(request, outcome, Spelling::name);
  if (!ended.empty()) throw std::runtime_error(ended);
  const py::array_t<double> rows = array_owning(std::move(values), run_column_count);
  // Each column a view of the rows: every run_column_count-th double from its own.
  const py::object* key = run_keys();
  py::dict d;
  const py::ssize_t n = rows.shape(0);
  const py::ssize_t stride = run_column_count * static_cast<py::ssize_t>(sizeof(double));
  const double* column = rows.data();
  for (int c = 0; c < run_column_count; ++c) {
    d[*key++] = py::array_t<double>({n}, {stride}, column++, rows);
  }
  d[*key++] = outcome.totals.evaluations;
  d[*key++] = outcome.totals.accepted;
  d[*key++] = outcome.totals.rejected;
  d[*key++] = array_of(contacts);
  d[*key++] = array_of(apexes);
  d[*key] = outcome.t_rest;
  return d;
}

// Height and velocity of the exact drop at each time, over [0, until]; until None: up to
// the latest of the times.
std::tuple<py::array_t<double>, py::array_t<double>> exact(const Params& p,
                                                           const py::object& until_given,
                                                           const Doubles& t) {
  const BallParams params = params_of(p);
  raise_if(check_params(params));
  const long n_times = static_cast<long>(t.size());
  double until = 0.0;
  if (until_given.is_none()) {
    raise_if(check_times(t.data(), n_times, HUGE_VAL, false));
    for (long i = 0; i < n_times; ++i) until = std::max(until, t.data()[i]);
    // A duration of 0 holds no contact: only a longer one is counted and bounded.
    if (until > 0.0) raise_if(check_duration(params, until));
  } else {
    until = until_given.cast<double>();
    raise_if(check_duration(params, until));
    raise_if(check_times(t.data(), n_times, until, false));
  }
  const Ball ball = derive_ball(params);
  std::vector<py::ssize_t> shape(t.shape(), t.shape() + t.ndim());
  py::array_t<double> y(shape), v(shape);
  const double* ts = t.data();
  double* ys = y.mutable_data();
  double* vs = v.mutable_data();
  const py::ssize_t n = t.size();
  {
    py::gil_scoped_release unlocked;
    const ExactDrop x(ball, until);
    for (py::ssize_t i = 0; i < n; ++i) {
      const ExactPoint q = exact_at(x.trajectory(), ts[i]);
      ys[i] = q.y;
      vs[i] = q.v;
    }
  }
  return {y, v};
}

// The bounces up to until, a row each, in the columns' order.
py::array_t<double> bounces(const Params& p, double until) {
  const BallParams params = params_of(p);
  raise_if(check_params(params));
  raise_if(check_duration(params, until));
  const ExactDrop x(derive_ball(params), until);
  const ExactTrajectory& e = x.trajectory();
  py::array_t<double> out =
      new_array(static_cast<std::size_t>(e.bounces), std::size(exact_bounce_columns));
  double* o = out.mutable_data();
  for (int i = 0; i < e.bounces; ++i) {
    for (const ExactBounceColumn& c : exact_bounce_columns) *o++ = e.bounce[i].*c.field;
  }
  return out;
}

// g - k v|v| at each velocity, as the schemes evaluate it.
py::array_t<double> rhs(const Params& p, const Doubles& v) {
  const BallParams params = params_of(p);
  raise_if(check_params(params));
  const Ball model = derive_ball(params);
  std::vector<py::ssize_t> shape(v.shape(), v.shape() + v.ndim());
  py::array_t<double> a(shape);
  const double* vs = v.data();
  double* as = a.mutable_data();
  for (py::ssize_t i = 0; i < v.size(); ++i) as[i] = model.g - drag_deceleration(vs[i], model);
  return a;
}

// A study's rows as columns, by the engine's column list: a name and an array of
// float64 (or a list of names) each, in the file's order.
template <typename Row, std::size_t N, std::size_t C>
py::dict columns_of(const std::vector<Row>& rows, const StudyColumnDef<Row> (&columns)[C]) {
  py::dict d;
  for (const StudyColumnDef<Row>& c : columns) {
    if (c.text) {
      std::vector<std::string> names;
      for (const Row& r : rows) names.push_back(c.text(r));
      d[c.name] = names;
    } else {
      py::array_t<double> a(static_cast<py::ssize_t>(rows.size()));
      double* o = a.mutable_data();
      for (const Row& r : rows) *o++ = c.number(r);
      d[c.name] = a;
    }
  }
  return d;
}

// Each call fills rows of its own: two threads never share them.
py::dict convergence() {
  std::vector<ConvergenceRow> rows(convergence_rows);
  {
    py::gil_scoped_release unlocked;
    convergence_study(*reinterpret_cast<ConvergenceRow(*)[convergence_rows]>(rows.data()));
  }
  return columns_of<ConvergenceRow, convergence_rows>(rows, convergence_columns);
}

py::dict schemes() {
  std::vector<SchemeRow> rows(schemes_rows);
  {
    py::gil_scoped_release unlocked;
    schemes_study(*reinterpret_cast<SchemeRow(*)[schemes_rows]>(rows.data()));
  }
  return columns_of<SchemeRow, schemes_rows>(rows, scheme_columns);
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
  m.def("check_params", [](const Params& p) {
    const Refusal r = check_params(params_of(p));
    return r.param == Param::none ? py::object(py::none())
                                  : py::object(py::str(refusal_text(r, Spelling::name)));
  });
  m.def("derive", [](const Params& p) {
    const Ball b = derive_ball(params_of(p));
    return py::make_tuple(b.m, b.A, b.k, b.v_term);
  });
  m.def("run", &run);
  m.def("run_one", &run_one);
  m.def("exact", &exact);
  m.def("bounces", &bounces);
  m.def("rhs", &rhs);
  m.def("convergence_study", &convergence);
  m.def("schemes_study", &schemes);
  // The engine's tables.
  py::list params;
  for (const ParamRange& r : param_ranges) {
    py::dict d;
    d["name"] = r.name;
    d["option"] = r.option;
    d["what"] = r.what;
    d["unit"] = r.unit;
    d["low"] = r.low;
    d["low_open"] = r.low_open;
    d["high"] = r.high;
    d["high_open"] = r.high_open;
    d["default"] = r.fallback;
    d["ball"] = r.field != nullptr;
    d["help"] = r.help;
    params.append(d);
  }
  m.attr("params") = params;
  py::list schemes_table;
  for (const SchemeName& s : scheme_names) {
    schemes_table.append(py::make_tuple(s.name, s.what, s.order, s.kind == SchemeKind::pair));
  }
  m.attr("scheme_names") = schemes_table;
  std::vector<std::tuple<std::string, std::string>> treatments;
  for (const TreatmentName& t : treatment_names) treatments.emplace_back(t.name, t.what);
  m.attr("treatment_names") = treatments;
  std::vector<std::tuple<std::string, std::string>> restarts;
  for (const RestartName& r : restart_names) restarts.emplace_back(r.name, r.what);
  m.attr("restart_names") = restarts;
  m.attr("restart_default") = restart_name(restart_default);
  py::list trace;
  for (const char* c : trace_column_names) trace.append(c);
  m.attr("trace_columns") = trace;
  py::list run_cols;
  for (const RunColumn& c : run_columns) run_cols.append(c.name);
  m.attr("run_columns") = run_cols;
  py::list bounce_cols;
  for (const ExactBounceColumn& c : exact_bounce_columns) bounce_cols.append(c.name);
  m.attr("bounce_columns") = bounce_cols;
  m.attr("early_time") = early_time;
  m.attr("grid_steps_max") = grid_steps_max;
  m.attr("exact_contacts_max") = exact_contacts_max;
  m.attr("drag_length_max") = drag_length_max;
}
