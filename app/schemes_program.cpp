// SPDX-License-Identifier: MIT
// The balldrop-schemes program: the study's table and file, or one run's trajectory file.
#include "app/schemes_program.h"

#include <iostream>
#include <string>

#include "app/exit_status.h"
#include "app/format_number.h"
#include "app/run_file_text.h"
#include "app/schemes_options.h"
#include "app/study_file.h"
#include "app/study_table.h"
#include "sim/ball_model.h"
#include "sim/one_run.h"
#include "sim/validation.h"
#include "study/schemes_study.h"

namespace balldrop {

namespace {

using Row = SchemeRow;

constexpr char program[] = "balldrop-schemes";

// The table's layout of the study's columns, which abbreviates some names.
const TableLayout layout[] = {
    {"scheme", 13, TableField::text},
    {"bounce", 8, TableField::text},
    {"dt", 10, TableField::digits},
    {"steps", 7, TableField::count},
    {"evals", 8, TableField::count},
    {"err_y_40", 13, TableField::digits},
    {"order", 7, TableField::order},
    {"err_y_150", 13, TableField::digits},
    {"order", 7, TableField::order},
    {"err_y_max", 13, TableField::digits},
    {"t_max", 9, TableField::digits},
    {"t_contact", 10, TableField::digits},
    {"err_t_contact", 14, TableField::digits},
    {"residual_150", 14, TableField::digits},
    {"order", 7, TableField::order},
    {"trace_res_150", 14, TableField::digits},
    {"tolerance", 10, TableField::exact},
    {"accepted", 9, TableField::count},
    {"rejected", 9, TableField::count},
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
                  scheme_columns, layout, rows, schemes_rows);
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
  return write_study_file(program, "schemes.csv", scheme_columns, rows, schemes_rows);
}

// The summary of a run on out: what was run, what was written, and the model's derived
// values.
void put_summary(std::ostream& out, const SchemesOptions& o, const RunOutcome& w) {
  const RunSpec& run = o.run;
  const Ball model = derive_ball(run.ball);
  const bool adaptive = adaptive_scheme(run.scheme);
  char buf[study_line_max];
  char* const last = buf + study_line_max;
  char* p = put_text(buf, scheme_name(run.scheme));
  *p++ = ' ';
  p = put_text(p, treatment_name(run.treatment));
  if (adaptive) {
    p = put_shortest(put_text(p, ", rtol = "), last, run.tol.rtol);
    p = put_shortest(put_text(p, ", atol = "), last, run.tol.atol);
    p = put_text(p, ": ");
  } else {
    p = put_shortest(put_text(p, ", dt = "), last, run.dt);
    p = put_text(p, " s: ");
  }
  p = format_number(p, last, static_cast<int>(w.rows));
  p = put_text(p, " rows, ");
  put_line(out, buf, p);
  out << w.totals.evaluations << " evaluations";
  if (adaptive) {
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

// The header and the rows of the run into out; returns what the run added up.
RunOutcome put_trajectory(std::ostream& out, const SchemesOptions& o) {
  char buf[run_line_max];
  put_line(out, buf, put_run_header(buf));
  return run_drop(
      o.run, [&](const RunRow& r) { put_line(out, buf, put_run_row(buf, r)); },
      [](Event, double) {});
}

// The message of a run that did not end whole; its status.
int report_unfinished(const SchemesOptions& o, const RunOutcome& w) {
  std::cerr << program << ": " << run_end_text(o.run, w) << '\n' << std::flush;
  return 1;
}

int write_trajectory(const SchemesOptions& o) {
  if (o.out == "-") {
    // The file is standard output; what was written is said on standard error, after it.
    const RunOutcome w = put_trajectory(std::cout, o);
    flush_console();
    if (w.end != RunEnd::whole) return report_unfinished(o, w);
    if (std::cout) put_summary(std::cerr, o, w);
    return report_study_end(program, nullptr, true, 0);
  }
  StudyFile file(o.out);
  if (file.open_error() != 0 || !file.stream()) {
    return report_study_open_failure(program, shown_text(o.out).c_str(), file.open_error());
  }
  const RunOutcome w = put_trajectory(file.stream(), o);
  const int error = file.finish();
  if (error == 0 && w.end != RunEnd::whole) return report_unfinished(o, w);
  // Only a file written whole is announced.
  if (error == 0) put_summary(std::cout, o, w);
  return report_study_end(program, shown_text(o.out).c_str(), error == 0, error);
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
