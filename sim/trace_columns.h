// SPDX-License-Identifier: MIT
// The values each step shows, in the trace's column order with their names: the one
// table that the trace writer, the step digest and the tests read.
#pragma once

#include <array>

#include "sim/ball_model.h"
#include "sim/time_step.h"

namespace balldrop {

// The columns, by index: column::y is the drag ball's height, and so on.
namespace column {
enum Index : int { t, y, v_y, y_nodrag, vy_nodrag, avyh, x, v_x, KE, PE, E_tot, ay, av_y, count };
}  // namespace column

inline constexpr int trace_columns = column::count;

// The names, as the trace's header and the console's labels spell them.
inline constexpr const char* trace_column_names[trace_columns] = {
    "t",   "y",  "v_y", "y_nodrag", "vy_nodrag", "avyh", "x",
    "v_x", "KE", "PE",  "E_tot",    "ay",        "av_y"};

// The state's field shown in each column after t, which is the step's time.
inline constexpr double SimState::*column_fields[trace_columns] = {
    nullptr,          &SimState::y,  &SimState::v_y, &SimState::y_nodrag, &SimState::vy_nodrag,
    &SimState::avyh,  &SimState::x,  &SimState::v_x, &SimState::KE,       &SimState::PE,
    &SimState::E_tot, &SimState::ay, &SimState::av_y};

// The values of step ts, in column order: its time ts*dt, then the state after the
// step's reflection and before its advance.
inline std::array<double, trace_columns> trace_values(int ts, const BallModel& model,
                                                      const SimState& s) {
  std::array<double, trace_columns> values;
  values[column::t] = step_time(ts, model);
  for (int c = 1; c < trace_columns; ++c) values[c] = s.*column_fields[c];
  return values;
}

}  // namespace balldrop
