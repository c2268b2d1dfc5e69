// SPDX-License-Identifier: MIT
// The balldrop-convergence program: the convergence study's table and file.
#pragma once

namespace balldrop {

// Without arguments: the table on standard output, the same numbers in full precision
// into convergence.csv in the working folder. --help: the usage; --version: the version;
// anything else is refused. Returns the exit status: 0; 2 for a command line it refuses
// (nothing is run or written); -1 when the file cannot be created or written, or
// standard output cannot be written.
int run_convergence(int argc, const char* const* argv);

// The text of --help.
extern const char convergence_usage[];

}  // namespace balldrop
