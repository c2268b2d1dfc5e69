// The run sequence: model, state, trace file and the 30000 steps.
#include "app/run.h"

#include <fstream>
#include <iostream>

#include "app/console_report.h"
#include "app/trace_file.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace balldrop {

int run() {
  const BallModel model = make_ball_model();
  SimState state = initial_state(model);

  print_terminal_velocity(model);

  std::ofstream out;
  if (!open_trace(out)) {
    std::cerr << "Failed to open file!\n" << std::flush;
    return -1;
  }

  start_leapfrog(state, model);

  // Top of step ts: heights at ts*dt, velocities half a step behind. The row and the
  // progress line show the state after the reflection and before the advance.
  for (int ts = 0; ts < step_count; ++ts) {
    compute_energies(state, model);
    reflect_at_ground(state);
    write_trace_row(out, ts, model, state);
    if (progress_due(ts)) {
      print_progress(ts, state);
    }
    advance(state, model, ts);
  }

  // A full disk may only show when the buffer is flushed at close: check it, so that a
  // lost trace is not reported as success.
  if (!close_trace(out)) {
    std::cerr << "Failed to write file!\n" << std::flush;
    return -1;
  }
  return 0;
}

}  // namespace balldrop
