// SPDX-License-Identifier: MIT
// How the programs end: write failures are reported, never fatal.
#include "app/exit_status.h"

#include <csignal>
#include <iostream>

namespace balldrop {

void ignore_write_signals() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int report_open_failure() {
  std::cerr << "Failed to open file!\n" << std::flush;
  // What was written to the console before (the terminal speed, a study's table) may
  // have failed too: that is said as well, not hidden behind the first failure.
  if (!std::cout) std::cerr << "Failed to write standard output!\n" << std::flush;
  return -1;
}

int report_write_failures(bool file_written) {
  // A full disk may only show when the file's buffer is flushed at close, and a console
  // that cannot be written (a full disk, a closed pipe) only in the stream's state: both
  // are checked, so that a lost file or lost console text is not reported as success.
  int status = 0;
  if (!file_written) {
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
