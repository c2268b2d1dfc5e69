// SPDX-License-Identifier: MIT
// The console report: the terminal speed once, then progress lines.
#include "app/console_report.h"

#include <cstddef>
#include <iostream>

#include "app/format_number.h"
#include "app/text_line.h"
#include "sim/trace_columns.h"

namespace balldrop {

namespace {

// The progress line's columns: the three heights, then the four velocities.
constexpr column::Index progress_columns[] = {column::y,   column::y_nodrag,  column::ay,
                                              column::v_y, column::vy_nodrag, column::avyh,
                                              column::av_y};

// The console's label of a column: the trace's name, but "vy" for v_y.
const char* progress_label(column::Index c) {
  return c == column::v_y ? "vy" : trace_column_names[c];
}

constexpr std::size_t line_max = 256;  // the longest progress line is about 170 characters
// Room for the labels of a progress line, its 8 numbers at their widest and the newline.
static_assert(line_max >= sizeof "ts: , y: , y_nodrag: , ay: , vy: , vy_nodrag: , avyh: , av_y: " -
                              1 + 8 * number_max + 1);

void put_console_line(const char* buf, const char* end) {
  put_line(std::cout, buf, end);
  std::cout.flush();
}

}  // namespace

void print_terminal_velocity(const BallModel& model) {
  char buf[line_max];
  char* const last = buf + line_max;
  char* p = put_text(buf, "terminal velocity = ");
  p = format_number(p, last, model.v_term);
  *p++ = '\n';
  put_console_line(buf, p);
}

bool progress_due(int ts) { return ts == 1 || ts % 1000 == 0; }

void print_progress(int ts, const SimState& state) {
  char buf[line_max];
  char* const last = buf + line_max;
  char* p = put_text(buf, "ts: ");
  p = format_number(p, last, ts);
  for (const column::Index c : progress_columns) {
    p = put_text(p, ", ");
    p = put_text(p, progress_label(c));
    p = put_text(p, ": ");
    p = format_number(p, last, state.*column_fields[c]);
  }
  *p++ = '\n';
  put_console_line(buf, p);
}

}  // namespace balldrop
