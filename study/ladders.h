// SPDX-License-Identifier: MIT
// What both studies share: the halving ladder of time steps, the early time at which
// errors are taken, and the observed order between two rungs.
#pragma once

#include <cmath>
#include <cstddef>
#include <iterator>

namespace balldrop {

// The program's step halved and doubled: 0.02 down to 0.0003125 s, each half the one
// before, with the program's 0.005 among them. The convergence study and the schemes
// study's leapfrog run it.
inline constexpr double halving_dts[] = {0.02, 0.01, 0.005, 0.0025, 0.00125, 0.000625, 0.0003125};
inline constexpr std::size_t halving_count = std::size(halving_dts);

// The time of the studies' early errors, s: before the first ground contact (69.5 s),
// where every scheme's error is that of the smooth fall.
inline constexpr double early_time = 40.0;

// Room for the exact drop's contacts in the studies' 150 s: it has four.
inline constexpr int study_exact_capacity = 8;

// The observed order between the error e_coarse at 2*dt and e_fine at dt:
// log2(|e_coarse| / |e_fine|). A scheme of order p shows p as dt goes to 0.
inline double observed_order(double e_coarse, double e_fine) {
  return std::log2(std::fabs(e_coarse) / std::fabs(e_fine));
}

// The order of the field of row against the coarser row of its ladder; NaN for the
// first rung, which has none.
template <typename Row>
double order_against(const Row* coarser, const Row& row, double Row::*field) {
  return coarser ? observed_order(coarser->*field, row.*field) : std::nan("");
}

}  // namespace balldrop
