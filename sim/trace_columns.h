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

// The values of step ts, in column order: its time ts*dt, then the state after the
// step's reflection and before its advance.
inline std::array<double, trace_columns> trace_values(int ts, const BallModel& model,
                                                      const SimState& s) {
  return {step_time(ts, model),
          s.y,
          s.v_y,
          s.y_nodrag,
          s.vy_nodrag,
          s.avyh,
          s.x,
          s.v_x,
          s.KE,
          s.PE,
          s.E_tot,
          s.ay,
          s.av_y};
}

}  // namespace balldrop
