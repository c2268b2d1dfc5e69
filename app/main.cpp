// SPDX-License-Identifier: MIT
// The balldrop program: arguments and environment are not read.
#include "app/run.h"

int main() { return balldrop::run(); }
