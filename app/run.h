// The run sequence: model, state, trace file and the 30000 steps.
#pragma once

namespace balldrop {

// The whole run; returns the process exit status: 0, or -1 when the trace file cannot
// be created or written, or standard output cannot be written. A failing write never
// ends the run early: all steps run, and the failures are reported at the end.
int run();

}  // namespace balldrop
