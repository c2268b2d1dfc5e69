// SPDX-License-Identifier: MIT
// Compiled with the study library's include path alone: this include must fail, since
// the studies are data that know nothing of the programs that print them.
#include "app/study_table.h"
