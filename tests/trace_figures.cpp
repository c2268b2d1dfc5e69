// SPDX-License-Identifier: MIT
// The trace's figures that the documents quote, from the program's own doubles: the
// twin's reflection and peak, the closed form's agreement before it, the drag ball's
// reflections and rebound, and the energy budget's largest residual and its steps. The
// documents quote these lines as they stand, and CI checks that they do; the suite
// compares them with tests/reference/trace_figures.txt. They need only the simulation
// and sqrt, so they are the same in every build.
//   balldrop_trace_figures           prints them
//   balldrop_trace_figures PINNED    compares them with the pinned lines: exit 0 or 1
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/ball_model.h"
#include "sim/energy_budget.h"
#include "sim/time_step.h"

namespace balldrop {
namespace {

std::string figures() {
  const BallModel model = make_ball_model();
  const double g_abs = -model.g;
  SimState state = initial_state(model);
  std::vector<SimState> rows;
  rows.reserve(step_count);
  simulate(state, model, step_count, [&](int, const SimState& s) { rows.push_back(s); });

  char line[256];
  std::string out;
  auto put = [&](int n) { out.append(line, static_cast<std::size_t>(n)); };

  // The twin: its reflection row, the closed form one row behind until then, its peak.
  int twin = 0;
  while (!rising_after_start(twin, rows[twin].vy_nodrag)) ++twin;
  double agree = 0.0;
  for (int n = 0; n < twin; ++n)
    agree = std::fmax(agree, std::fabs(rows[n].y_nodrag - rows[n + 1].ay));
  int peak = twin;
  for (int n = twin; n < step_count; ++n) {
    if (rows[n].y_nodrag > rows[peak].y_nodrag) peak = n;
  }
  put(std::snprintf(
      line, sizeof line,
      "twin: reflected in row %d (t = %.3f s); after it, ay %.6g m and av_y %.6g m/s\n", twin,
      step_time(twin, model), rows[twin + 1].ay, rows[twin + 1].av_y));
  put(std::snprintf(line, sizeof line,
                    "twin: y_nodrag of row n against ay of row n + 1 before it: within %.1e m\n",
                    agree));
  put(std::snprintf(line, sizeof line, "twin: peak after its reflection %.2f m at t = %.3f s\n",
                    rows[peak].y_nodrag, step_time(peak, model)));

  // The drag ball: each reflection row (PE taken before the mirror, zero or negative),
  // the rebound after the first, and the budget as the trace computes it.
  std::vector<int> reflections;
  for (int n = 1; n < step_count; ++n) {
    if (rows[n].PE <= 0.0) reflections.push_back(n);
  }
  int apex = reflections.at(0);
  for (int n = reflections.at(0); n < reflections.at(1); ++n) {
    if (rows[n].y > rows[apex].y) apex = n;
  }
  std::vector<double> residual(step_count);
  TraceBudget budget;
  int largest = 0;
  for (int n = 0; n < step_count; ++n) {
    residual[n] = trace_residual(budget, n, rows[n], model);
    if (std::fabs(residual[n]) > std::fabs(residual[largest])) largest = n;
  }
  put(std::snprintf(line, sizeof line,
                    "drag ball: rebound after its first reflection to %.0f m at t = %.3f s\n",
                    rows[apex].y, step_time(apex, model)));
  put(std::snprintf(line, sizeof line,
                    "energy budget: largest residual %.2e of the start energy at t = %.3f s\n",
                    std::fabs(residual[largest]), step_time(largest, model)));
  for (int n : reflections) {
    // The row after the reflection against the reflection row, and what the mirror gives:
    // 2*m*|g|*|y| of the start energy.
    put(std::snprintf(line, sizeof line,
                      "energy budget: reflection at t = %.3f s, |y| = %.6f m: steps by %.4e, "
                      "2*m*9.81*|y|/E_0 = %.4e\n",
                      step_time(n, model), rows[n].y, residual[n + 1] - residual[n],
                      2.0 * model.m * g_abs * rows[n].y / rows[0].E_tot));
  }
  return out;
}

}  // namespace
}  // namespace balldrop

int main(int argc, char** argv) {
  const std::string ours = balldrop::figures();
  if (argc < 2) {
    std::cout << ours;
    return 0;
  }
  std::ifstream in(argv[1]);
  std::ostringstream pinned;
  pinned << in.rdbuf();
  if (!in || pinned.str() != ours) {
    std::cout << "the trace's figures differ from " << argv[1] << ":\n" << ours;
    return 1;
  }
  std::cout << "the trace's figures are those of " << argv[1] << "\n";
  return 0;
}
