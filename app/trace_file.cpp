// SPDX-License-Identifier: MIT
// The trace file: a header and one comma-separated row of 13 numbers per step.
#include "app/trace_file.h"

#include <fstream>
#include <ostream>

namespace balldrop {

bool open_trace(std::ofstream& out) {
  out.open(trace_name);
  if (!out) {
    return false;
  }
  out.write(trace_header, sizeof trace_header - 1);
  return static_cast<bool>(out);
}

char* format_trace_row(char* buf, int ts, const BallModel& model, const SimState& state) {
  char* const last = buf + trace_row_max;
  const std::array<double, trace_columns> values = trace_values(ts, model, state);
  char* p = buf;
  for (int i = 0; i < trace_columns; ++i) {
    p = format_number(p, last, values[i]);
    *p++ = (i + 1 < trace_columns) ? ',' : '\n';
  }
  return p;
}

void write_trace_row(std::ostream& out, int ts, const BallModel& model, const SimState& state) {
  char buf[trace_row_max];
  const char* const end = format_trace_row(buf, ts, model, state);
  out.write(buf, end - buf);
}

bool close_trace(std::ofstream& out) {
  // The failbit of close() and the badbit of an earlier failed write both stick.
  out.close();
  return !out.fail();
}

}  // namespace balldrop
