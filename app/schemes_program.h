// SPDX-License-Identifier: MIT
// The balldrop-schemes program.
#pragma once

namespace balldrop {

// Without arguments: the schemes study as a table on standard output and in full
// precision into schemes.csv. With --scheme, --bounce and --dt: one run into a
// trajectory file. Returns the exit status: 0; 2 for a command line it refuses, writing
// no file; -1 when a file cannot be created or written, or standard output cannot be
// written.
int run_schemes(int argc, const char* const* argv);

}  // namespace balldrop
