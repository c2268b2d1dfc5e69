// SPDX-License-Identifier: MIT
// The command line of balldrop-schemes.
#pragma once

#include <string>

#include "sim/adaptive.h"
#include "sim/ball_model.h"
#include "sim/schemes.h"

namespace balldrop {

// What the command line asks for.
struct SchemesOptions {
  enum class Task { study, trajectory, help, version } task;
  Scheme scheme;              // --scheme
  BounceTreatment treatment;  // --bounce
  BallParams params;          // --h0, --g, --r, --rho-ball, --rho-air, --c-w
  TimeGrid grid;              // --dt; --until (default 150 s)
  int steps;                  // the steps of the grid: its file has steps + 1 rows
  Tolerance tol;              // --rtol, --atol: an adaptive scheme's, instead of --dt
  double every;               // --every: an adaptive run's rows at n*every; 0: its steps
  std::string out;            // --out: trajectory.csv by default, "-" for standard output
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
