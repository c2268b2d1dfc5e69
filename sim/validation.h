// SPDX-License-Identifier: MIT
// The parameters a run takes, described once, and the one check of a run's inputs for
// every front-end: each parameter finite and in its range, the ball's derived quantities
// and the grid within their bounds. It returns the refusal as a value, never raises, and
// words it once, so that every front-end shows the same words.
#pragma once

#include <limits>
#include <string>

#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"

namespace balldrop {

// The inputs that can be refused: the ball's, in BallParams' order, then the run's.
enum class Param {
  none,
  h0,
  g,
  r,
  rho_ball,
  rho_air,
  c_w,
  restitution,
  dt,
  duration,
  rtol,
  atol,
  every,
  t
};
inline constexpr int param_count = static_cast<int>(Param::t) + 1;

// One parameter: its names, what it is, its unit, its fixed range, its default and its
// line of help. A bound that depends on the other inputs (the least drag coefficient, the
// largest dt) comes with the refusal itself.
struct ParamRange {
  Param param;
  const char* name;    // as BallParams, TimeGrid and Python spell it: "rho_air"
  const char* option;  // as the command line (after "--") and a page's address spell it
  const char* what;    // "a density of the air", ...
  const char* unit;    // "kg/m^3", ...; "" for a pure number
  double low;          // the value lies above low (low_open) or at it or above
  bool low_open;
  double high;  // and below high (high_open) or at it or below
  bool high_open;
  double fallback;            // the default; NaN where there is none (a tolerance)
  double BallParams::*field;  // the ball's field it sets; nullptr for a run's input
  const char* metavar;        // its value in a usage text: "D"
  const char* help;           // what it is, for a usage text or a form's label
};

inline constexpr double no_default = std::numeric_limits<double>::quiet_NaN();

inline constexpr ParamRange param_ranges[] = {
    {Param::h0, "h0", "h0", "a start height", "m", 0.0, true, 1e6, false, BallParams{}.h0,
     &BallParams::h0, "H", "start height"},
    {Param::g, "g", "g", "a gravitational acceleration", "m/s^2", -1000.0, false, 0.0, true,
     BallParams{}.g, &BallParams::g, "G", "gravitational acceleration, negative (downward)"},
    {Param::r, "r", "r", "a radius", "m", 0.0, true, 100.0, false, BallParams{}.r, &BallParams::r,
     "R", "radius of the ball"},
    {Param::rho_ball, "rho_ball", "rho-ball", "a density of the ball", "kg/m^3", 0.0, true, 1e5,
     false, BallParams{}.rho_ball, &BallParams::rho_ball, "D", "density of the ball"},
    {Param::rho_air, "rho_air", "rho-air", "a density of the air", "kg/m^3", 0.0, true, 1e4, false,
     BallParams{}.rho_air, &BallParams::rho_air, "D", "density of the air"},
    {Param::c_w, "c_w", "c-w", "a drag coefficient", "", 0.0, true, 100.0, false, BallParams{}.c_w,
     &BallParams::c_w, "C", "drag coefficient"},
    // 1 is the elastic bounce, the program's; below it each contact keeps e of the speed,
    // and the ball comes to rest after its contacts pile up in a finite time.
    {Param::restitution, "restitution", "restitution", "a coefficient of restitution", "", 0.0,
     true, 1.0, false, BallParams{}.restitution, &BallParams::restitution, "E",
     "coefficient of restitution: the ball leaves the ground at E times its arrival speed"},
    {Param::dt, "dt", "dt", "a time step", "s", 0.0, true, 1e5, false, TimeGrid{}.dt, nullptr, "DT",
     "time step of a fixed-step scheme"},
    {Param::duration, "duration", "until", "a duration", "s", 0.0, true, 1e5, false,
     TimeGrid{}.duration, nullptr, "T", "duration"},
    // An adaptive scheme's tolerance (sim/adaptive.h): a double holds about 16 digits, and
    // the drop's heights reach 1e4 m, so tighter than 1e-14 no step can meet it.
    {Param::rtol, "rtol", "rtol", "a relative tolerance", "", 1e-14, false, 1.0, false, no_default,
     nullptr, "R", "relative tolerance of an adaptive scheme"},
    {Param::atol, "atol", "atol", "an absolute tolerance", "", 1e-14, false, 1e6, false, no_default,
     nullptr, "A", "absolute tolerance of an adaptive scheme"},
    {Param::every, "every", "every", "a row spacing", "s", 0.0, true, 1e5, false, no_default,
     nullptr, "S", "an adaptive run's rows every S s, read from its interpolants"},
    {Param::t, "t", "t", "a time", "s", 0.0, false, 1e5, false, no_default, nullptr, "T",
     "a time at which a row is read"},
};

// The entry of a parameter.
const ParamRange& param_range(Param param);

// The ball's parameters, in BallParams' order: the entries of param_ranges with a field.
inline constexpr int ball_param_count = 7;
static_assert(sizeof(BallParams) == ball_param_count * sizeof(double),
              "every field of BallParams has its entry in param_ranges");

// The most steps a grid may have: a trajectory file of 10 million rows is about 1.1 GB.
inline constexpr int grid_steps_max = 10000000;

// The largest drag length v_term^2/|g| = 1/k, m. The closed form of the drop with drag
// loses about 1/k times the double's precision (it takes differences of ln cosh and ln
// cos near 0 that are scaled by 1/k), so as the drag goes to 0 it falls apart; up to this
// length it stays within a few 1e-9 m of the true drop (the tests measure it against an
// independent high-precision evaluation). The default ball's is 3126 m.
inline constexpr double drag_length_max = 1e7;

// What bound a refused input breaks.
enum class Limit {
  range,        // the value lies outside [low, high] (each end open or closed)
  steps,        // dt: the grid would have more than grid_steps_max steps
  rows,         // every: more than grid_steps_max rows
  contacts,     // duration: more than exact_contacts_max contacts of the exact drop
  drag_length,  // the ball's drag length 1/k above drag_length_max: value within [low, high] fixes
                // it
  mass,         // the ball's mass m is not a normal positive double
  area,         // its cross-section A is not
  drag_factor,  // its drag factor k is not
  terminal_speed,  // its terminal speed v_term is not
  ascending,       // t: a time before the one before it
  elastic_scheme,  // restitution below 1 with a scheme that bounces elastically (leapfrog)
};

// Why an input was refused: which, and the bound it breaks.
struct Refusal {
  Param param = Param::none;  // Param::none: accepted
  double value = 0.0;         // the refused value
  Limit limit = Limit::range;
  double low = 0.0;        // the range the value must lie in there: above low (low_open)
  bool low_open = false;   //   or at it or above,
  double high = 0.0;       //   and below high (high_open) or at it or below
  bool high_open = false;  //
  double derived = 0.0;    // the derived quantity that is out of bounds: the steps, the
                           //   rows, the drag length, m, A or k
  double bound = 0.0;      // its bound
};

// The first of the ball's parameters out of its range: each finite and in param_ranges;
// then the derived m, A, k and v_term normal positive doubles, and the drag length at most
// drag_length_max, the refusal naming the input that alone can mend it.
Refusal check_params(const BallParams& params);

// The duration in its range and, for the ball, at most exact_contacts_max contacts of the
// exact drop in it.
Refusal check_duration(const BallParams& params, double duration);

// dt above 0 and at most the duration, at most grid_steps_max steps in the duration.
Refusal check_step(double dt, double duration);

// The rows every S s of a duration, as check_step with rows for steps.
Refusal check_every(double every, double duration);

// An adaptive scheme's tolerances, each finite and in its range.
Refusal check_tolerance(double rtol, double atol);

// Times at which rows are read: each finite, at least 0 and at most until, and, where
// ascending is asked, none before the one before it.
Refusal check_times(const double* times, long count, double until, bool ascending = true);

// The ball, the duration and the step of a fixed-step run, in that order.
Refusal check_run(const BallParams& params, const TimeGrid& grid);

// How a front-end spells a parameter in a refusal: the command line's "--rho-air", or the
// name Python and the files use, "rho_air".
enum class Spelling { option, name };

// The refusal in words, one line, the same in every front-end: "--r: 1e-300 is not a
// radius ...". given is the value as the user wrote it (cut and shown on one line, see
// shown_text), or empty for the value's shortest digits. Every bound it prints is finite.
std::string refusal_text(const Refusal& refusal, Spelling spelling, const std::string& given = "");

// A parameter as the spelling names it.
std::string param_spelled(Param param, Spelling spelling);

// A user's text as a message echoes it: on one line (each control character shown as
// \n, \t or \xHH), whole up to 40 characters, else its first 37 and "...".
std::string shown_text(const std::string& text);

}  // namespace balldrop
