// SPDX-License-Identifier: MIT
// The command line of balldrop-schemes: parsed by hand, since each refusal has a message
// of its own and the same status 2. The names of the schemes and treatments and the
// ranges of the numbers come from sim/: the messages and the usage text print them.
#include "app/schemes_options.h"

#include <cstring>
#include <vector>

#include "app/exit_status.h"
#include "sim/number_text.h"
#include "sim/one_run.h"
#include "sim/validation.h"

namespace balldrop {

namespace {

// The options: the engine's run options with "--" before them (sim/one_run.h: the two
// names, the run's numbers, the ball's, each spelled, ranged and defaulted by
// param_ranges), then the file.
std::vector<std::string> option_names() {
  // Positions carry meaning here: index k is run_options()[k], and --out comes last.
  // parse_schemes_options finds the file at options.size() - 1 and, once that slot is popped,
  // hands the rest to read_run in the engine's order, so a new option of the command line alone
  // cannot simply be appended.
  std::vector<std::string> names;
  for (const RunOption& o : run_options()) names.push_back(std::string("--") + o.name);
  names.push_back("--out");
  return names;
}

// The shortest text of v that reads back as v, a whole number below 1e15 in plain digits.
std::string text_of(double v) { return number_text(v); }

// "leapfrog, euler, kdk_implicit, rk4" and the like, from the names tables.
template <typename Table>
std::string names_of(const Table& table) {
  std::string s;
  for (const auto& entry : table) s += (s.empty() ? "" : ", ") + std::string(entry.name);
  return s;
}

// Returns false whatever the text, so that a caller can leave with one return statement; message
// is replaced, not appended to.
bool refuse(std::string& message, const std::string& text) {
  message = "balldrop-schemes: " + text;
  return false;
}

// A range as words: "above 0 and at most 1000000 m".
std::string range_text(const ParamRange& range) {
  std::string s = (range.low_open ? "above " : "at least ") + text_of(range.low) +
                  (range.high_open ? " and below " : " and at most ") + text_of(range.high);
  if (*range.unit) s += std::string(" ") + range.unit;
  return s;
}

// "dopri5|dop853": the adaptive pairs of the schemes table.
std::string pair_names() {
  std::string s;
  for (const SchemeName& n : scheme_names) {
    if (n.kind == SchemeKind::pair) s += (s.empty() ? "" : "|") + std::string(n.name);
  }
  return s;
}

}  // namespace

// The prose is fixed text, while the lists of names, ranges and defaults are put in from the
// tables. A scheme added to scheme_names shows up under --scheme by itself, but sentences that
// speak of particular schemes, such as the one on DOP853's evaluations, have to be edited by hand.
std::string schemes_usage() {
  const double duration_max = param_range(Param::duration).high;
  std::string u =
      "Usage: balldrop-schemes\n"
      "       balldrop-schemes --scheme NAME --bounce TREATMENT --dt DT [--until T]\n"
      "                        [--h0 H] [--g G] [--r R] [--rho-ball D] [--rho-air D]\n"
      "                        [--c-w C] [--restitution E] [--rest RULE] [--out FILE]\n"
      "       balldrop-schemes --scheme " +
      pair_names() +
      " --bounce dense --rtol R --atol A\n"
      "                        [--restart HOW] [--every S] [--until T] [the ball's options]\n"
      "                        [--out FILE]\n"
      "       balldrop-schemes --restitution-study\n"
      "       balldrop-schemes --help | --version\n"
      "\n"
      "Without options: the study. Each scheme and bounce treatment over halved time steps,\n"
      "and each adaptive scheme at rtol = atol = 1e-3 .. 1e-13, 150 s of the program's\n"
      "drop, against the exact trajectory: a table on standard output, the same numbers in\n"
      "full precision in schemes.csv. The table shows the key columns, so that it fits 100\n"
      "columns, and abbreviates: tol is tolerance, evals evaluations, and each order the\n"
      "file's order_ column of the error before it; schemes.csv has every column. An\n"
      "adaptive row has its tolerance, its accepted and rejected steps, steps the accepted\n"
      "ones, dt the mean accepted step (150 s / steps), and no orders (nan). With the\n"
      "ball's options, --until T or --restart alone (no --scheme): the same study of that\n"
      "drop over T, its early errors at 4T/15 (the columns keep the names _40 and _150), a\n"
      "ladder stopped before the steps that would pass the step bound; at --restitution\n"
      "below 1, without leapfrog, which bounces elastically; its pairs restarted as\n"
      "--restart says.\n"
      "\n"
      "--restitution-study: the program's ball from 10 m at restitution 0.8 over 30 s, each\n"
      "scheme but leapfrog over its ladder and each adaptive scheme over its tolerances: a\n"
      "table, and restitution.csv with its columns dt, tolerance, evaluations, t_rest (when\n"
      "the rest rule let the ball rest, nan if never), err_t_rest (t_rest minus the exact\n"
      "rest time), order_err_t_rest (against the row at twice the step), err_y_5 (y -\n"
      "y_exact at 5 s) and y_end (the height at 30 s: 0 where the ball rests).\n"
      "\n"
      "Evaluations: each of g - k v|v|, each closed-form drag solve, each spent locating\n"
      "an event. DOP853 reads its interpolant with three more, once for each step it is\n"
      "read on: at a located event in every run, at the early time in the study, and at\n"
      "each step that holds a row with --every (610, 613 and 700 at 1e-8, the same steps),\n"
      "and re-takes its step up to an event with twelve more where its interpolant may be\n"
      "off there by more than the tolerance allows.\n"
      "\n"
      "With options: one run of N = floor(T/dt) steps, a CSV row for each t = n*dt,\n"
      "n = 0 .. N, so that with T/dt whole the last row is the state at T, written in full\n"
      "precision (the shortest digits that read back as the same double). An adaptive\n"
      "scheme takes --rtol and --atol instead of --dt: a row at the start, at each accepted\n"
      "step's end and at each located event (the state after it), or with --every S a row\n"
      "at each t = n*S, n = 0 .. floor(T/S), read from the steps' interpolants:\n";
  u += "  --scheme NAME       " + names_of(scheme_names) + "\n";
  for (const SchemeName& s : scheme_names)
    u += std::string("                        ") + s.name + ": " + s.what + "\n";
  u += "  --bounce TREATMENT  " + names_of(treatment_names) +
       "; leapfrog runs with mirror only,\n"
       "                        the adaptive schemes with dense only\n";
  for (const TreatmentName& t : treatment_names)
    u += std::string("                        ") + t.name + ": " + t.what + "\n";
  u += "  --rest RULE         " + names_of(rest_names) +
       " (default rule): at a restitution below 1, whether the\n"
       "                        ball rests once its next flight is shorter than dt; with euler\n"
       "                        or mirror, which add G |g| dt to the leaving speed at each\n"
       "                        contact (G = e, (1 + e)/2, or both added), than\n"
       "                        4 G dt/(1 - e), twice the flight at which that gain stops\n"
       "                        the flights shrinking; a pair: than 64 eps t; leapfrog runs\n"
       "                        at restitution 1 only\n";
  for (const RestName& r : rest_names)
    u += std::string("                        ") + r.name + ": " + r.what + "\n";
  u += std::string("  --restart HOW       ") + names_of(restart_names) + " (default " +
       restart_name(restart_default) +
       "): how a pair starts again\n"
       "                        after each contact and apex\n";
  for (const RestartName& r : restart_names)
    u += std::string("                        ") + r.name + ": " + r.what + "\n";
  u += "  --dt DT             time step, s: above 0 and at most T, and at most " +
       std::to_string(grid_steps_max) +
       " steps\n"
       "                        (a file of about 1.1 GB at that bound)\n";
  for (const Param p : {Param::rtol, Param::atol}) {
    const ParamRange& range = param_range(p);
    std::string line = "  " + param_spelled(p, Spelling::option) + " " + range.metavar;
    // Pads the option to the 22 columns that the literal entries use. resize also cuts, so an
    // option and its metavar of more than 20 characters together, the space between them included,
    // would lose their end.
    line.resize(22, ' ');
    // Drops the article that opens what: three characters for "an ", told by the n in second
    // place, else two for "a ".
    u += line + std::string(range.what + (range.what[1] == 'n' ? 3 : 2)) + ": " +
         range_text(range) + "\n";
  }
  u += "                        the controller holds each step's error estimate of y and\n"
       "                        of v within atol + rtol * |value| (their root mean square)\n"
       "  --every S           an adaptive run's rows every S s: above 0 and at most T, at\n"
       "                        most " +
       std::to_string(grid_steps_max) + " rows\n";
  u += "  --until T           duration, s (default " + text_of(TimeGrid{}.duration) +
       "): above 0 and at most " + text_of(duration_max) + "\n";
  u += "The ball and the planet, the program's by default:\n";
  for (const ParamRange& range : param_ranges) {
    // A null field means that the number is no part of the ball's own data, such as a tolerance or
    // the duration, which have their entries above. parse_schemes_options uses the same test to
    // tell which options keep the study.
    if (!range.field) continue;
    std::string line = "  " + param_spelled(range.param, Spelling::option) + " " + range.metavar;
    line.resize(22, ' ');
    // Two characters are skipped without a test here, so the what of a range with a field has to
    // open with "a " and not "an ".
    line += std::string(range.what + 2) + " (default " + text_of(range.fallback) +
            "):\n                        " + range_text(range);
    u += line + "\n";
  }
  u += "                        and at least what gives the ball a drag length\n"
       "                        v_term^2/|g| of at most " +
       text_of(drag_length_max) + " m\n";
  u += "  --out FILE          the file to write (default trajectory.csv); - for standard\n"
       "                        output, the summary line then on standard error\n"
       "  --help              this text\n"
       "  --version           the version\n"
       "Every number is decimal: an optional sign, digits with an optional point, an\n"
       "optional exponent (no hexadecimal, inf or nan, no space around it).\n"
       "\n"
       "Columns of the file:\n"
       "  t         time of the row, s: n*dt (adaptive: its own, or n*S)\n"
       "  y         the scheme's height at t, m\n"
       "  v         the scheme's velocity, m/s, at t (at t - dt/2 for leapfrog)\n"
       "  y_exact   the exact height at t, m\n"
       "  v_exact   the exact velocity at the velocity's own time, m/s\n"
       "  residual  the energy budget at t, (E + drag work - E_0) / E_0, measured at whole steps\n"
       "\n"
       "Exit status: 0; 2 for a command line it refuses (no file is written); 255 when a file\n"
       "cannot be created or written, or standard output cannot be written; 1 when an\n"
       "adaptive run gives up before T (its step too small for t to resolve): its file then\n"
       "ends where it stopped.\n";
  return u;
}

// Works in two stages. The loop only files each value's text under its option; then the options
// given decide between study and trajectory, and read_run turns the texts into o.run. True leaves
// message untouched; false comes with message set and with o already reset, so o is not to be used
// then.
bool parse_schemes_options(int argc, const char* const* argv, SchemesOptions& o,
                           std::string& message) {
  o = SchemesOptions{SchemesOptions::Task::study, RunRequest{}, false, "trajectory.csv"};
  const std::vector<std::string> options = option_names();
  // Null means not given, which an empty text is not; the pointers lead into argv, so nothing is
  // copied.
  std::vector<const char*> values(options.size(), nullptr);
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Words are taken from left to right and values are not read yet, so "--dt x --help" gives the
    // help, while an unknown option before --help is refused first. In "--out --help" the word is
    // the value of --out and never gets here.
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      o.task = SchemesOptions::Task::help;
      return true;
    }
    if (std::strcmp(arg, "--version") == 0) {
      o.task = SchemesOptions::Task::version;
      return true;
    }
    // The restitution study has its one drop: it takes no other option.
    if (std::strcmp(arg, "--restitution-study") == 0) {
      // The count covers words on either side: "--h0 5 --restitution-study" has argc 4 and is
      // refused as well.
      if (argc != 2) return refuse(message, "--restitution-study takes no other option");
      o.task = SchemesOptions::Task::restitution;
      return true;
    }
    // Cut at the first equals sign, so "--out=a=b" is the option --out with the value "a=b".
    const char* eq = std::strchr(arg, '=');
    const std::string name = eq ? std::string(arg, eq) : std::string(arg);
    std::size_t which = options.size();
    for (std::size_t k = 0; k < options.size(); ++k) {
      if (name == options[k]) which = k;
    }
    if (which == options.size()) {
      std::string all;
      for (const std::string& n : options) all += (all.empty() ? "" : ", ") + n;
      return refuse(message, "unknown option '" + shown_text(name) + "'; the options are " + all +
                                 ", --help and --version");
    }
    // Tested before a value is stored, and by pointer, so an empty first value as in "--out= --out
    // x" counts too.
    if (values[which]) return refuse(message, name + " is given twice");
    if (eq) {
      values[which] = eq + 1;
    } else if (i + 1 < argc) {
      // The next word is taken whatever it looks like, which lets "--g -9.81" through. It also
      // means that in "--dt --rtol 1e-3" the text "--rtol" becomes the value of --dt, and 1e-3 is
      // then refused as an unknown option.
      values[which] = argv[++i];
    } else {
      return refuse(message, name + " needs a value");
    }
    any = true;
  }
  // With no options o keeps the study of the program's own drop, drop_given false.
  if (!any) return true;

  // Without a scheme, a treatment, a step or tolerances and a file: the study of the drop
  // that the ball's options and --until describe.
  const std::size_t out = options.size() - 1;
  const std::vector<RunOption> run_opts = run_options();
  // Starts true unless a file is named, and can only be turned off: one option that does not
  // describe the drop is enough. "--h0 100 --until 60" stays a study; with "--scheme rk4" added it
  // is a single run.
  bool study = !values[out];
  for (std::size_t k = 0; k < run_opts.size(); ++k) {
    const Param p = run_opts[k].param;
    // Param::none is ruled out first, so that param_range is asked only about options that stand
    // for a number; restart is recognised by its name instead.
    const bool drop_input = p == Param::duration || (p != Param::none && param_range(p).field) ||
                            std::strcmp(run_opts[k].name, "restart") == 0;
    if (!drop_input && values[k]) study = false;
  }
  const char* file = values[out];  // the file is the command line's own
  // Taken off only after file has been read from it, which leaves values with one entry for each
  // run option, in step with run_options().
  values.pop_back();
  std::string refused;
  const std::string refusal = read_run(values, Spelling::option, study, o.run, refused);
  if (!refusal.empty()) return refuse(message, refusal);
  if (study) {
    // The task is still study from the reset above; drop_given is what tells this drop apart from
    // the run without options.
    o.drop_given = true;
    return true;
  }
  if (file) {
    // Reached after read_run, so a refused number is reported before an empty file name. "--out="
    // ends here; "-" is kept as it is.
    if (*file == '\0') return refuse(message, "--out: the file name is empty");
    o.out = file;
  }
  // Set last, once nothing can be refused any more, so a refused command line never leaves the
  // task as trajectory.
  o.task = SchemesOptions::Task::trajectory;
  return true;
}

}  // namespace balldrop
