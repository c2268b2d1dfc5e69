// SPDX-License-Identifier: MIT
// The console report: the terminal speed once, then progress lines.
#include "app/console_report.h"

#include <cstddef>
#include <iostream>

#include "app/format_number.h"

namespace balldrop {

namespace {

// Copies text (without its terminating NUL) to p and returns the end.
template <std::size_t N>
char* put_text(char* p, const char (&text)[N]) {
  for (std::size_t i = 0; i + 1 < N; ++i) *p++ = text[i];
  return p;
}

constexpr std::size_t line_max = 256;  // the longest progress line is about 170 characters
// Room for the labels of a progress line, its 8 numbers at their widest and the newline.
static_assert(line_max >= sizeof "ts: , y: , y_nodrag: , ay: , vy: , vy_nodrag: , avyh: , av_y: " -
                              1 + 8 * number_max + 1);

void put_line(const char* buf, const char* end) {
  std::cout.write(buf, end - buf);
  std::cout.flush();
}

}  // namespace

void print_terminal_velocity(const BallModel& model) {
  char buf[line_max];
  char* const last = buf + line_max;
  char* p = put_text(buf, "terminal velocity = ");
  p = format_number(p, last, model.v_term);
  *p++ = '\n';
  put_line(buf, p);
}

bool progress_due(int ts) { return ts == 1 || ts % 1000 == 0; }

void print_progress(int ts, const SimState& state) {
  char buf[line_max];
  char* const last = buf + line_max;
  char* p = put_text(buf, "ts: ");
  p = format_number(p, last, ts);
  p = put_text(p, ", y: ");
  p = format_number(p, last, state.y);
  p = put_text(p, ", y_nodrag: ");
  p = format_number(p, last, state.y_nodrag);
  p = put_text(p, ", ay: ");
  p = format_number(p, last, state.ay);
  p = put_text(p, ", vy: ");
  p = format_number(p, last, state.v_y);
  p = put_text(p, ", vy_nodrag: ");
  p = format_number(p, last, state.vy_nodrag);
  p = put_text(p, ", avyh: ");
  p = format_number(p, last, state.avyh);
  p = put_text(p, ", av_y: ");
  p = format_number(p, last, state.av_y);
  *p++ = '\n';
  put_line(buf, p);
}

}  // namespace balldrop
