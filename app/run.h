// The run sequence: model, state, trace file and the 30000 steps.
#pragma once

namespace balldrop {

inline constexpr int step_count = 30000;  // 150 s of simulated time at dt = 0.005 s

// The whole run; returns the process exit status: 0, or -1 when the trace file cannot
// be created or written.
int run();

}  // namespace balldrop
