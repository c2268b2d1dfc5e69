// SPDX-License-Identifier: MIT
// The trace file: a header and one comma-separated row of 13 numbers per step.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>

#include "app/format_number.h"
#include "sim/ball_model.h"
#include "sim/time_step.h"
#include "sim/trace_columns.h"

namespace balldrop {

inline constexpr char trace_name[] = "trace.csv";
inline constexpr char trace_header[] =
    "t,y,v_y,y_nodrag,vy_nodrag,avyh,x,v_x,KE,PE,E_tot,ay,av_y\n";

// Whether header is the column names of sim/trace_columns.h, comma-separated, and a
// newline: the header is written as one literal, and held to the table here.
constexpr bool names_the_columns(const char* header) {
  for (int c = 0; c < trace_columns; ++c) {
    for (const char* name = trace_column_names[c]; *name != '\0'; ++name, ++header) {
      if (*header != *name) return false;
    }
    if (*header++ != (c + 1 < trace_columns ? ',' : '\n')) return false;
  }
  return *header == '\0';
}
static_assert(names_the_columns(trace_header), "the trace header names the trace's columns");
// Room for one row: 13 numbers, 12 commas and the newline.
inline constexpr std::size_t trace_row_max = trace_columns * (number_max + 1);

// Opens out on trace.csv in the working directory (created or truncated) and writes the
// header. Returns whether the stream is usable.
bool open_trace(std::ofstream& out);

// Writes the row of step ts into buf, which holds trace_row_max characters, and returns
// the end of the row (after its newline).
char* format_trace_row(char* buf, int ts, const BallModel& model, const SimState& state);

// Writes the row of step ts into out in one write; the stream's buffer carries it on.
void write_trace_row(std::ostream& out, int ts, const BallModel& model, const SimState& state);

// Flushes and closes out. Returns false when any write, the flush or the close failed:
// a full disk shows up here at the latest.
bool close_trace(std::ofstream& out);

}  // namespace balldrop
