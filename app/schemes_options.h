// SPDX-License-Identifier: MIT
// The command line of balldrop-schemes.
#pragma once

#include <string>

#include "sim/schemes.h"

namespace balldrop {

// What the command line asks for.
struct SchemesOptions {
  enum class Task { study, trajectory, help } task;
  Scheme scheme;              // --scheme
  BounceTreatment treatment;  // --bounce
  double dt;                  // --dt, s
  double until;               // --until, s: 150 by default
  int steps;                  // floor(until / dt)
  std::string out;            // --out: trajectory.csv by default
};

// The longest run a trajectory file is written for: 10 million rows, about 1 GB.
inline constexpr int trajectory_steps_max = 10000000;

// Reads argv[1 ..]: nothing (the study), --help, or --scheme NAME --bounce TREATMENT
// --dt DT [--until T] [--out FILE], each value after a space or an "=". Returns false
// for anything else, with message the line to print on standard error.
bool parse_schemes_options(int argc, const char* const* argv, SchemesOptions& options,
                           std::string& message);

// The text of --help.
extern const char schemes_usage[];

}  // namespace balldrop
