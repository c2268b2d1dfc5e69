// SPDX-License-Identifier: MIT
// The balldrop-convergence program: arguments and environment are not read.
#include "app/convergence.h"

int main() { return balldrop::run_convergence(); }
