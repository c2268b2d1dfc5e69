// SPDX-License-Identifier: MIT
// The balldrop-convergence program.
#include "app/convergence.h"

int main(int argc, char** argv) { return balldrop::run_convergence(argc, argv); }
