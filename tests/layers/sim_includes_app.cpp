// SPDX-License-Identifier: MIT
// Compiled with the simulation library's include path alone: this include must fail,
// since the physics knows nothing of the program around it.
#include "app/run.h"
