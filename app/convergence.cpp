// SPDX-License-Identifier: MIT
// The convergence study: the same drop with the time step halved again and again.
#include "app/convergence.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/exit_status.h"
#include "app/study_table.h"
#include "sim/ball_model.h"
#include "sim/energy_budget.h"
#include "sim/exact_trajectory.h"
#include "sim/time_step.h"

namespace balldrop {

namespace {

constexpr char study_name[] = "convergence.csv";
constexpr char study_header[] =
    "dt,steps,err_y_40,order_err_y_40,err_y_max,t_err_y_max,order_err_y_max,err_nodrag_40,"
    "order_err_nodrag_40,residual_40,order_residual_40\n";

// A study row as its numbers: the error columns with their orders, in the file's order.
// The first row has no coarser one before it, and so no orders (NaN).
constexpr int column_count = 11;
struct Columns {
  double v[column_count];
};

Columns columns_of(const StudyRow& r, const StudyRow* coarser) {
  auto order = [&](double StudyRow::*e) {
    return coarser ? observed_order(coarser->*e, r.*e) : std::nan("");
  };
  return {{r.dt, static_cast<double>(r.steps), r.err_y_40, order(&StudyRow::err_y_40), r.err_y_max,
           r.t_err_y_max, order(&StudyRow::err_y_max), r.err_nodrag_40,
           order(&StudyRow::err_nodrag_40), r.residual_40, order(&StudyRow::residual_40)}};
}

// A file row: each number in the shortest text that reads back as the same double,
// "nan" for a missing order, comma-separated.
char* format_file_row(char* p, char* last, const Columns& row) {
  for (int c = 0; c < column_count; ++c) {
    p = put_shortest(p, last, row.v[c]);
    *p++ = (c + 1 < column_count) ? ',' : '\n';
  }
  return p;
}

// The table's column names and widths: the file's names, each field right-aligned.
constexpr const char* table_names[column_count] = {
    "dt",    "steps",         "err_y_40", "order",       "err_y_max", "t_err_y_max",
    "order", "err_nodrag_40", "order",    "residual_40", "order"};
constexpr int table_widths[column_count] = {10, 7, 13, 7, 13, 12, 7, 15, 8, 14, 7};

// A table row: dt as given, the errors with the trace's 6 digits, the orders with three
// decimals, "-" where there is none.
constexpr TableField table_kinds[column_count] = {
    TableField::exact,  TableField::count,  TableField::digits, TableField::order,
    TableField::digits, TableField::digits, TableField::order,  TableField::digits,
    TableField::order,  TableField::digits, TableField::order};

char* format_table_row(char* p, const Columns& row) {
  for (int c = 0; c < column_count; ++c) {
    p = put_table_field(p, row.v[c], table_kinds[c], table_widths[c]);
  }
  *p++ = '\n';
  return p;
}

}  // namespace

StudyRow study_row(double dt) {
  BallModel model = make_ball_model();
  model.dt = dt;
  const double duration = model.duration;  // the program's 150 s, whatever dt

  StudyRow row{};
  row.dt = dt;
  row.steps = static_cast<int>(std::lround(duration / dt));
  row.step_40 = static_cast<int>(std::lround(study_time / dt));

  const ExactTrajectory exact = exact_trajectory(model, duration);
  SimState state = initial_state(model);
  TraceBudget budget;
  bool contact = false;  // the ball with drag has reached the ground
  double largest = -1.0;
  simulate(state, model, row.steps, [&](int ts, const SimState& s) {
    const double t = step_time(ts, model);
    const double residual = trace_residual(budget, ts, s, model);
    contact = contact || rising_after_start(ts, s);
    if (!contact) {
      const double err = s.y - exact_at(exact, t).y;
      if (std::fabs(err) > largest) {
        largest = std::fabs(err);
        row.err_y_max = err;
        row.t_err_y_max = t;
      }
    }
    if (ts == row.step_40) {
      row.y_40 = s.y;
      row.y_nodrag_40 = s.y_nodrag;
      row.err_y_40 = s.y - exact_at(exact, t).y;
      row.err_nodrag_40 = s.y_nodrag - (model.h0 + 0.5 * model.g * t * t);
      row.residual_40 = residual;
    }
  });
  return row;
}

double observed_order(double e_coarse, double e_fine) {
  return std::log2(std::fabs(e_coarse) / std::fabs(e_fine));
}

int run_convergence() {
  ignore_write_signals();

  StudyRow rows[study_rows];
  Columns columns[study_rows];
  for (std::size_t i = 0; i < study_rows; ++i) {
    rows[i] = study_row(study_dts[i]);
    columns[i] = columns_of(rows[i], i ? &rows[i - 1] : nullptr);
  }

  char buf[study_line_max];
  static const char title[] =
      "Convergence of the leapfrog drop: errors against the closed forms, from the doubles\n";
  std::cout.write(title, sizeof title - 1);
  put_line(std::cout, buf, put_table_header(buf, table_names, table_widths, column_count));
  for (const Columns& c : columns) put_line(std::cout, buf, format_table_row(buf, c));
  std::cout.flush();

  std::ofstream out(study_name);
  if (!out) return report_open_failure();
  out.write(study_header, sizeof study_header - 1);
  for (const Columns& c : columns)
    put_line(out, buf, format_file_row(buf, buf + study_line_max, c));
  out.close();
  return report_write_failures(!out.fail());
}

}  // namespace balldrop
