// SPDX-License-Identifier: MIT
// How the programs end: write failures are reported, never fatal, and each failure has
// one message on standard error and the status -1.
#pragma once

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

}  // namespace balldrop
