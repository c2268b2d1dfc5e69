// SPDX-License-Identifier: MIT
// The balldrop-schemes program: the study's table and file, or one run's trajectory file.
#include "app/schemes_program.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "app/convergence.h"
#include "app/exit_status.h"
#include "app/schemes.h"
#include "app/schemes_options.h"
#include "app/study_table.h"
#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"

namespace balldrop {

namespace {

constexpr char study_name[] = "schemes.csv";
constexpr int column_count = 16;
constexpr const char* file_names[column_count] = {"scheme",
                                                  "bounce",
                                                  "dt",
                                                  "steps",
                                                  "evaluations",
                                                  "err_y_40",
                                                  "order_err_y_40",
                                                  "err_y_150",
                                                  "order_err_y_150",
                                                  "err_y_max",
                                                  "t_err_y_max",
                                                  "t_contact",
                                                  "err_t_contact",
                                                  "residual_150",
                                                  "order_residual_150",
                                                  "trace_residual_150"};
constexpr const char* table_names[column_count] = {
    "scheme",        "bounce",       "dt",    "steps",        "evals", "err_y_40",
    "order",         "err_y_150",    "order", "err_y_max",    "t_max", "t_contact",
    "err_t_contact", "residual_150", "order", "trace_res_150"};
constexpr int table_widths[column_count] = {13, 8,  10, 7,  8,  13, 7, 13,
                                            7,  13, 9,  10, 14, 14, 7, 14};
constexpr TableField table_kinds[column_count] = {
    TableField::exact,  TableField::exact,  TableField::exact,  TableField::count,
    TableField::count,  TableField::digits, TableField::order,  TableField::digits,
    TableField::order,  TableField::digits, TableField::digits, TableField::digits,
    TableField::digits, TableField::digits, TableField::order,  TableField::digits};

// A study row as its numbers in the file's order, from column 2 on; NaN for an order
// without a coarser row of the same ladder.
struct Columns {
  const char* scheme;
  const char* bounce;
  double v[column_count - 2];
};

Columns columns_of(const SchemeRow& r, const SchemeRow* coarser) {
  auto order = [&](double SchemeRow::*e) {
    return coarser ? observed_order(coarser->*e, r.*e) : std::nan("");
  };
  return {scheme_name(r.scheme),
          treatment_name(r.treatment),
          {r.dt, static_cast<double>(r.steps), static_cast<double>(r.evaluations), r.err_y_40,
           order(&SchemeRow::err_y_40), r.err_y_150, order(&SchemeRow::err_y_150), r.err_y_max,
           r.t_err_y_max, r.t_contact, r.err_t_contact, r.residual_150,
           order(&SchemeRow::residual_150), r.trace_residual_150}};
}

char* put_text(char* p, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(p, text, n);
  return p + n;
}

char* format_file_row(char* p, char* last, const Columns& row) {
  p = put_text(p, row.scheme);
  *p++ = ',';
  p = put_text(p, row.bounce);
  for (int c = 0; c < column_count - 2; ++c) {
    *p++ = ',';
    p = put_shortest(p, last, row.v[c]);
  }
  *p++ = '\n';
  return p;
}

char* format_table_row(char* p, const Columns& row) {
  p = pad_to(p, row.scheme, std::strlen(row.scheme), table_widths[0]);
  p = pad_to(p, row.bounce, std::strlen(row.bounce), table_widths[1]);
  for (int c = 2; c < column_count; ++c) {
    p = put_table_field(p, row.v[c - 2], table_kinds[c], table_widths[c]);
  }
  *p++ = '\n';
  return p;
}

// The budget's lines: a label padded to one width, the number with 6 digits.
char* format_budget_line(char* p, const char* label, double v) {
  const std::size_t n = std::strlen(label);
  p = put_text(p, label);
  for (std::size_t i = n; i < 52; ++i) *p++ = ' ';
  p = put_table_field(p, v, TableField::digits, 13);
  *p++ = '\n';
  return p;
}

int write_study() {
  SchemeRow rows[schemes_rows];
  schemes_study(rows);
  Columns columns[schemes_rows];
  std::size_t i = 0;
  for (const SchemeLadder& ladder : scheme_ladders) {
    for (std::size_t k = 0; k < ladder.count; ++k, ++i) {
      columns[i] = columns_of(rows[i], k ? &rows[i - 1] : nullptr);
    }
  }
  const BudgetParts b = trace_budget_parts();

  char buf[study_line_max];
  static const char title[] =
      "The schemes on the same drop: errors against the exact trajectory, from the doubles\n";
  std::cout.write(title, sizeof title - 1);
  put_line(std::cout, buf, put_table_header(buf, table_names, table_widths, column_count));
  for (const Columns& c : columns) put_line(std::cout, buf, format_table_row(buf, c));
  static const char budget_title[] =
      "\nThe trace's energy budget at 40 s, dt = 0.005 s: (E + drag work - E_0) / E_0\n";
  std::cout.write(budget_title, sizeof budget_title - 1);
  const struct {
    const char* label;
    double v;
  } budget[] = {
      {"  balldrop's trace, drag work over the rows before", b.trace},
      {"  the exact drop through the same formulas", b.exact_trace},
      {"    of it, the drag work stopping one step short", b.exact_work},
      {"    of it, KE from the velocity half a step behind", b.exact_ke},
      {"  the drag-free twin through the same formulas", b.twin_trace},
      {"  balldrop's trace with the row's own drag work", b.own_work},
      {"  balldrop's scheme measured at whole steps", b.whole_steps},
  };
  for (const auto& line : budget) {
    put_line(std::cout, buf, format_budget_line(buf, line.label, line.v));
  }
  std::cout.flush();

  std::ofstream out(study_name);
  if (!out) return report_open_failure();
  char* p = buf;
  for (int c = 0; c < column_count; ++c) {
    p = put_text(p, file_names[c]);
    *p++ = (c + 1 < column_count) ? ',' : '\n';
  }
  put_line(out, buf, p);
  for (const Columns& c : columns)
    put_line(out, buf, format_file_row(buf, buf + study_line_max, c));
  out.close();
  return report_write_failures(!out.fail());
}

int write_trajectory(const SchemesOptions& o) {
  BallModel model = make_ball_model();
  model.dt = o.dt;
  const ExactTrajectory exact = exact_trajectory(model, o.until);
  std::ofstream out(o.out);
  if (!out) return report_open_failure();
  static const char header[] = "t,y,v,y_exact,v_exact,residual\n";
  out.write(header, sizeof header - 1);
  char buf[study_line_max];
  const RunTotals totals =
      run_scheme(o.scheme, o.treatment, model, o.steps, [&](int, const SchemeSample& s) {
        const double values[] = {
            s.t, s.y, s.v, exact_at(exact, s.t).y, exact_at(exact, s.t_v).v, s.residual};
        char* p = buf;
        for (double v : values) {
          p = put_shortest(p, buf + study_line_max, v);
          *p++ = ',';
        }
        p[-1] = '\n';
        put_line(out, buf, p);
      });
  out.close();
  std::cout << scheme_name(o.scheme) << ' ' << treatment_name(o.treatment) << ", dt = ";
  put_line(std::cout, buf, put_shortest(buf, buf + study_line_max, o.dt));
  std::cout << " s: " << o.steps << " rows, " << totals.evaluations << " evaluations, in " << o.out
            << '\n'
            << std::flush;
  return report_write_failures(!out.fail());
}

}  // namespace

int run_schemes(int argc, const char* const* argv) {
  ignore_write_signals();
  SchemesOptions options;
  std::string message;
  if (!parse_schemes_options(argc, argv, options, message)) {
    std::cerr << message << '\n' << std::flush;
    return 2;
  }
  switch (options.task) {
    case SchemesOptions::Task::help:
      std::cout << schemes_usage << std::flush;
      return report_write_failures(true);
    case SchemesOptions::Task::trajectory:
      return write_trajectory(options);
    case SchemesOptions::Task::study:
      break;
  }
  return write_study();
}

}  // namespace balldrop
