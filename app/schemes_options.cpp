// SPDX-License-Identifier: MIT
// The command line of balldrop-schemes: parsed by hand, since each refusal has a message
// of its own and the same status 2. The names of the schemes and treatments and the
// ranges of the numbers come from sim/: the messages and the usage text print them.
#include "app/schemes_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/exit_status.h"
#include "sim/validation.h"

namespace balldrop {

namespace {

// The options, in the order of the usage text. A number option names the input of
// sim/validation.h that it sets.
enum Option {
  scheme,
  bounce,
  dt,
  rtol,
  atol,
  every,
  until,
  h0,
  g,
  r,
  rho_ball,
  rho_air,
  c_w,
  out,
  option_count
};

struct OptionName {
  const char* name;
  Param param;  // Param::none for a text option
};
constexpr OptionName options[option_count] = {
    {"--scheme", Param::none},
    {"--bounce", Param::none},
    {"--dt", Param::dt},
    {"--rtol", Param::rtol},
    {"--atol", Param::atol},
    {"--every", Param::none},
    {"--until", Param::duration},
    {"--h0", Param::h0},
    {"--g", Param::g},
    {"--r", Param::r},
    {"--rho-ball", Param::rho_ball},
    {"--rho-air", Param::rho_air},
    {"--c-w", Param::c_w},
    {"--out", Param::none},
};

// The shortest text of v that reads back as v, a whole number below 1e15 in plain digits
// (1000000, not 1e+06).
std::string text_of(double v) {
  char buf[32];
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v)).ptr);
  }
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// "leapfrog, euler, kdk_implicit, rk4" and the like, from the names tables.
template <typename Table>
std::string names_of(const Table& table) {
  std::string s;
  for (const auto& entry : table) s += (s.empty() ? "" : ", ") + std::string(entry.name);
  return s;
}

bool refuse(std::string& message, const std::string& text) {
  message = "balldrop-schemes: " + text;
  return false;
}

// A decimal number, the whole text: an optional sign, digits with an optional point (or
// a point and digits), an optional exponent. No hexadecimal, inf or nan, no space.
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
  // The program never sets a locale, so strtod reads the point as the "C" locale does.
  v = std::strtod(text, nullptr);
  return true;
}

// A range as words: "above 0 and at most 1000000 m".
std::string range_text(const ParamRange& range, double low, bool low_open, double high) {
  std::string s = (low_open ? "above " : "at least ") + text_of(low) +
                  (range.high_open ? " and below " : " and at most ") + text_of(high);
  if (*range.unit) s += std::string(" ") + range.unit;
  return s;
}

// The message of a refused number given as text to the option.
std::string refusal_text(const Refusal& refusal, const char* option, const char* text,
                         const char* until_text) {
  const ParamRange& range = param_range(refusal.param);
  const std::string head = std::string(option) + ": " + text;
  if (refusal.steps) {
    return head + " s makes too many steps; at most " + std::to_string(grid_steps_max);
  }
  if (refusal.contacts) {
    return head + " s holds more than " + std::to_string(exact_contacts_max) +
           " ground contacts of the exact drop";
  }
  if (refusal.param == Param::dt) {
    return head + " is not " + range.what + " above " + text_of(range.low) +
           " and at most the duration (" + until_text + " s)";
  }
  std::string s = head + " is not " + range.what + " " +
                  range_text(range, refusal.low, refusal.low_open, refusal.high);
  if (refusal.param == Param::c_w && !refusal.low_open) {
    s += " (below it, this ball in this air has a drag length v_term^2/|g| above " +
         text_of(drag_length_max) + " m, where the exact trajectory loses its accuracy)";
  }
  return s;
}

}  // namespace

