// SPDX-License-Identifier: MIT
// The engine for the browser page: the WebAssembly module's functions, over sim/ and
// study/ alone. A run's inputs come as the command line's options (their names without
// "--", their values as the user wrote them), are checked by the engine's own checks and
// refused in its words; the rows come back as one Float64Array per column. The one-run
// file is written by the same lines as balldrop-schemes --out (sim/run_file_text.h).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/ball_model.h"
#include "sim/one_run.h"
#include "sim/run_file_text.h"
#include "sim/schemes.h"
#include "sim/validation.h"
#include "study/schemes_study.h"

namespace balldrop {
namespace {

using emscripten::val;

// A run's inputs read from a JS object, or the refusal's words and the option they name
// ("" where they name none).
struct Inputs {
  RunRequest request;
  std::string refusal;
  std::string field;
};

// The inputs' values by option name (the engine's run_options): a value that is null,
// undefined or the empty text is not given. Any other key is refused, as the command line
// refuses an unknown option; the rest is the engine's read_run.
Inputs read_inputs(const val& object) {
  Inputs in;
  const std::vector<RunOption> all = run_options();
  std::vector<std::string> texts(all.size());
  std::vector<const char*> values(all.size(), nullptr);
  const val keys = val::global("Object").call<val>("keys", object);
  const int n = keys["length"].as<int>();
  for (int i = 0; i < n; ++i) {
    const std::string key = keys[i].as<std::string>();
    const val value = object[key];
    std::size_t which = all.size();
    for (std::size_t k = 0; k < all.size(); ++k) {
      if (key == all[k].name) which = k;
    }
    if (which == all.size()) {
      std::string names;
      for (const RunOption& o : all) names += (names.empty() ? "--" : ", --") + std::string(o.name);
      in.refusal = "unknown option '--" + shown_text(key) + "'; the options are " + names;
      return in;
    }
    if (value.isNull() || value.isUndefined()) continue;
    texts[which] = val::global("String")(value).as<std::string>();
  }
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (!texts[k].empty()) values[k] = texts[k].c_str();
  }
  in.refusal = read_run(values, Spelling::option, false, in.request, in.field);
  return in;
}

val refused(const Inputs& in) {
  val out = val::object();
  out.set("refusal", in.refusal);
  out.set("field", in.field);
  return out;
}

// A copy of the doubles as a Float64Array of JS's own memory, which the module's memory
// growing does not detach.
val float64_array(const std::vector<double>& v) {
  // slice() of the view onto the module's memory is the one copy.
  return val(emscripten::typed_memory_view(v.size(), v.data())).call<val>("slice");
}

const char* end_name(RunEnd end) {
  switch (end) {
    case RunEnd::gave_up:
      return "gave_up";
    case RunEnd::unstable:
      return "unstable";
    case RunEnd::whole:
      break;
  }
  return "whole";
}

// The rows that come between two calls of the progress function: about a frame's work.
constexpr long progress_rows = 1L << 16;

// One run: {refusal, field} for refused inputs; else its columns by name, its totals, its
// events' times, how it ended and the ball's derived quantities. progress, where it is a
// function, is called with the time reached every progress_rows rows.
val run(const val& inputs, const val& progress) {
  const Inputs in = read_inputs(inputs);
  if (!in.refusal.empty()) return refused(in);
  const RunRequest& request = in.request;
  const bool report = progress.typeOf().as<std::string>() == "function";
  std::vector<double> columns[run_column_count];
  const long planned = planned_rows(request);
  if (planned > 0) {
    for (std::vector<double>& c : columns) c.reserve(static_cast<std::size_t>(planned));
  }
  std::vector<double> contacts, apexes;
  long rows = 0;
  const RunOutcome outcome = run_drop(
      request,
      [&](const RunRow& r) {
        for (int c = 0; c < run_column_count; ++c) columns[c].push_back(r.*run_columns[c].field);
        if (report && ++rows % progress_rows == 0) progress(r.t);
      },
      [&](Event e, double t) {
        if (e == Event::contact) contacts.push_back(t);
        if (e == Event::apex) apexes.push_back(t);
      });
  val out = val::object();
  val data = val::object();
  for (int c = 0; c < run_column_count; ++c)
    data.set(run_columns[c].name, float64_array(columns[c]));
  out.set("columns", data);
  out.set("rows", static_cast<double>(outcome.rows));
  out.set("evaluations", static_cast<double>(outcome.totals.evaluations));
  out.set("accepted", static_cast<double>(outcome.totals.accepted));
  out.set("rejected", static_cast<double>(outcome.totals.rejected));
  out.set("contacts", float64_array(contacts));
  out.set("apexes", float64_array(apexes));
  out.set("end", end_name(outcome.end));
  out.set("end_text", run_end_text(request, outcome, Spelling::option));
  out.set("scheme", scheme_name(request.scheme));
  out.set("bounce", treatment_name(request.treatment));
  out.set("adaptive", adaptive_scheme(request.scheme));
  out.set("dt", request.dt);
  out.set("rtol", request.tol.rtol);
  out.set("atol", request.tol.atol);
  out.set("duration", request.duration);
  const Ball ball = derive_ball(request.ball);
  out.set("m", ball.m);
  out.set("A", ball.A);
  out.set("k", ball.k);
  out.set("v_term", ball.v_term);
  return out;
}

// The one-run file of the inputs, byte for byte as balldrop-schemes --out writes it for
// the same options: {csv} (with end_text where the run did not end whole, as the program
// says on standard error), or {refusal, field}.
val run_csv(const val& inputs) {
  const Inputs in = read_inputs(inputs);
  if (!in.refusal.empty()) return refused(in);
  std::string text;
  char buf[run_line_max];
  text.append(buf, put_run_header(buf));
  const long planned = planned_rows(in.request);
  if (planned > 0) text.reserve(static_cast<std::size_t>(planned) * 80);
  const RunOutcome outcome = run_drop(
      in.request, [&](const RunRow& r) { text.append(buf, put_run_row(buf, r)); },
      [](Event, double) {});
  val out = val::object();
  out.set("csv", text);
  out.set("end_text", run_end_text(in.request, outcome, Spelling::option));
  return out;
}

// The engine's tables, for the page's controls and labels.
val parameters() {
  val list = val::array();
  for (const ParamRange& r : param_ranges) {
    val d = val::object();
    d.set("name", r.name);
    d.set("option", r.option);
    d.set("what", r.what);
    d.set("unit", r.unit);
    d.set("low", r.low);
    d.set("low_open", r.low_open);
    d.set("high", r.high);
    d.set("high_open", r.high_open);
    if (std::isnan(r.fallback)) {
      d.set("fallback", val::null());
    } else {
      d.set("fallback", r.fallback);
      d.set("fallback_text", shortest_text(r.fallback));
    }
    d.set("ball", r.field != nullptr);
    d.set("metavar", r.metavar);
    d.set("help", r.help);
    list.call<void>("push", d);
  }
  return list;
}

const char* kind_name(SchemeKind kind) {
  switch (kind) {
    case SchemeKind::whole_step:
      return "whole_step";
    case SchemeKind::pair:
      return "pair";
    case SchemeKind::leapfrog:
      break;
  }
  return "leapfrog";
}

val schemes() {
  val list = val::array();
  for (const SchemeName& s : scheme_names) {
    val d = val::object();
    d.set("name", s.name);
    d.set("what", s.what);
    d.set("order", s.order);
    d.set("kind", kind_name(s.kind));
    val treatments = val::array();
    for (const TreatmentName& t : treatment_names) {
      if (runs_with(s.scheme, t.treatment)) treatments.call<void>("push", val(t.name));
    }
    d.set("treatments", treatments);
    list.call<void>("push", d);
  }
  return list;
}

val treatments() {
  val list = val::array();
  for (const TreatmentName& t : treatment_names) {
    val d = val::object();
    d.set("name", t.name);
    d.set("what", t.what);
    list.call<void>("push", d);
  }
  return list;
}

val columns() {
  val list = val::array();
  for (const RunColumn& c : run_columns) {
    val d = val::object();
    d.set("name", c.name);
    d.set("unit", c.unit);
    d.set("at", c.at);
    d.set("what", c.what);
    list.call<void>("push", d);
  }
  return list;
}

// The schemes study of the program's ball: {columns: [{name, unit}], data: {name: the
// column's values}}, a number column as a Float64Array, a name column as an array of
// texts.
val study() {
  std::vector<SchemeRow> rows(schemes_rows);
  schemes_study(*reinterpret_cast<SchemeRow(*)[schemes_rows]>(rows.data()));
  val names = val::array();
  val data = val::object();
  for (const SchemeColumn& c : scheme_columns) {
    val d = val::object();
    d.set("name", c.name);
    d.set("unit", c.unit);
    names.call<void>("push", d);
    if (c.text) {
      val texts = val::array();
      for (const SchemeRow& r : rows) texts.call<void>("push", val(c.text(r)));
      data.set(c.name, texts);
    } else {
      std::vector<double> numbers;
      for (const SchemeRow& r : rows) numbers.push_back(c.number(r));
      data.set(c.name, float64_array(numbers));
    }
  }
  val out = val::object();
  out.set("columns", names);
  out.set("data", data);
  return out;
}

}  // namespace
}  // namespace balldrop

EMSCRIPTEN_BINDINGS(balldrop) {
  emscripten::function("run", &balldrop::run);
  emscripten::function("run_csv", &balldrop::run_csv);
  emscripten::function("parameters", &balldrop::parameters);
  emscripten::function("schemes", &balldrop::schemes);
  emscripten::function("treatments", &balldrop::treatments);
  emscripten::function("columns", &balldrop::columns);
  emscripten::function("study", &balldrop::study);
}
