// SPDX-License-Identifier: MIT
// The run sequence: model, state, trace file and the 30000 steps.
#pragma once

#include <iosfwd>

#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace balldrop {

// The program's output of step ts: its row into the trace out and, when one is due, its
// progress line on standard output. The run calls it for every step, and so do the
// allocation test and the benchmark, which measure this very output.
void report_step(std::ostream& out, int ts, const BallModel& model, const SimState& state);

// The whole run; returns the process exit status: 0, or -1 when the trace file cannot
// be created or written, or standard output cannot be written. A failing write never
// ends the run early: all steps run, and the failures are reported at the end.
int run();

}  // namespace balldrop
