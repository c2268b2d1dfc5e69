// SPDX-License-Identifier: MIT
// One run of the drop as every front-end asks for it: its checks and their words.
#include "sim/one_run.h"

#include "sim/number_text.h"

namespace balldrop {

namespace {

// "leapfrog, euler, kdk_implicit, rk4" and the like, from a names table.
template <typename Table>
std::string names_of(const Table& table) {
  std::string s;
  // The separator goes in before an entry once s holds text, so a table of one entry gives its
  // name alone, without a comma.
  for (const auto& entry : table) s += (s.empty() ? "" : ", ") + std::string(entry.name);
  return s;
}

}  // namespace

// Returns the words of the first refusal, or an empty string when the choice stands. The request's
// scheme and treatment are written as they are read, so after a refusal they may already have
// changed. given says which numbers were supplied, not what they are, so this can run before one
// of them is parsed. option_refused finds the refused option again from these words: a refusal
// must either begin with the option's name or end in that name followed by " is missing".
std::string check_choice(const char* scheme_text, const char* bounce_text, const GivenInputs& given,
                         Spelling spelling, RunRequest& request) {
  auto spelled = [spelling](Param p) { return param_spelled(p, spelling); };
  const std::string scheme_option = spelling == Spelling::option ? "--scheme" : "scheme";
  const std::string bounce_option = spelling == Spelling::option ? "--bounce" : "bounce";
  // A null scheme_text has to be turned away before scheme_named reads it. There is no default
  // scheme.
  if (!scheme_text) return scheme_option + " is missing: one of " + names_of(scheme_names);
  if (!scheme_named(scheme_text, request.scheme)) {
    return scheme_option + ": unknown scheme '" + shown_text(scheme_text) + "'; one of " +
           names_of(scheme_names);
  }
  const std::string name = scheme_name(request.scheme);
  const bool adaptive = adaptive_scheme(request.scheme);
  // A scheme with one treatment needs none named.
  if (!bounce_text) {
    if (!adaptive) {
      return scheme_option + " " + name + " goes with " + bounce_option + " and " +
             spelled(Param::dt) + ": " + bounce_option + " is missing";
    }
    // For an adaptive scheme an absent bounce means dense, the one treatment it runs with, so the
    // runs_with check below then has nothing to object to.
    request.treatment = BounceTreatment::dense;
  } else if (!treatment_named(bounce_text, request.treatment)) {
    return bounce_option + ": unknown treatment '" + shown_text(bounce_text) + "'; one of " +
           names_of(treatment_names);
  }
  if (!runs_with(request.scheme, request.treatment)) {
    return bounce_option + ": " + name +
           (adaptive ? " runs with dense only (it finds its events on its interpolant)"
                     : " runs with mirror only (its velocity is half a step behind its height)");
  }
  // An adaptive scheme needs both tolerances; with neither given, rtol is the one reported. every
  // is optional here and is left to the later checks.
  if (adaptive) {
    if (given[Param::dt]) {
      return spelled(Param::dt) + ": " + name + " is adaptive: it takes " + spelled(Param::rtol) +
             " and " + spelled(Param::atol) + " instead";
    }
    for (const Param p : {Param::rtol, Param::atol}) {
      if (!given[p]) {
        return scheme_option + " " + name + " goes with " + spelled(Param::rtol) + " and " +
               spelled(Param::atol) + ": " + spelled(p) + " is missing";
      }
    }
    return "";
  }
  // Inputs that do not belong are refused before a missing dt is: rk4 with an rtol and no dt is
  // told about the rtol first.
  for (const Param p : {Param::rtol, Param::atol, Param::every}) {
    if (given[p]) {
      return spelled(p) + ": " + name + " steps a fixed " + spelled(Param::dt) + "; " + spelled(p) +
             " is for the adaptive schemes";
    }
  }
  if (!given[Param::dt]) {
    return scheme_option + " " + name + " goes with " + bounce_option + " and " +
           spelled(Param::dt) + ": " + spelled(Param::dt) + " is missing";
  }
  return "";
}

std::string check_rest(const char* rest_text, Spelling spelling, RunRequest& request) {
  // The default is set before the text is looked at, so a null rest_text leaves RestRule::rule in
  // the request, whatever it held before. The test for null comes first in the condition and keeps
  // rest_named from being called with it.
  request.rest = RestRule::rule;
  if (!rest_text || rest_named(rest_text, request.rest)) return "";
  return std::string(spelling == Spelling::option ? "--rest" : "rest") + ": unknown rule '" +
         shown_text(rest_text) + "'; one of " + names_of(rest_names);
}

namespace {

// The restart by name, any scheme: the study's pairs.
std::string restart_by_name(const char* restart_text, Spelling spelling, RunRequest& request) {
  request.restart = restart_default;
  if (!restart_text || restart_named(restart_text, request.restart)) return "";
  return std::string(spelling == Spelling::option ? "--restart" : "restart") +
         ": unknown restart '" + shown_text(restart_text) + "'; one of " + names_of(restart_names);
}

}  // namespace

// Reads request.scheme, so check_choice must have filled it in first. A null text is accepted for
// every scheme and leaves restart_default; a named restart is refused for a fixed-step scheme even
// when it names that default. An unknown name is reported before a misplaced one.
std::string check_restart(const char* restart_text, Spelling spelling, RunRequest& request) {
  const std::string named = restart_by_name(restart_text, spelling, request);
  if (!named.empty() || !restart_text) return named;
  const std::string option = spelling == Spelling::option ? "--restart" : "restart";
  if (!adaptive_scheme(request.scheme)) {
    return option + ": " + scheme_name(request.scheme) + " steps a fixed " +
           param_spelled(Param::dt, spelling) + "; " + option + " is for the adaptive schemes";
  }
  return "";
}

bool run_is_adaptive(const RunRequest& request, Pair& pair) {
  return pair_of(request.scheme, pair);
}

// The order is a contract with read_run, whose values run parallel to this list: it takes scheme,
// bounce, rest and restart by their positions 0 to 3 and finds the others by index. A new option
// must not move those four.
std::vector<RunOption> run_options() {
  std::vector<RunOption> o = {{"scheme", Param::none},
                              {"bounce", Param::none},
                              {"rest", Param::none},
                              {"restart", Param::none}};
  for (const Param p : {Param::dt, Param::rtol, Param::atol, Param::every, Param::duration}) {
    o.push_back({param_range(p).option, p});
  }
  // The ranges with a field are the inputs that live in the ball, and read_run stores them through
  // that same field pointer.
  for (const ParamRange& r : param_ranges) {
    if (r.field) o.push_back({r.option, r.param});
  }
  return o;
}

namespace {

// The option named first in a refusal's words: "--bounce: ..." or "bounce: ..." names
// bounce, "--scheme rk4 goes with ...: --dt is missing" names dt.
std::string option_refused(const std::string& words, Spelling spelling) {
  const std::string missing = " is missing";
  std::string name;
  if (words.size() > missing.size() &&
      words.compare(words.size() - missing.size(), missing.size(), missing) == 0) {
    // The search starts at the last letter of the name and goes back to the space before it: in
    // "scheme rk4 goes with bounce and dt: dt is missing" it yields "dt". With no space before the
    // name, as in "--bounce is missing", rfind gives npos, start + 1 wraps to 0 and the name is
    // taken from the beginning.
    const std::size_t start = words.rfind(' ', words.size() - missing.size() - 1);
    name = words.substr(start + 1, words.size() - missing.size() - start - 1);
  } else {
    // "--scheme is missing: one of ..." comes here too, since it does not end in the suffix; the
    // cut at the first space or colon still gives "--scheme".
    name = words.substr(0, words.find_first_of(" :"));
  }
  if (spelling == Spelling::option && name.compare(0, 2, "--") == 0) name = name.substr(2);
  // The words may use a parameter's name where callers expect the option's name, so it is
  // translated here. scheme, bounce, rest and restart have no Param and pass through unchanged.
  for (const RunOption& o : run_options()) {
    if (o.param != Param::none && name == param_range(o.param).name) return o.name;
  }
  return name;
}

}  // namespace

// values[k] is the text for run_options()[k], null where it was not given; a shorter list leaves
// the rest not given, but a single run needs at least the first two entries. Returns the first
// refusal's words with the option's name in refused, or an empty string with refused empty. Inputs
// not given keep what run held on entry, and a refused call may leave run partly filled.
std::string read_run(const std::vector<const char*>& values, Spelling spelling, bool study,
                     RunRequest& run, std::string& refused) {
  const std::vector<RunOption> options = run_options();
  refused.clear();
  // Presence is gathered before any number is read because check_choice depends on it. A dt of
  // "abc" with an adaptive scheme is therefore refused as out of place, not as a malformed number.
  GivenInputs given;
  for (std::size_t k = 0; k < options.size() && k < values.size(); ++k) {
    if (options[k].param != Param::none && values[k]) given[options[k].param] = true;
  }
  if (!study) {
    const std::string choice = check_choice(values[0], values[1], given, spelling, run);
    if (!choice.empty()) {
      refused = option_refused(choice, spelling);
      return choice;
    }
    const std::string rest = check_rest(values.size() > 2 ? values[2] : nullptr, spelling, run);
    if (!rest.empty()) {
      refused = "rest";
      return rest;
    }
  }
  // The study runs all its pairs with the restart; one run takes it with a pair only.
  const char* restart_text = values.size() > 3 ? values[3] : nullptr;
  // check_restart looks at run.scheme, which check_choice has set by now; a study has no scheme
  // chosen here and checks the name alone.
  const std::string restart = study ? restart_by_name(restart_text, spelling, run)
                                    : check_restart(restart_text, spelling, run);
  if (!restart.empty()) {
    refused = "restart";
    return restart;
  }
  // Every number as a decimal, into the input its option sets.
  for (std::size_t k = 0; k < options.size() && k < values.size(); ++k) {
    const Param p = options[k].param;
    if (p == Param::none || !values[k]) continue;
    double v = 0.0;
    if (!read_decimal(values[k], v)) {
      refused = options[k].name;
      return param_spelled(p, spelling) + ": '" + shown_text(values[k]) +
             "' is not a decimal number";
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
      // Giving every also selects the rows. Without it, run.rows stays as the caller set it.
      run.rows = RowsAt::every;
    } else if (p == Param::duration) {
      run.duration = v;
    }
  }
  // Ranges are checked once all the numbers are stored, since some checks weigh several together,
  // such as the duration against the ball or the step against the duration.
  Refusal refusal;
  if (study) {
    refusal = check_params(run.ball);
    if (refusal.param == Param::none) refusal = check_duration(run.ball, run.duration);
  } else {
    refusal = check_run_request(run);
  }
  if (refusal.param == Param::none) return "";
  // The refusal quotes the user's own text where there is one; it stays empty when the refused
  // value was not among values, such as one run already held.
  std::string given_text;
  for (std::size_t k = 0; k < options.size() && k < values.size(); ++k) {
    if (options[k].param == refusal.param && values[k]) given_text = values[k];
  }
  refused = param_range(refusal.param).option;
  return refusal_text(refusal, spelling, given_text);
}

// Returns the first refusal, with Param::none meaning the request is accepted. The ball is checked
// before the duration, which is judged with that ball, and both come before anything that depends
// on the scheme.
Refusal check_run_request(const RunRequest& request) {
  Refusal refusal = check_params(request.ball);
  if (refusal.param == Param::none) refusal = check_duration(request.ball, request.duration);
  if (refusal.param != Param::none) return refusal;
  // The program's own step sequence mirrors every bounce elastically and reads no e.
  if (request.scheme == Scheme::leapfrog && request.ball.restitution < 1.0) {
    const ParamRange& range = param_range(Param::restitution);
    refusal.param = Param::restitution;
    refusal.value = request.ball.restitution;
    // The value itself has already passed check_params: a restitution of 0.5 is in range but does
    // not go with leapfrog, and this limit tells the two cases apart.
    refusal.limit = Limit::elastic_scheme;
    refusal.low = range.low;
    refusal.low_open = range.low_open;
    refusal.high = range.high;
    refusal.high_open = range.high_open;
    return refusal;
  }
  // Fixed-step schemes finish here, so their tolerances and row choice are not looked at.
  if (!adaptive_scheme(request.scheme)) return check_step(request.dt, request.duration);
  refusal = check_tolerance(request.tol.rtol, request.tol.atol);
  if (refusal.param == Param::none && request.rows == RowsAt::every) {
    refusal = check_every(request.every, request.duration);
  }
  if (refusal.param == Param::none && request.rows == RowsAt::times) {
    refusal = check_times(request.times, request.time_count, request.duration);
  }
  return refusal;
}

// The added 1 is the row at time 0: where grid_steps gives 4, there are 5 rows. A fixed-step
// scheme ignores request.rows. Rows at an adaptive scheme's own steps cannot be counted before the
// run, which is what -1 says; a caller must test for it before sizing storage.
long planned_rows(const RunRequest& request) {
  if (!adaptive_scheme(request.scheme)) {
    return static_cast<long>(grid_steps(request.duration, request.dt)) + 1;
  }
  switch (request.rows) {
    case RowsAt::every:
      return static_cast<long>(grid_steps(request.duration, request.every)) + 1;
    case RowsAt::times:
      return request.time_count;
    case RowsAt::steps:
      break;
  }
  return -1;
}

std::string run_end_text(const RunRequest& request, const RunOutcome& outcome, Spelling spelling) {
  if (outcome.end == RunEnd::whole) return "";
  if (outcome.end == RunEnd::unstable) {
    const double limit = scheme_drag_limit(request.scheme);
    std::string s = std::string(scheme_name(request.scheme)) +
                    " stopped at t = " + number_text(outcome.t_unstable) +
                    " s, where its state was no longer finite. "
                    "At terminal speed the drag's k |v| dt is " +
                    shortest_text(outcome.kvdt);
    // A limit of 0 or less means there is no figure to quote, so the advice is then just the
    // smaller step.
    if (limit > 0.0) {
      s += ", against the scheme's stability limit of about " + number_text(limit) +
           ": a smaller " + param_spelled(Param::dt, spelling) + ", or a heavier ball";
    } else {
      s += ": a smaller " + param_spelled(Param::dt, spelling);
    }
    return s;
  }
  // Any end other than whole or unstable is worded as giving up. The counts go through double
  // because number_text takes one; below 1e15 they still print as plain digits.
  return std::string(scheme_name(request.scheme)) + " gave up before its end at " +
         number_text(request.duration) + " s: its step fell below what t can resolve, or it took " +
         number_text(static_cast<double>(adaptive_steps_max)) + " steps (" +
         number_text(static_cast<double>(outcome.totals.accepted)) + " accepted, " +
         number_text(static_cast<double>(outcome.totals.rejected)) + " rejected)";
}

}  // namespace balldrop
