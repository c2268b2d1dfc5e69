// SPDX-License-Identifier: MIT
// The trace file: a header and one comma-separated row of 13 numbers per step.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>

#include "app/format_number.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace balldrop {

inline constexpr char trace_name[] = "trace.csv";
inline constexpr char trace_header[] =
    "t,y,v_y,y_nodrag,vy_nodrag,avyh,x,v_x,KE,PE,E_tot,ay,av_y\n";
inline constexpr int trace_columns = 13;

// The number of comma-separated names in a header line.
constexpr int header_columns(const char* header) {
  int n = 1;
  for (; *header != '\0'; ++header) n += (*header == ',');
  return n;
}
static_assert(header_columns(trace_header) == trace_columns,
              "the trace header names one column per number of a row");
// Room for one row: 13 numbers, 12 commas and the newline.
inline constexpr std::size_t trace_row_max = trace_columns * (number_max + 1);

// Opens out on trace.csv in the working directory (created or truncated) and writes the
// header. Returns whether the stream is usable.
bool open_trace(std::ofstream& out);

// The 13 numbers of the row of step ts, in column order.
std::array<double, trace_columns> trace_values(int ts, const BallModel& model,
                                               const SimState& state);

// Writes the row of step ts into buf, which holds trace_row_max characters, and returns
// the end of the row (after its newline).
char* format_trace_row(char* buf, int ts, const BallModel& model, const SimState& state);

// Writes the row of step ts into out in one write; the stream's buffer carries it on.
void write_trace_row(std::ostream& out, int ts, const BallModel& model, const SimState& state);

// Flushes and closes out. Returns false when any write, the flush or the close failed:
// a full disk shows up here at the latest.
bool close_trace(std::ofstream& out);

}  // namespace balldrop
