// SPDX-License-Identifier: MIT
// The balldrop-schemes program: the study's table and file, or one run's trajectory file.
#include "app/schemes_program.h"

#include <iostream>
#include <string>

#include "app/exit_status.h"
#include "app/format_number.h"
#include "app/schemes_options.h"
#include "app/study_file.h"
#include "app/study_table.h"
#include "sim/adaptive.h"
#include "sim/ball_model.h"
#include "sim/exact_trajectory.h"
#include "sim/scheme_run.h"
#include "study/schemes_study.h"

namespace balldrop {

namespace {

using Row = SchemeRow;

constexpr char program[] = "balldrop-schemes";

// The file's columns and the table's, which abbreviates some names.
const StudyColumn<Row> columns[] = {
    {"scheme", "scheme", 13, TableField::text,
     [](const Row& r) { return text_cell(scheme_name(r.scheme)); }},
    {"bounce", "bounce", 8, TableField::text,
     [](const Row& r) { return text_cell(treatment_name(r.treatment)); }},
    {"dt", "dt", 10, TableField::digits, [](const Row& r) { return number_cell(r.dt); }},
    {"steps", "steps", 7, TableField::count, [](const Row& r) { return number_cell(r.steps); }},
    {"evaluations", "evals", 8, TableField::count,
     [](const Row& r) { return number_cell(static_cast<double>(r.evaluations)); }},
    {"err_y_40", "err_y_40", 13, TableField::digits,
     [](const Row& r) { return number_cell(r.err_y_40); }},
    {"order_err_y_40", "order", 7, TableField::order,
     [](const Row& r) { return number_cell(r.order_err_y_40); }},
    {"err_y_150", "err_y_150", 13, TableField::digits,
     [](const Row& r) { return number_cell(r.err_y_150); }},
    {"order_err_y_150", "order", 7, TableField::order,
     [](const Row& r) { return number_cell(r.order_err_y_150); }},
    {"err_y_max", "err_y_max", 13, TableField::digits,
     [](const Row& r) { return number_cell(r.err_y_max); }},
    {"t_err_y_max", "t_max", 9, TableField::digits,
     [](const Row& r) { return number_cell(r.t_err_y_max); }},
    {"t_contact", "t_contact", 10, TableField::digits,
     [](const Row& r) { return number_cell(r.t_contact); }},
    {"err_t_contact", "err_t_contact", 14, TableField::digits,
     [](const Row& r) { return number_cell(r.err_t_contact); }},
    {"residual_150", "residual_150", 14, TableField::digits,
     [](const Row& r) { return number_cell(r.residual_150); }},
    {"order_residual_150", "order", 7, TableField::order,
     [](const Row& r) { return number_cell(r.order_residual_150); }},
    {"trace_residual_150", "trace_res_150", 14, TableField::digits,
     [](const Row& r) { return number_cell(r.trace_residual_150); }},
    {"tolerance", "tolerance", 10, TableField::exact,
     [](const Row& r) { return number_cell(r.tolerance); }},
    {"accepted", "accepted", 9, TableField::count,
     [](const Row& r) { return number_cell(static_cast<double>(r.accepted)); }},
    {"rejected", "rejected", 9, TableField::count,
     [](const Row& r) { return number_cell(static_cast<double>(r.rejected)); }},
};

// The budget's lines: a label padded to one width, the number with 6 digits.
char* format_budget_line(char* p, const char* label, double v) {
  p = pad_to(put_text(p, label), "", 0, 52 - static_cast<int>(std::strlen(label)));
  p = put_table_field(p, v, TableField::digits, 13);
  *p++ = '\n';
  return p;
}

int write_study() {
  Row rows[schemes_rows];
  schemes_study(rows);
  const BudgetParts b = trace_budget_parts();

  put_study_table(std::cout,
                  "The schemes on the same drop: errors against the exact trajectory, from the "
                  "doubles",
                  columns, rows, schemes_rows);
  char buf[study_line_max];
  char* const last = buf + study_line_max;
  char* p = put_shortest(put_text(buf, "\nThe trace's energy budget at "), last, early_time);
  p = put_shortest(put_text(p, " s, dt = "), last, make_ball_model().dt);
  put_line(std::cout, buf, put_text(p, " s: (E + drag work - E_0) / E_0\n"));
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
  flush_console();
  return write_study_file(program, "schemes.csv", columns, rows, schemes_rows);
}

// What a run wrote: its totals and its rows.
struct Written {
  RunTotals totals;
  long rows;
};

// The summary of a run on out: what was run, what was written, and the model's derived
// values.
void put_summary(std::ostream& out, const SchemesOptions& o, const BallModel& model,
                 const Written& w) {
  char buf[study_line_max];
  char* const last = buf + study_line_max;
  char* p = put_text(buf, scheme_name(o.scheme));
  *p++ = ' ';
  p = put_text(p, treatment_name(o.treatment));
  if (adaptive_scheme(o.scheme)) {
    p = put_shortest(put_text(p, ", rtol = "), last, o.tol.rtol);
    p = put_shortest(put_text(p, ", atol = "), last, o.tol.atol);
    p = put_text(p, ": ");
  } else {
    p = put_shortest(put_text(p, ", dt = "), last, o.grid.dt);
    p = put_text(p, " s: ");
  }
  p = format_number(p, last, static_cast<int>(w.rows));
  p = put_text(p, " rows, ");
  put_line(out, buf, p);
  out << w.totals.evaluations << " evaluations";
  if (adaptive_scheme(o.scheme)) {
    out << " (" << w.totals.accepted << " steps accepted, " << w.totals.rejected << " rejected)";
  }
  out << ", in " << (o.out == "-" ? "standard output" : o.out);
  const struct {
    const char* label;
    double v;
    const char* unit;
  } derived[] = {{"; m = ", model.m, " kg"},
                 {", A = ", model.A, " m^2"},
                 {", k = ", model.k, " 1/m"},
                 {", v_term = ", model.v_term, " m/s"}};
  p = buf;
  for (const auto& d : derived) {
    p = put_text(format_number(put_text(p, d.label), last, d.v), d.unit);
  }
  *p++ = '\n';
  put_line(out, buf, p);
}

// The rows of the run into out; returns what the run added up and the rows written.
Written put_trajectory(std::ostream& out, const SchemesOptions& o, const BallModel& model,
                       const ExactTrajectory& exact) {
  static const char header[] = "t,y,v,y_exact,v_exact,residual\n";
  out.write(header, sizeof header - 1);
  char buf[study_line_max];
  long rows = 0;
  auto row = [&](int, const SchemeSample& s) {
    const double values[] = {s.t,       s.y, s.v, exact_at(exact, s.t).y, exact_at(exact, s.t_v).v,
                             s.residual};
    char* p = buf;
    for (double v : values) {
      p = put_shortest(p, buf + study_line_max, v);
      *p++ = ',';
    }
    p[-1] = '\n';
    put_line(out, buf, p);
    ++rows;
  };
  Pair pair;
  if (pair_of(o.scheme, pair)) {
    const bool sampled = o.every > 0.0;
    const RunTotals totals = run_adaptive(
        pair, o.tol, model, o.every,
        [&](int n, const SchemeSample& s) {
          if (!sampled) row(n, s);
        },
        [&](int n, const SchemeSample& s) { row(n, s); }, [](double) {});
    return {totals, rows};
  }
  const RunTotals totals = run_scheme(o.scheme, o.treatment, model, o.steps, row);
  return {totals, rows};
}

// The message of an adaptive run that gave up; its status.
int report_gave_up(const Written& w) {
  std::cerr << program << ": the run gave up before its end: its step fell below what t can "
            << "resolve, or it took " << adaptive_steps_max << " steps (" << w.totals.accepted
            << " accepted, " << w.totals.rejected << " rejected)\n"
            << std::flush;
  return 1;
}

int write_trajectory(const SchemesOptions& o) {
  const BallModel model = derive_model(o.params, o.grid);
  // Room for every contact of the exact drop, counted first (the options bound them).
  const ExactDrop drop(model, model.duration);
  const ExactTrajectory& exact = drop.trajectory();
  if (o.out == "-") {
    // The file is standard output; what was written is said on standard error, after it.
    const Written w = put_trajectory(std::cout, o, model, exact);
    flush_console();
    if (w.totals.failed) return report_gave_up(w);
    if (std::cout) put_summary(std::cerr, o, model, w);
    return report_study_end(program, nullptr, true, 0);
  }
  StudyFile file(o.out);
  if (file.open_error() != 0 || !file.stream()) {
    return report_study_open_failure(program, shown(o.out.c_str()).c_str(), file.open_error());
  }
  const Written w = put_trajectory(file.stream(), o, model, exact);
  const int error = file.finish();
  if (error == 0 && w.totals.failed) return report_gave_up(w);
  // Only a file written whole is announced.
  if (error == 0) put_summary(std::cout, o, model, w);
  return report_study_end(program, shown(o.out.c_str()).c_str(), error == 0, error);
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
      std::cout << schemes_usage();
      return report_study_end(program, nullptr, true, 0);
    case SchemesOptions::Task::version:
      std::cout << program << ' ' << BALLDROP_VERSION << '\n';
      return report_study_end(program, nullptr, true, 0);
    case SchemesOptions::Task::trajectory:
      return write_trajectory(options);
    case SchemesOptions::Task::study:
      break;
  }
  return write_study();
}

}  // namespace balldrop
