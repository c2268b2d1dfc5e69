// SPDX-License-Identifier: MIT
// The run sequence: model, state, trace file and the 30000 steps.
#include "app/run.h"

#include <fstream>
#include <ostream>

#include "app/console_report.h"
#include "app/exit_status.h"
#include "app/trace_file.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace balldrop {

void report_step(std::ostream& out, int ts, const BallModel& model, const SimState& state) {
  write_trace_row(out, ts, model, state);
  if (progress_due(ts)) {
    print_progress(ts, state);
  }
}

int run() {
  ignore_write_signals();

  const BallModel model = make_ball_model();
  SimState state = initial_state(model);

  // Printed before the file is opened, so the speed appears even when the open fails;
  // report_open_failure then also reports a console that failed here.
  print_terminal_velocity(model);

  std::ofstream out;
  if (!open_trace(out)) {
    return report_open_failure();
  }

  simulate(state, model, step_count,
           [&](int ts, const SimState& s) { report_step(out, ts, model, s); });

  // close_trace runs first, as the argument, so its result is known before report_write_failures
  // picks the status from it and from std::cout.
  return report_write_failures(close_trace(out));
}

}  // namespace balldrop
