// SPDX-License-Identifier: MIT
// The one check of a run's inputs, for every program and binding: each parameter finite
// and in its range, the grid within its bounds. It returns the refusal, never raises.
#pragma once

#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"

namespace balldrop {

// The inputs that can be refused, in BallParams' and TimeGrid's order.
enum class Param { none, h0, g, r, rho_ball, rho_air, c_w, dt, duration, rtol, atol };

// What each input is and the fixed bounds of its range. A bound that depends on the other
// inputs (the least drag coefficient, the largest dt) comes with the refusal itself.
struct ParamRange {
  Param param;
  const char* name;  // as BallParams and TimeGrid spell it
  const char* what;  // "a start height", ...
  const char* unit;  // "m", ...
  double low;        // the value lies above low (low_open) or at it or above
  bool low_open;
  double high;  // and below high (high_open) or at it or below
  bool high_open;
};

inline constexpr ParamRange param_ranges[] = {
    {Param::h0, "h0", "a start height", "m", 0.0, true, 1e6, false},
    {Param::g, "g", "a gravitational acceleration", "m/s^2", -1000.0, false, 0.0, true},
    {Param::r, "r", "a radius", "m", 0.0, true, 100.0, false},
    {Param::rho_ball, "rho_ball", "a density of the ball", "kg/m^3", 0.0, true, 1e5, false},
    {Param::rho_air, "rho_air", "a density of the air", "kg/m^3", 0.0, true, 1e4, false},
    {Param::c_w, "c_w", "a drag coefficient", "", 0.0, true, 100.0, false},
    {Param::dt, "dt", "a time step", "s", 0.0, true, 1e5, false},
    {Param::duration, "duration", "a duration", "s", 0.0, true, 1e5, false},
    // An adaptive scheme's tolerance (sim/adaptive.h): a double holds about 16 digits, and
    // the drop's heights reach 1e4 m, so tighter than 1e-14 no step can meet it.
    {Param::rtol, "rtol", "a relative tolerance", "", 1e-14, false, 1.0, false},
    {Param::atol, "atol", "an absolute tolerance", "", 1e-14, false, 1e6, false},
};

const ParamRange& param_range(Param param);

// The most steps a grid may have: a trajectory file of 10 million rows is about 1.1 GB.
inline constexpr int grid_steps_max = 10000000;

// The largest drag length v_term^2/|g| = 1/k, m. The closed form of the drop with drag
// loses about 1/k times the double's precision (it takes differences of ln cosh and ln
// cos near 0 that are scaled by 1/k), so as the drag goes to 0 it falls apart; up to this
// length it stays within a few 1e-9 m of the true drop (the tests measure it against an
// independent high-precision evaluation). The default ball's is 3126 m.
inline constexpr double drag_length_max = 1e7;

// Why an input was refused: which, and the range it must lie in there.
struct Refusal {
  Param param = Param::none;  // Param::none: accepted
  double value = 0.0;         // the refused value
  double low = 0.0;           // the range it must lie in there: above low (low_open) or
  bool low_open = false;      //   at it or above,
  double high = 0.0;          //   and below or at most high, as param_range(param) says
  bool steps = false;         // dt: the grid would have more than grid_steps_max steps
  bool contacts = false;      // duration: more than exact_contacts_max contacts in it
};

// The first parameter out of its range: each finite and in param_ranges, and c_w at least
// the coefficient that gives this ball in this air the drag length drag_length_max.
Refusal check_params(const BallParams& params);

// dt above 0 and at most the duration, the duration in its range, at most grid_steps_max
// steps.
Refusal check_grid(const TimeGrid& grid);

// Both, then the exact drop's contacts in the duration (at most exact_contacts_max).
Refusal check_run(const BallParams& params, const TimeGrid& grid);

// An adaptive scheme's tolerances, each finite and in its range.
Refusal check_tolerance(double rtol, double atol);

}  // namespace balldrop
