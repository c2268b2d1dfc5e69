// SPDX-License-Identifier: MIT
// How the programs end: write failures are reported, never fatal, and each failure has
// one message on standard error and the status -1.
#pragma once

#include <string>

namespace balldrop {

// A write to a closed pipe (balldrop | head -1) or past the file size limit (ulimit -f)
// would end the process by a signal, cutting its file short without a word. Ignored,
// such a write fails with an error like any other, and the program reports it at the end.
void ignore_write_signals();

// "Failed to open file!" on standard error, then "Failed to write standard output!" if
// what was written to the console before failed; returns -1, the status to end with.
int report_open_failure();

// The status at the end of a run whose output file was closed with the result
// file_written: 0 when that file and standard output were written whole, else -1 after
// "Failed to write file!" and/or "Failed to write standard output!", in that order.
int report_write_failures(bool file_written);

// The study programs say what failed, where and why: "PROGRAM: cannot create FILE:
// CAUSE", "PROGRAM: cannot write FILE: CAUSE", "PROGRAM: cannot write standard output:
// CAUSE", CAUSE the system's text for the error. Each returns the status to end with.

// Flushes standard output, and keeps the cause of its failure for the report: call it
// after each block of console text, before anything else can set errno.
void flush_console();

// The file could not be created (error: errno then); the console is reported too if it
// failed before.
int report_study_open_failure(const char* program, const char* file, int error);

// The end of a study program's run: 0 when the file (unless file is null: none was
// written) and standard output were written whole, else -1 after the messages.
int report_study_end(const char* program, const char* file, bool file_written, int file_error);

}  // namespace balldrop
