// SPDX-License-Identifier: MIT
// The command line of balldrop-schemes.
#pragma once

#include <string>

#include "sim/one_run.h"

namespace balldrop {

// What the command line asks for: a task, and for one run the engine's description of it.
struct SchemesOptions {
  enum class Task { study, trajectory, restitution, help, version } task;
  RunRequest run;   // --scheme, --bounce, --dt or --rtol and --atol, --every, --until, the ball
  bool drop_given;  // the study: a ball's option or --until was given (else the program's drop)
  std::string out;  // --out: trajectory.csv by default, "-" for standard output
};

// Reads argv[1 ..]: nothing (the study), --help, --version, or --scheme NAME --bounce TREATMENT
// --dt DT with the other options, each value after a space or an "=". Every number is
// decimal: an optional sign, digits with an optional point, an optional exponent. Returns
// false for anything else, with message the line to print on standard error.
bool parse_schemes_options(int argc, const char* const* argv, SchemesOptions& options,
                           std::string& message);

// The text of --help.
std::string schemes_usage();

}  // namespace balldrop
