// SPDX-License-Identifier: MIT
// The engine for the browser page: the WebAssembly module's functions, over sim/ and
// study/ alone. A run's inputs come as the command line's options (their names without
// "--", their values as the user wrote them), are checked by the engine's own checks and
// refused in its words; the rows come back as one Float64Array per column. The one-run
// file is written by the same lines as balldrop-schemes --out (app/run_file_text.h).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_file_text.h"
#include "sim/ball_model.h"
#include "sim/one_run.h"
#include "sim/schemes.h"
#include "sim/validation.h"
#include "study/schemes_study.h"

namespace balldrop {
namespace {

using emscripten::val;

// The options of a run, as balldrop-schemes spells them after "--" (without --out).
struct Option {
  const char* name;
  Param param;  // Param::none for the two names
};

std::vector<Option> options() {
  std::vector<Option> o = {{"scheme", Param::none}, {"bounce", Param::none}};
  for (const Param p : {Param::dt, Param::rtol, Param::atol, Param::every, Param::duration}) {
    o.push_back({param_range(p).option, p});
  }
  for (const ParamRange& r : param_ranges) {
    if (r.field) o.push_back({r.option, r.param});
  }
  return o;
}

// A decimal number, the whole text, as the command line reads one: an optional sign,
// digits with an optional point (or a point and digits), an optional exponent.
bool read_decimal(const char* text, double& v) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  bool any = p > digits;
  if (*p == '.') {
    ++p;
    const char* fraction = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    any = any || p > fraction;
  }
  if (!any) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    const char* exponent = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (p == exponent) return false;
  }
  if (*p != '\0') return false;
  v = std::strtod(text, nullptr);
  return true;
}

// A run's inputs read from a JS object, or the refusal's words and the option they name
// ("" where they name none).
struct Inputs {
  RunSpec spec;
  std::string refusal;
  std::string field;
};

// The inputs' values by option: a value that is null, undefined or the empty text is not
// given. Any other key is refused, as the command line refuses an unknown option.
Inputs read_inputs(const val& object) {
  Inputs in;
  const std::vector<Option> all = options();
  std::vector<std::string> values(all.size());
  std::vector<bool> given(all.size(), false);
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
      for (const Option& o : all) names += (names.empty() ? "--" : ", --") + std::string(o.name);
      in.refusal = "unknown option '--" + shown_text(key) + "'; the options are " + names;
      return in;
    }
    if (value.isNull() || value.isUndefined()) continue;
    values[which] = val::global("String")(value).as<std::string>();
    given[which] = !values[which].empty();
  }

  GivenInputs numbers;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k].param != Param::none && given[k]) numbers[all[k].param] = true;
  }
  RunSpec& run = in.spec;
  in.refusal = check_choice(given[0] ? values[0].c_str() : nullptr,
                            given[1] ? values[1].c_str() : nullptr, numbers, Spelling::option, run);
  if (!in.refusal.empty()) {
    // The words begin with the option they refuse: "--bounce: ...", "--dt: ...".
    const std::size_t end = in.refusal.find_first_of(" :");
    in.field = in.refusal.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    return in;
  }
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Param p = all[k].param;
    if (p == Param::none || !given[k]) continue;
    double v = 0.0;
    if (!read_decimal(values[k].c_str(), v)) {
      in.refusal = param_spelled(p, Spelling::option) + ": '" + shown_text(values[k]) +
                   "' is not a decimal number";
      in.field = all[k].name;
      return in;
    }
    const ParamRange& range = param_range(p);
    if (range.field) {
      run.ball.*range.field = v;
    } else if (p == Param::dt) {
      run.dt = v;
    } else if (p == Param::rtol) {
      run.tol.rtol = v;
    } else if (p == Param::atol) {
      run.tol.atol = v;
    } else if (p == Param::every) {
      run.every = v;
      run.rows = RowsAt::every;
    } else if (p == Param::duration) {
      run.duration = v;
    }
  }
  const Refusal refusal = check_run_spec(run);
  if (refusal.param != Param::none) {
    std::string given_text;
    for (std::size_t k = 0; k < all.size(); ++k) {
      if (all[k].param == refusal.param && given[k]) {
        given_text = values[k];
        in.field = all[k].name;
      }
    }
    if (in.field.empty()) in.field = param_range(refusal.param).option;
    in.refusal = refusal_text(refusal, Spelling::option, given_text);
  }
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
  return val::global("Float64Array")
      .new_(emscripten::typed_memory_view(v.size(), v.data()))
      .call<val>("slice");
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
  const RunSpec& spec = in.spec;
  const bool report = progress.typeOf().as<std::string>() == "function";
  std::vector<double> columns[run_column_count];
  const long planned = planned_rows(spec);
  if (planned > 0) {
    for (std::vector<double>& c : columns) c.reserve(static_cast<std::size_t>(planned));
  }
  std::vector<double> contacts, apexes;
  long rows = 0;
  const RunOutcome outcome = run_drop(
      spec,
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
  out.set("end_text", run_end_text(spec, outcome, Spelling::option));
  out.set("scheme", scheme_name(spec.scheme));
  out.set("bounce", treatment_name(spec.treatment));
  out.set("adaptive", adaptive_scheme(spec.scheme));
  out.set("dt", spec.dt);
  out.set("rtol", spec.tol.rtol);
  out.set("atol", spec.tol.atol);
  out.set("duration", spec.duration);
  const Ball ball = derive_ball(spec.ball);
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
  const long planned = planned_rows(in.spec);
  if (planned > 0) text.reserve(static_cast<std::size_t>(planned) * 80);
  const RunOutcome outcome = run_drop(
      in.spec, [&](const RunRow& r) { text.append(buf, put_run_row(buf, r)); },
      [](Event, double) {});
  val out = val::object();
  out.set("csv", text);
  out.set("end_text", run_end_text(in.spec, outcome, Spelling::option));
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
