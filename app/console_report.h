// SPDX-License-Identifier: MIT
// The console report: the terminal speed once, then progress lines.
#pragma once

#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace balldrop {

// "terminal velocity = " and v_term, on standard output, flushed.
void print_terminal_velocity(const BallModel& model);

// Step 1 and every multiple of 1000 get a progress line.
bool progress_due(int ts);

// One line with the three heights and the four velocities of step ts, on standard
// output, flushed.
void print_progress(int ts, const SimState& state);

}  // namespace balldrop
