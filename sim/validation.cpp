// SPDX-License-Identifier: MIT
// The one check of a run's inputs.
#include "sim/validation.h"

#include <cmath>

#include "sim/exact_trajectory.h"

namespace balldrop {

const ParamRange& param_range(Param param) {
  for (const ParamRange& r : param_ranges) {
    if (r.param == param) return r;
  }
  return param_ranges[0];
}

namespace {

bool in_range(double v, double low, bool low_open, double high, bool high_open) {
  if (!std::isfinite(v)) return false;
  if (low_open ? !(v > low) : !(v >= low)) return false;
  return high_open ? v < high : v <= high;
}

// The refusal of value for param when it lies outside the range from low (open or
// closed) to high (open as its range says); a Refusal of Param::none when it lies inside.
Refusal check(Param param, double value, double low, bool low_open, double high) {
  const ParamRange& r = param_range(param);
  Refusal refusal;
  if (in_range(value, low, low_open, high, r.high_open)) return refusal;
  refusal.param = param;
  refusal.value = value;
  refusal.low = low;
  refusal.low_open = low_open;
  refusal.high = high;
  return refusal;
}

Refusal check(Param param, double value) {
  const ParamRange& r = param_range(param);
  return check(param, value, r.low, r.low_open, r.high);
}

}  // namespace

Refusal check_params(const BallParams& p) {
  const struct {
    Param param;
    double value;
  } inputs[] = {{Param::h0, p.h0},
                {Param::g, p.g},
                {Param::r, p.r},
                {Param::rho_ball, p.rho_ball},
                {Param::rho_air, p.rho_air},
                {Param::c_w, p.c_w}};
  for (const auto& in : inputs) {
    const Refusal refusal = check(in.param, in.value);
    if (refusal.param != Param::none) return refusal;
  }
  // k is proportional to c_w, so the least coefficient is the one that makes k = 1/L.
  const double k = derive_ball(p).k;
  if (!(1.0 / k <= drag_length_max)) {
    const ParamRange& c_w = param_range(Param::c_w);
    return check(Param::c_w, p.c_w, p.c_w / (k * drag_length_max), false, c_w.high);
  }
  return Refusal{};
}

Refusal check_grid(const TimeGrid& grid) {
  Refusal refusal = check(Param::duration, grid.duration);
  if (refusal.param != Param::none) return refusal;
  const ParamRange& dt = param_range(Param::dt);
  refusal = check(Param::dt, grid.dt, dt.low, dt.low_open, grid.duration);
  if (refusal.param != Param::none) return refusal;
  if (grid_steps(grid.duration, grid.dt) > grid_steps_max) {
    refusal.param = Param::dt;
    refusal.value = grid.dt;
    refusal.low = grid.duration / grid_steps_max;
    refusal.high = grid.duration;
    refusal.low_open = false;
    refusal.steps = true;
  }
  return refusal;
}

Refusal check_run(const BallParams& params, const TimeGrid& grid) {
  Refusal refusal = check_params(params);
  if (refusal.param == Param::none) refusal = check_grid(grid);
  if (refusal.param != Param::none) return refusal;
  const BallModel model = derive_model(params, grid);
  if (exact_contacts(model, grid.duration) > exact_contacts_max) {
    refusal.param = Param::duration;
    refusal.value = grid.duration;
    refusal.low = param_range(Param::duration).low;
    refusal.low_open = true;
    refusal.high = grid.duration;
    refusal.contacts = true;
  }
  return refusal;
}

Refusal check_tolerance(double rtol, double atol) {
  const Refusal refusal = check(Param::rtol, rtol);
  if (refusal.param != Param::none) return refusal;
  return check(Param::atol, atol);
}

}  // namespace balldrop
