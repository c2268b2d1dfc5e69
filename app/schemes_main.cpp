// SPDX-License-Identifier: MIT
// The balldrop-schemes program.
#include "app/schemes_program.h"

int main(int argc, char** argv) { return balldrop::run_schemes(argc, argv); }
