// SPDX-License-Identifier: MIT
// How the programs end: write failures are reported, never fatal.
#include "app/exit_status.h"

#include <cerrno>
#include <csignal>
#include <cstring>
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

namespace {

int console_error = 0;  // the cause of standard output's first failure, or 0

void report_console(const char* program) {
  if (std::cout) return;
  std::cerr << program << ": cannot write standard output";
  if (console_error != 0) std::cerr << ": " << std::strerror(console_error);
  std::cerr << '\n' << std::flush;
}

}  // namespace

void flush_console() {
  // A write that failed before left its cause in errno: once the stream has failed it
  // makes no more system calls, and the studies compute before they print.
  if (std::cout) {
    errno = 0;
    std::cout.flush();
  }
  if (!std::cout && console_error == 0) console_error = errno;
}

int report_study_open_failure(const char* program, const char* file, int error) {
  std::cerr << program << ": cannot create " << file << ": " << std::strerror(error) << '\n'
            << std::flush;
  report_console(program);
  return -1;
}

int report_study_end(const char* program, const char* file, bool file_written, int file_error) {
  int status = 0;
  if (file && !file_written) {
    std::cerr << program << ": cannot write " << file;
    if (file_error != 0) std::cerr << ": " << std::strerror(file_error);
    std::cerr << '\n' << std::flush;
    status = -1;
  }
  flush_console();
  if (!std::cout) {
    report_console(program);
    status = -1;
  }
  return status;
}

}  // namespace balldrop
