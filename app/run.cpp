// The run sequence: model, state, trace file and the 30000 steps.
#include "app/run.h"

#include <csignal>
#include <fstream>
#include <iostream>

#include "app/console_report.h"
#include "app/trace_file.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace balldrop {

namespace {

// A write to a closed pipe (balldrop | head -1) or past the file size limit (ulimit -f)
// would end the process by a signal, cutting the trace short without a word. Ignored,
// such a write fails with an error like any other, and the run reports it at the end.
void ignore_write_signals() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace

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

  print_terminal_velocity(model);

  std::ofstream out;
  if (!open_trace(out)) {
    std::cerr << "Failed to open file!\n" << std::flush;
    return -1;
  }

  simulate(state, model, [&](int ts, const SimState& s) { report_step(out, ts, model, s); });

  // A full disk may only show when the buffer is flushed at close, and a console that
  // cannot be written (a full disk, a closed pipe) only in the stream's state: check
  // both, so that a lost trace or lost console text is not reported as success.
  int status = 0;
  if (!close_trace(out)) {
    std::cerr << "Failed to write file!\n" << std::flush;
    status = -1;
  }
  if (!std::cout) {
    std::cerr << "Failed to write standard output!\n" << std::flush;
    status = -1;
  }
  return status;
}

}  // namespace balldrop
