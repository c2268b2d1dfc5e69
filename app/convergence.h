// SPDX-License-Identifier: MIT
// The balldrop-convergence program: the convergence study's table and file.
#pragma once

namespace balldrop {

// The table on standard output, the same numbers in full precision into convergence.csv
// in the working folder. Returns the exit status: 0, or -1 when the file cannot be
// created or written, or standard output cannot be written.
int run_convergence();

}  // namespace balldrop