std::string schemes_usage() {
  const double duration_max = param_range(Param::duration).high;
  std::string u =
      "Usage: balldrop-schemes\n"
      "       balldrop-schemes --scheme NAME --bounce TREATMENT --dt DT [--until T]\n"
      "                        [--h0 H] [--g G] [--r R] [--rho-ball D] [--rho-air D]\n"
      "                        [--c-w C] [--out FILE]\n"
      "       balldrop-schemes --scheme dopri5|dop853 --bounce dense --rtol R --atol A\n"
      "                        [--every S] [--until T] [the ball's options] [--out FILE]\n"
      "       balldrop-schemes --help | --version\n"
      "\n"
      "Without options: the study. Each scheme and bounce treatment over halved time steps,\n"
      "and each adaptive scheme at rtol = atol = 1e-3 .. 1e-13, 150 s of the program's\n"
      "drop, against the exact trajectory: a table on standard output, the same numbers in\n"
      "full precision in schemes.csv. The table abbreviates some of the file's names: evals\n"
      "is evaluations, t_max t_err_y_max, trace_res_150 trace_residual_150, and each order\n"
      "the file's order_ column of the error before it. An adaptive row has its tolerance,\n"
      "its accepted and rejected steps, steps the accepted ones, dt the mean accepted step\n"
      "(150 s / steps), and no orders (nan).\n"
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
  u += "  --dt DT             time step, s: above 0 and at most T, and at most " +
       std::to_string(grid_steps_max) +
       " steps\n"
       "                        (a file of about 1.1 GB at that bound)\n";
  for (const Option k : {rtol, atol}) {
    const ParamRange& range = param_range(options[k].param);
    std::string line = std::string("  ") + options[k].name + (k == rtol ? " R" : " A");
    line.resize(22, ' ');
    u += line + std::string(range.what + (range.what[1] == 'n' ? 3 : 2)) + ": " +
         range_text(range, range.low, range.low_open, range.high) + "\n";
  }
  u += "                        the controller holds each step's error estimate of y and\n"
       "                        of v within atol + rtol * |value| (their root mean square)\n"
       "  --every S           an adaptive run's rows every S s: above 0 and at most T, at\n"
       "                        most " +
       std::to_string(grid_steps_max) + " rows\n";
  u += "  --until T           duration, s (default " + text_of(TimeGrid{}.duration) +
       "): above 0 and at most " + text_of(duration_max) + "\n";
  u += "The ball and the planet, the program's by default:\n";
  const BallParams defaults;
  const double BallParams::*fields[] = {&BallParams::h0,      &BallParams::g,
                                        &BallParams::r,       &BallParams::rho_ball,
                                        &BallParams::rho_air, &BallParams::c_w};
  const char* metavars[] = {" H", " G", " R", " D", " D", " C"};
  for (int i = 0; i < 6; ++i) {
    const OptionName& o = options[h0 + i];
    const ParamRange& range = param_range(o.param);
    std::string line = std::string("  ") + o.name + metavars[i];
    line.resize(22, ' ');
    line += std::string(range.what + 2) + " (default " + text_of(defaults.*fields[i]) +
            "):\n                        " +
            range_text(range, range.low, range.low_open, range.high);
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

bool parse_schemes_options(int argc, const char* const* argv, SchemesOptions& o,
                           std::string& message) {
  o = SchemesOptions{SchemesOptions::Task::study,
                     Scheme::leapfrog,
                     BounceTreatment::mirror,
                     BallParams{},
                     TimeGrid{},
                     0,
                     Tolerance{0.0, 0.0},
                     0.0,
                     "trajectory.csv"};
  const char* values[option_count] = {};
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      o.task = SchemesOptions::Task::help;
      return true;
    }
    if (std::strcmp(arg, "--version") == 0) {
      o.task = SchemesOptions::Task::version;
      return true;
    }
    const char* eq = std::strchr(arg, '=');
    const std::string name = eq ? std::string(arg, eq) : std::string(arg);
    int which = -1;
    for (int k = 0; k < option_count; ++k) {
      if (name == options[k].name) which = k;
    }
    if (which < 0) {
      std::string all;
      for (const OptionName& n : options) all += std::string(all.empty() ? "" : ", ") + n.name;
      return refuse(message, "unknown option '" + shown(name.c_str()) + "'; the options are " +
                                 all + ", --help and --version");
    }
    if (values[which]) return refuse(message, name + " is given twice");
    if (eq) {
      values[which] = eq + 1;
    } else if (i + 1 < argc) {
      values[which] = argv[++i];
    } else {
      return refuse(message, name + " needs a value");
    }
    any = true;
  }
  if (!any) return true;
  for (int k : {scheme, bounce}) {
    if (!values[k]) {
      return refuse(message, std::string("--scheme, --bounce and --dt go together: ") +
                                 options[k].name + " is missing");
    }
  }

  if (!scheme_named(values[scheme], o.scheme)) {
    return refuse(message, std::string("--scheme: unknown scheme '") + shown(values[scheme]) +
                               "'; one of " + names_of(scheme_names));
  }
  if (!treatment_named(values[bounce], o.treatment)) {
    return refuse(message, std::string("--bounce: unknown treatment '") + shown(values[bounce]) +
                               "'; one of " + names_of(treatment_names));
  }
  const bool adaptive = adaptive_scheme(o.scheme);
  if (!runs_with(o.scheme, o.treatment)) {
    return refuse(message, adaptive ? std::string("--bounce: ") + scheme_name(o.scheme) +
                                          " runs with dense only (it finds its events on its "
                                          "interpolant)"
                                    : std::string("--bounce: leapfrog runs with mirror only (its "
                                                  "velocity is half a step behind its height)"));
  }
  // A fixed-step scheme takes --dt, an adaptive one --rtol and --atol (and --every).
  if (adaptive) {
    if (values[dt]) {
      return refuse(message, std::string("--dt: ") + scheme_name(o.scheme) +
                                 " is adaptive: it takes --rtol and --atol instead");
    }
    for (int k : {rtol, atol}) {
      if (!values[k]) {
        return refuse(message, std::string("--scheme ") + scheme_name(o.scheme) +
                                   " goes with --rtol and --atol: " + options[k].name +
                                   " is missing");
      }
    }
  } else {
    for (int k : {rtol, atol, every}) {
      if (values[k]) {
        return refuse(message, std::string(options[k].name) + ": " + scheme_name(o.scheme) +
                                   " steps a fixed --dt; " + options[k].name +
                                   " is for the adaptive schemes");
      }
    }
    if (!values[dt])
      return refuse(message, "--scheme, --bounce and --dt go together: --dt is missing");
  }

  // Every number as a decimal, into the field its option sets.
  double* const fields[option_count] = {
      nullptr,       nullptr,     &o.grid.dt,         &o.tol.rtol,
      &o.tol.atol,   &o.every,    &o.grid.duration,   &o.params.h0,
      &o.params.g,   &o.params.r, &o.params.rho_ball, &o.params.rho_air,
      &o.params.c_w, nullptr};
  for (int k = 0; k < option_count; ++k) {
    if (fields[k] && values[k] && !read_decimal(values[k], *fields[k])) {
      return refuse(message,
                    std::string(options[k].name) + ": '" + values[k] + "' is not a decimal number");
    }
  }
  // An adaptive run has no grid: its one step is the duration, which the bounds accept.
  if (adaptive) o.grid.dt = o.grid.duration;
  Refusal refusal = check_run(o.params, o.grid);
  if (refusal.param == Param::none && adaptive) refusal = check_tolerance(o.tol.rtol, o.tol.atol);
  const std::string until_text =
      values[until] ? shown(values[until]) : text_of(TimeGrid{}.duration);
  if (refusal.param != Param::none) {
    int k = 0;
    while (options[k].param != refusal.param) ++k;
    const std::string text = values[k] ? shown(values[k]) : text_of(refusal.value);
    return refuse(message,
                  refusal_text(refusal, options[k].name, text.c_str(), until_text.c_str()));
  }
  if (values[every]) {
    // The rows every S s: the bounds of a grid of that step.
    const Refusal rows = check_grid(TimeGrid{o.every, o.grid.duration});
    if (rows.param != Param::none) {
      return refuse(
          message, refusal_text(rows, "--every", shown(values[every]).c_str(), until_text.c_str()));
    }
  }
  o.steps = adaptive ? 0 : grid_step_count(o.grid);
  if (values[out]) {
    if (*values[out] == '\0') return refuse(message, "--out: the file name is empty");
    o.out = values[out];
  }
  o.task = SchemesOptions::Task::trajectory;
  return true;
}

}  // namespace balldrop
