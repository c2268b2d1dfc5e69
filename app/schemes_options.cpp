// SPDX-License-Identifier: MIT
// The command line of balldrop-schemes: parsed by hand, since each refusal has a message
// of its own and the same status 2.
#include "app/schemes_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/schemes.h"
#include "sim/ball_model.h"

namespace balldrop {

const char schemes_usage[] =
    "Usage: balldrop-schemes\n"
    "       balldrop-schemes --scheme NAME --bounce TREATMENT --dt DT [--until T] [--out FILE]\n"
    "\n"
    "Without options: the study. Each scheme and bounce treatment over halved time steps,\n"
    "150 s of the drop, against the exact trajectory: a table on standard output, the same\n"
    "numbers in full precision in schemes.csv.\n"
    "\n"
    "With options: one run of floor(T/dt) steps, a CSV row per step, written in full\n"
    "precision (the shortest digits that read back as the same double):\n"
    "  --scheme NAME       leapfrog (the program's own), euler, kdk_implicit or rk4\n"
    "  --bounce TREATMENT  mirror (reflect the state after the step, as the program does),\n"
    "                      contact (locate the contact inside the step) or events (the\n"
    "                      contact and the apex); leapfrog runs with mirror only\n"
    "  --dt DT             time step, s: above 0 and at most T\n"
    "  --until T           duration, s: above 0 and at most 150 (default 150)\n"
    "  --out FILE          the file to write (default trajectory.csv)\n"
    "  --help              this text\n"
    "\n"
    "Columns of the file, one row for each t = n*dt below T:\n"
    "  t         time of the row, s\n"
    "  y         the scheme's height at t, m\n"
    "  v         the scheme's velocity, m/s, at t (at t - dt/2 for leapfrog)\n"
    "  y_exact   the exact height at t, m\n"
    "  v_exact   the exact velocity at the velocity's own time, m/s\n"
    "  residual  the energy budget at t, (E + drag work - E_0) / E_0, measured at whole steps\n"
    "\n"
    "Exit status: 0; 2 for a command line it refuses (no file is written); 255 when a file\n"
    "cannot be created or written, or standard output cannot be written.\n";

namespace {

bool refuse(std::string& message, const std::string& text) {
  message = "balldrop-schemes: " + text;
  return false;
}

// A finite or infinite decimal number, the whole text; false for anything else.
bool read_number(const char* text, double& v) {
  if (*text == '\0') return false;
  char* end = nullptr;
  v = std::strtod(text, &end);
  return *end == '\0';
}

}  // namespace

bool parse_schemes_options(int argc, const char* const* argv, SchemesOptions& o,
                           std::string& message) {
  o = SchemesOptions{SchemesOptions::Task::study,
                     Scheme::leapfrog,
                     BounceTreatment::mirror,
                     0.0,
                     make_ball_model().duration,
                     0,
                     "trajectory.csv"};
  const char* names[] = {"--scheme", "--bounce", "--dt", "--until", "--out"};
  const char* values[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      o.task = SchemesOptions::Task::help;
      return true;
    }
    const char* eq = std::strchr(arg, '=');
    const std::string name = eq ? std::string(arg, eq) : std::string(arg);
    int which = -1;
    for (int k = 0; k < 5; ++k) {
      if (name == names[k]) which = k;
    }
    if (which < 0) {
      return refuse(message, "unknown option '" + name +
                                 "'; the options are --scheme, --bounce, --dt, --until, "
                                 "--out and --help");
    }
    if (values[which]) return refuse(message, name + " is given twice");
    if (eq) {
      values[which] = eq + 1;
    } else if (i + 1 < argc) {
      values[which] = argv[++i];
    } else {
      return refuse(message, name + " needs a value");
    }
  }
  if (!values[0] && !values[1] && !values[2] && !values[3] && !values[4]) return true;
  for (int k = 0; k < 3; ++k) {
    if (!values[k]) {
      return refuse(message, std::string("--scheme, --bounce and --dt go together: ") + names[k] +
                                 " is missing");
    }
  }

  const Scheme schemes[] = {Scheme::leapfrog, Scheme::euler, Scheme::kdk_implicit, Scheme::rk4};
  bool known = false;
  for (Scheme s : schemes) {
    if (std::strcmp(values[0], scheme_name(s)) == 0) {
      o.scheme = s;
      known = true;
    }
  }
  if (!known) {
    return refuse(message, std::string("--scheme: unknown scheme '") + values[0] +
                               "'; one of leapfrog, euler, kdk_implicit, rk4");
  }
  const BounceTreatment treatments[] = {BounceTreatment::mirror, BounceTreatment::contact,
                                        BounceTreatment::events};
  known = false;
  for (BounceTreatment t : treatments) {
    if (std::strcmp(values[1], treatment_name(t)) == 0) {
      o.treatment = t;
      known = true;
    }
  }
  if (!known) {
    return refuse(message, std::string("--bounce: unknown treatment '") + values[1] +
                               "'; one of mirror, contact, events");
  }
  if (o.scheme == Scheme::leapfrog && o.treatment != BounceTreatment::mirror) {
    return refuse(message,
                  "--bounce: leapfrog runs with mirror only (its velocity is half a step "
                  "behind its height)");
  }

  if (values[3]) {
    if (!read_number(values[3], o.until)) {
      return refuse(message, std::string("--until: '") + values[3] + "' is not a number");
    }
    if (!(o.until > 0.0 && o.until <= make_ball_model().duration)) {
      return refuse(message, std::string("--until: ") + values[3] +
                                 " is not a duration above 0 and at most 150 s");
    }
  }
  if (!read_number(values[2], o.dt)) {
    return refuse(message, std::string("--dt: '") + values[2] + "' is not a number");
  }
  if (!(o.dt > 0.0 && o.dt <= o.until)) {
    return refuse(message, std::string("--dt: ") + values[2] +
                               " is not a time step above 0 and at most the duration (" +
                               (values[3] ? values[3] : "150") + " s)");
  }
  // floor(T/dt), where a quotient within rounding of a whole number counts as that
  // number (150 / 0.005 is meant as 30000 steps).
  const double q = o.until / o.dt;
  const double steps = std::floor(q * (1.0 + 1e-12));
  if (steps > trajectory_steps_max) {
    return refuse(message,
                  std::string("--dt: ") + values[2] + " s makes too many steps; at most 10000000");
  }
  o.steps = static_cast<int>(steps);
  if (values[4]) {
    if (*values[4] == '\0') return refuse(message, "--out: the file name is empty");
    o.out = values[4];
  }
  o.task = SchemesOptions::Task::trajectory;
  return true;
}

}  // namespace balldrop
