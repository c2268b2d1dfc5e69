// SPDX-License-Identifier: MIT
// The balldrop-schemes program.
#include "app/schemes.h"

int main(int argc, char** argv) { return balldrop::run_schemes(argc, argv); }
