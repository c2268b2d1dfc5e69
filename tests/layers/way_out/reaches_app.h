// SPDX-License-Identifier: MIT
// A file of sim/ as it must not be: a quoted include is found beside the including file
// first, so this would compile with sim/'s include path alone. The include scan must
// name it.
#pragma once

#include "../app/run.h"
#include "sim/ball_model.h"
